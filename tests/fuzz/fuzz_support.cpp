/*
 * Gives the fuzz targets their shared tools: memory streams filled from byte vectors and read back
 * into them, the process-wide null renderer and the GUI manager bound to it, a quiet engine, class
 * registration and scratch files. Each singleton is a function-local static built on its first
 * call. GuiManager calls NullRenderer, so whichever is asked first, the renderer exists before the
 * manager binds to it.
 */
#include "tests/fuzz/fuzz_target.h"

#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/mem_file.h"
#include "engine/core/scramble.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/effect.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/minigames/minigame_registry.h"
#include "engine/movie/movie.h"
#include "engine/objects/level_object.h"
#include "engine/render/depth_test_off.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"
#include "platform/gfx/gfx_hooks.h"
#include "platform/win/window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

// The write leaves the position at the end, so the seek back is what lets a reader start at byte
// 0. Empty input skips the write and leaves an empty stream at 0.
void FillMemFile(DI20::CGMemFile& file, const uint8_t* data, size_t size) {
    if (size > 0) file.Write(data, static_cast<uint32_t>(size));
    file.Seek(0, FILE_BEGIN);
}

// A stream with no buffer (null data) answers an empty vector instead of copying from a null
// pointer.
Bytes TakeBytes(DI20::CGMemFile& file) {
    const uint8_t* data = file.GetData();
    const uint32_t size = file.GetSize(false);
    return data ? Bytes(data, data + size) : Bytes();
}

// Every call gets the same stream, so each record is read where the one before it stopped.
void ReadAll(const uint8_t* data, size_t size, const std::function<bool(DI20::CGMemFile&)>& read) {
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    FillMemFile(file, data, size);
    while (read(file)) {}
}

Bytes SavedBytes(const std::function<void(DI20::CGMemFile&)>& save) {
    DI20::CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    save(file);
    return TakeBytes(file);
}

// The kind goes in front of the saved bytes: kind 3 with saved bytes {a, b} gives {3, a, b}.
Bytes TaggedBytes(uint8_t kind, const std::function<void(DI20::CGMemFile&)>& save) {
    Bytes bytes = SavedBytes(save);
    bytes.insert(bytes.begin(), kind);
    return bytes;
}

namespace {
void DropLine(const char16_t*, const char16_t*) {}
} // namespace

void QuietEngine() {
    DI20::SetCoreLogSink(DropLine);
    // No log file: a campaign writes millions of refusal lines into the current folder otherwise.
    DI20::SetLogEnabled(false);
    // The scramble constants, as the game sets them up first: scrambled files are recognised.
    DI20::InitScrambleTag();
    DI20::InitScrambleKey();
    DI20::InitScrambleSignature();
    // An overwrite flag of 0 keeps a driver already named in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

namespace {

using namespace DI20;

// The game's display choices, without folders or cursors.
class CFuzzRenderHost : public IGERenderCallback {
public:
    // The folder calls answer true without changing folders, so the renderer's set-up goes on.
    bool EnterShaderFolder(bool) override { return true; }
    bool EnterDataFolder() override { return true; }
    void OnFreeResources(CGERenderer*, int32_t) override {}
    void OnRecreateResources(CGERenderer*, int32_t) override {}
    void SetDefaultRenderStates(CGERenderer*) override {}
    void FillDisplaySettings(CGERenderer*, CGERDisplaySettings* settings) override {
        if (!settings) return;
        FillDefaultDisplaySettings(*settings, SDisplayChoices{});
        // Always windowed, at the fixed client size whatever the screen.
        settings->m_blWindowed = true;
        settings->m_blFitClientToScreen = false;
    }
    int32_t GetCursorResourceID(const char16_t*, const char16_t*) override { return 0; }
    bool OverrideClientSize(int32_t*, int32_t*) override { return false; }
};

} // namespace

DI20::CGERenderer* NullRenderer() {
    // The host is declared first, so it is built before, and outlives, the renderer that keeps its
    // address. The backend is chosen before the window and renderer are made.
    static CFuzzRenderHost host;
    static CGERenderer* renderer = [] {
        plat::SetGfxBackend(plat::GfxBackendKind::Null);
        HWND window = plat::CreateHeadlessWindow(1366, 768);
        return GERender_CreateGERenderer(&host, nullptr, window);
    }();
    return renderer;
}

void DrawFrame(const std::function<void(DI20::CGERenderer*)>& draw) {
    CGERenderer* renderer = NullRenderer();
    renderer->Clear(1.0f);
    // The draw runs only inside a begun scene. The depth-test object's scope closes before
    // EndScene, which is called even when BeginScene fails.
    if (SUCCEEDED(renderer->BeginScene())) {
        const CGDepthTestOff depthTestOff(renderer);
        renderer->SetWorldMatrix(kIdentityMatrix);
        draw(renderer);
    }
    renderer->EndScene();
}

DI20::CGUIManager3* GuiManager() {
    // The GUI control classes are registered before the manager is made. Binding it makes the
    // renderer if it does not exist yet.
    static CGUIManager3* manager = [] {
        RegisterGUIControlClasses();
        auto* m = new CGUIManager3;
        m->Bind(NullRenderer(), nullptr, u".");
        return m;
    }();
    return manager;
}

void RegisterGameClasses() {
    RegisterBaseObjectClasses();
    RegisterEffectClasses();
    RegisterMovieClasses();
    RegisterGUIControlClasses();
    RegisterMiniGameClasses();
}

namespace {

// The scratch folder's path; removed with its files when the process ends normally.
const std::string& ScratchFolder() {
    // mkdtemp fills in the XXXXXX of the pattern's own buffer, so on success the pattern holds the
    // made path. On failure the folder is empty, and WriteScratchFile then refuses every file.
    static const std::string folder = [] {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zarvo-fuzz-XXXXXX").string();
        std::string made = mkdtemp(pattern.data()) ? pattern : std::string();
        if (!made.empty()) {
            // An atexit handler cannot capture, so it reads the path from this static copy.
            static const std::string removed = made;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removed, ignored);
            });
        }
        return made;
    }();
    return folder;
}

} // namespace

// A name used again overwrites the earlier file. With size 0 an empty file is made without calling
// fwrite.
std::u16string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    if (ScratchFolder().empty()) return {};
    const std::string path = ScratchFolder() + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    return written ? DI20::Utf8ToUtf16(path) : std::u16string();
}

} // namespace fuzz
