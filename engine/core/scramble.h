// The scramble layer as the streams see it: the header check after an open for reading, the header
// writer, the header size and the in-place byte transform. Until the layer's tag, signature and key
// are set up, no stream is detected as scrambled, no header is written and the transform leaves
// the bytes as they are.
#pragma once

#include <cstdint>

namespace DI20 {

class CGFile;

// Reads the header at the position; true (position after the header) when it is there, otherwise
// false with the position back where the check began.
bool CheckScrambleHeader(CGFile& file);
// Writes the header at the position; true when all of it was written.
bool WriteScrambleHeaderTo(CGFile& file);
// Bytes of the header at the start of a scrambled stream.
uint32_t GetScrambleHeaderSize();
// The transform, applied in place; the same call scrambles and unscrambles.
void ScrambleBytes(void* data, uint32_t n);

} // namespace DI20
