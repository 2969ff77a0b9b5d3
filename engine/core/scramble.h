// Scrambled data files. A scrambled file begins with a header: a 4-byte tag (little-endian) and a
// 132-byte signature block; every content byte after it is combined (XOR) with a repeating 132-byte
// key, a zero key byte standing for a fixed substitute byte. The key restarts at its first byte
// with every read or write call of a stream.
//
// The tag, the signature, the key and the substitute byte are this program's own constants: they
// never change once players have files written with them. They are set up at start-up
// (InitScrambleTag, InitScrambleKey, InitScrambleSignature, before any data file is opened) and
// freed at exit (ShutdownDataFiles, shipped_names.h). Until they are set up, and after they are
// freed, no stream is detected as scrambled and no header is written.
//
// Process-wide state of the main thread.
#pragma once

#include <cstdint>

namespace DI20 {

class CGFile;

// Bytes of the signature and of the key.
constexpr uint32_t kScrambleSignatureSize = 132;
constexpr uint32_t kScrambleKeySize = 132;

// Sets the tag.
void InitScrambleTag();
// Fill the key and the signature buffers from the program's tables (old contents zeroed first);
// each answers whether all 132 bytes were copied.
bool InitScrambleKey();
bool InitScrambleSignature();
// Frees the key and signature buffers (part of ShutdownDataFiles).
void FreeScrambleBuffers();

// The header check at the position. False when the file is not open. Reads the tag and the
// signature block after it (when the signature is set up): true when both match, the position
// then right after the header. Otherwise false with the position where the check began, so the
// file reads plain from there.
bool CheckScrambleHeader(CGFile& file);
// The same on a stream just opened for reading, which stands at its start: the header is read
// there in one ReadAt (and the position moved past it only when it is found).
bool CheckScrambleHeaderAtStart(CGFile& file);
// Writes the tag, then the signature, at the position. False when the file is not open or the
// signature is not set up (nothing is written then), or when the header came out short.
bool WriteScrambleHeaderTo(CGFile& file);
// The signature size + 4: 136 once set up.
uint32_t GetScrambleHeaderSize();
// The transform with the program's key, in place; the same call scrambles and unscrambles.
void ScrambleBytes(void* data, uint32_t n);
// The transform itself: byte j ^= key[j mod keyLength], a zero key byte (or an empty key) standing
// for the substitute byte. False for null data or n = 0.
bool XorWithKey(void* data, uint32_t n, const uint8_t* key, uint32_t keyLength);
// Compares n bytes with the signature: 0 when n is the signature size and the bytes are equal;
// 1 when n is smaller, -1 when larger, else the sign of the first difference (signature byte
// minus given byte). Also 0 when the signature is not set up, bytes is null or n = 0.
int32_t CompareWithScrambleSignature(uint32_t n, const uint8_t* bytes);

// The substitute byte, for tests of the transform.
uint8_t GetScrambleSubstituteByte();

} // namespace DI20
