// A fuzz target is three functions named after it: FuzzSetUp_<name> makes once what the target keeps
// for the whole process (registered classes, the null renderer, the GUI manager, fixtures), before
// its first input and its seeds (called again, it makes nothing new); FuzzOne_<name> feeds one
// input to a reader (it must never crash, leak, hang or allocate beyond what the input justifies,
// whatever the bytes); FuzzSeeds_<name> adds well-formed inputs made by the system's own writers.
// The libFuzzer programs (the fuzz build; the set-up in LLVMFuzzerInitialize, outside the time cap
// of every input) and the replay suite (every build) call them through this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DI20 {
class CGERenderer;
class CGMemFile;
class CGUIManager3;
} // namespace DI20

namespace fuzz {

using Bytes = std::vector<uint8_t>;
using SeedList = std::vector<Bytes>;

// A readable memory stream holding the bytes, positioned at 0.
void FillMemFile(DI20::CGMemFile& file, const uint8_t* data, size_t size);
// The whole content of a memory stream.
Bytes TakeBytes(DI20::CGMemFile& file);
// Reads records one after the other from a stream of the bytes until `read` answers false.
void ReadAll(const uint8_t* data, size_t size, const std::function<bool(DI20::CGMemFile&)>& read);
// What `save` writes into a fresh memory stream.
Bytes SavedBytes(const std::function<void(DI20::CGMemFile&)>& save);
// The same behind one byte `kind`: the seed of a target whose first byte picks the record.
Bytes TaggedBytes(uint8_t kind, const std::function<void(DI20::CGMemFile&)>& save);
// Silences the engine's failure lines (a fuzzer makes millions), sets the scramble constants up
// and sets the headless drivers.
void QuietEngine();
// The process's renderer on the null drawing device (it records nothing and draws nothing) in a
// headless window, made on first use and kept for the whole run.
DI20::CGERenderer* NullRenderer();
// One frame on NullRenderer as the game draws its frames: cleared, a scene begun, the depth test off
// and the world matrix the identity; `draw` draws inside the scene, which then ends.
void DrawFrame(const std::function<void(DI20::CGERenderer*)>& draw);
// The process's GUI manager bound to NullRenderer, with the GUI control classes registered.
DI20::CGUIManager3* GuiManager();
// Registers every class the game registers at start-up: level objects (scene utilities and
// controls among them), effects, movie layers, GUI controls and mini-games.
void RegisterGameClasses();
// Writes the bytes as the named file of a folder of this process (made on first use, removed at
// exit); answers the file's full path, empty when it could not be written.
std::u16string WriteScratchFile(const char* name, const uint8_t* data, size_t size);

} // namespace fuzz

#define ZARVO_FUZZ_DECLARE(name)                                                                             \
    void FuzzSetUp_##name();                                                                                 \
    int FuzzOne_##name(const uint8_t* data, size_t size);                                                    \
    void FuzzSeeds_##name(fuzz::SeedList& seeds);
