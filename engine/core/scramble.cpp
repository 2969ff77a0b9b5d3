/*
 * Holds the program's scramble constants, the process-wide key and signature buffers, and the
 * routines that check, write and apply the scramble. The Init functions copy the tables into
 * function-local static buffers. CheckHeaderAt reads the 4-byte tag and the 132-byte signature in
 * one ReadAt and compares them with g_dwScrambleTag and the signature buffer. XorWithKey is the
 * transform, and applying it twice gives back the original bytes. Until the signature is set up,
 * no header check passes and no header is written. Until the key is set up, ScrambleBytes sees an
 * empty key and XORs every byte with kSubstituteByte.
 */
#include "engine/core/scramble.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"

#include <cstring>

namespace DI20 {

namespace {

// The program's scramble constants. Every scrambled file a player has (settings, profiles, saved
// screen state) depends on them: never change a single bit.
constexpr uint32_t kScrambleTag = 0x9AB5E754u;
// Used in place of each zero key byte, and for every byte when the key is empty. XOR with a zero
// key byte would leave that data byte unchanged.
constexpr uint8_t kSubstituteByte = 0xAF;

// Compared byte for byte with the 132 bytes that follow the tag in a header.
constexpr uint8_t kSignatureTable[kScrambleSignatureSize] = {
    0x1A, 0xDB, 0x84, 0xBA, 0x47, 0xE9, 0x9D, 0x6B, 0xD1, 0x60, 0xF9, 0x7C, 0x6A, 0xD1, 0xF4, 0xC4, 0xC4,
    0x19, 0xBA, 0x9A, 0x60, 0x78, 0x5B, 0x3C, 0x26, 0xAE, 0x07, 0xB1, 0x1D, 0x37, 0xB9, 0xE0, 0xC3, 0xBA,
    0xD4, 0xE2, 0x1E, 0xEA, 0xBA, 0x9C, 0xC5, 0xC1, 0x08, 0xE8, 0xFF, 0xE0, 0xDF, 0xE2, 0xB9, 0xBF, 0x4F,
    0x89, 0x9B, 0x2F, 0xB4, 0x87, 0x48, 0x36, 0xFA, 0xB3, 0xE7, 0x1E, 0x0A, 0x3A, 0x4C, 0xE6, 0xD9, 0x88,
    0x23, 0x3A, 0x72, 0x19, 0xD3, 0xCB, 0x68, 0x94, 0x15, 0x05, 0x63, 0x9E, 0x26, 0x26, 0xAA, 0x60, 0xF6,
    0x3C, 0xA8, 0x86, 0x50, 0x9A, 0x04, 0x32, 0x4D, 0x7C, 0x64, 0x2B, 0x1A, 0xB6, 0xB9, 0xBF, 0xD7, 0xB9,
    0x83, 0xCF, 0x25, 0x6B, 0xDC, 0x7E, 0x40, 0xA1, 0x47, 0x4C, 0xE4, 0xDC, 0x84, 0xAC, 0xCF, 0xC7, 0xA1,
    0x67, 0xFD, 0x71, 0xE4, 0x6B, 0xEF, 0x2B, 0x7C, 0x72, 0x21, 0x14, 0x86, 0xA7,
};

// Applied through XorWithKey; any zero entry acts as kSubstituteByte there.
constexpr uint8_t kKeyTable[kScrambleKeySize] = {
    0x90, 0x7C, 0x3A, 0x2D, 0xB7, 0x95, 0xD5, 0x00, 0x47, 0x2C, 0xCD, 0x8C, 0x03, 0xB5, 0xFC, 0x74, 0x52,
    0xFF, 0xB6, 0x9B, 0xDF, 0xF3, 0x3E, 0x27, 0x42, 0x44, 0xED, 0x8A, 0xDF, 0x5F, 0xB7, 0xC9, 0xE8, 0x98,
    0x53, 0x2F, 0x0C, 0xC3, 0x63, 0x2F, 0x1F, 0x09, 0xA8, 0x20, 0xD1, 0xBB, 0x13, 0xED, 0x82, 0xB8, 0x9D,
    0x7A, 0x80, 0xC2, 0x63, 0x70, 0x72, 0x0E, 0x59, 0x78, 0xAD, 0x0A, 0xAF, 0x14, 0x4C, 0xC1, 0x39, 0x4F,
    0x91, 0xBC, 0x00, 0xD3, 0xD6, 0x9E, 0x5D, 0xA8, 0xAB, 0x89, 0x1E, 0x3F, 0x02, 0x5E, 0x61, 0x60, 0x7F,
    0xCE, 0xC1, 0xCD, 0x38, 0xB5, 0x26, 0xF8, 0x99, 0x7A, 0x59, 0x02, 0xD0, 0x9D, 0xD2, 0x77, 0xE1, 0x4C,
    0xAE, 0x33, 0x89, 0xAF, 0x23, 0x36, 0x3D, 0x91, 0x61, 0x77, 0x7A, 0xCF, 0x45, 0x05, 0xCA, 0x4E, 0x52,
    0xAE, 0x07, 0x75, 0x19, 0xA8, 0x83, 0x2C, 0xF1, 0xD7, 0x6B, 0x5C, 0xBA, 0x54,
};

// The tag comes ahead of the signature, so a set-up header is 4 + 132 = 136 bytes.
constexpr uint32_t kTagSize = 4;
// Keys up to this length are applied through a substituted copy on the stack.
constexpr uint32_t kMaxFastKeyLength = 256;

// Stays 0 until InitScrambleTag runs. Its raw bytes are compared with, and written as, the
// header's first four bytes.
uint32_t g_dwScrambleTag = 0;

CGByteBuffer& SignatureBuffer() {
    // Function-local static, so it is built on first use and does not depend on the initialisation
    // order of other files.
    static CGByteBuffer s_buffer;
    return s_buffer;
}

CGByteBuffer& KeyBuffer() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

// Zeroes the buffer's old contents, then copies exactly n bytes of table into it.
bool FillBuffer(CGByteBuffer& buffer, const uint8_t* table, uint32_t n) {
    if (!buffer.Allocate(n)) return false;
    buffer.ZeroFrom(0);
    // A partial copy answers false, even though Allocate succeeded.
    return buffer.Assign(table, n) == n;
}

} // namespace

void InitScrambleTag() {
    g_dwScrambleTag = kScrambleTag;
}

bool InitScrambleKey() {
    // False when the key buffer could not take all 132 bytes.
    return FillBuffer(KeyBuffer(), kKeyTable, kScrambleKeySize);
}

bool InitScrambleSignature() {
    return FillBuffer(SignatureBuffer(), kSignatureTable, kScrambleSignatureSize);
}

void FreeScrambleBuffers() {
    KeyBuffer().Free();
    SignatureBuffer().Free();
}

namespace {

// The header check at start: the whole header read there in one call, the position moved past it
// only when it is found.
bool CheckHeaderAt(CGFile& file, uint32_t start) {
    // Only an exact 132-byte signature passes. A buffer that was never set up fails here, before
    // the file is touched.
    if (SignatureBuffer().GetSize() != kScrambleSignatureSize) return false;
    uint8_t header[kTagSize + kScrambleSignatureSize];
    // A stream shorter than 136 bytes from start fails here, and the position is not moved past
    // anything.
    if (file.ReadAt(start, header, sizeof(header)) != sizeof(header)) return false;
    uint32_t value = 0;
    // Raw copy of the first four bytes, so the value equals the tag read as little-endian on such
    // a host.
    std::memcpy(&value, header, kTagSize); // little-endian host (cg_file.h)
    // The tag and the signature must both match. A matching tag with one differing signature byte
    // still reads as plain.
    if (value != g_dwScrambleTag ||
        CompareWithScrambleSignature(kScrambleSignatureSize, header + kTagSize) != 0)
        return false;
    // For example, start 0 gives after = 136. The Seek result is compared so that a failed move
    // also answers false.
    const uint32_t after = start + static_cast<uint32_t>(sizeof(header));
    return file.Seek(static_cast<int32_t>(after), SEEK_ORIGIN_BEGIN) == after;
}

} // namespace

bool CheckScrambleHeader(CGFile& file) {
    // Checks from the current position, wherever a previous read left it.
    return file.IsOpen() && CheckHeaderAt(file, file.Tell());
}

bool CheckScrambleHeaderAtStart(CGFile& file) {
    return file.IsOpen() && CheckHeaderAt(file, 0);
}

bool WriteScrambleHeaderTo(CGFile& file) {
    if (!file.IsOpen()) return false;
    const CGByteBuffer& signature = SignatureBuffer();
    // Unlike the check, any non-empty signature is accepted here; an empty one writes nothing at
    // all.
    if (signature.GetSize() == 0) return false;
    uint8_t tag[kTagSize];
    std::memcpy(tag, &g_dwScrambleTag, kTagSize);
    // When the tag write comes out short, the signature is not attempted.
    if (file.Write(tag, kTagSize) != kTagSize) return false;
    return file.Write(signature.GetData(), signature.GetSize()) == signature.GetSize();
}

uint32_t GetScrambleHeaderSize() {
    // 4 before the signature is set up, and 136 after.
    return SignatureBuffer().GetSize() + kTagSize;
}

void ScrambleBytes(void* data, uint32_t n) {
    const CGByteBuffer& key = KeyBuffer();
    // An empty key buffer reaches XorWithKey as length 0 and takes its substitute-byte path.
    XorWithKey(data, n, key.GetData(), key.GetSize());
}

bool XorWithKey(void* data, uint32_t n, const uint8_t* key, uint32_t keyLength) {
    // Null data or zero length leaves everything untouched and answers false.
    if (!data || n == 0) return false;
    auto* bytes = static_cast<uint8_t*>(data);
    if (!key || keyLength == 0) {
        for (uint32_t j = 0; j < n; ++j)
            bytes[j] ^= kSubstituteByte;
        return true;
    }
    // The key index p wraps at keyLength. With a 300-byte key, data byte 300 uses key[0] again.
    if (keyLength > kMaxFastKeyLength) {
        uint32_t p = 0;
        for (uint32_t j = 0; j < n; ++j) {
            const uint8_t k = key[p];
            bytes[j] ^= k != 0 ? k : kSubstituteByte;
            if (++p == keyLength) p = 0;
        }
        return true;
    }
    // The key with its zero bytes substituted, applied a key length at a time.
    uint8_t effective[kMaxFastKeyLength];
    for (uint32_t p = 0; p < keyLength; ++p)
        effective[p] = key[p] != 0 ? key[p] : kSubstituteByte;
    // The data is XORed in key-length blocks. With n = 300 and keyLength = 132, the blocks are
    // 132, 132 and 36 bytes, and byte 264 uses effective[0], the same as 264 mod 132 = 0.
    for (uint32_t off = 0; off < n;) {
        const uint32_t len = n - off < keyLength ? n - off : keyLength;
        uint8_t* block = bytes + off;
        for (uint32_t p = 0; p < len; ++p)
            block[p] ^= effective[p];
        off += len;
    }
    return true;
}

int32_t CompareWithScrambleSignature(uint32_t n, const uint8_t* bytes) {
    const CGByteBuffer& signature = SignatureBuffer();
    const uint32_t size = signature.GetSize();
    // Answers 0 (equal) when no signature is set up. CheckHeaderAt guards against this by checking
    // the signature size before calling.
    if (size == 0 || !bytes || n == 0) return 0;
    if (n < size) return 1;
    if (n > size) return -1;
    const uint8_t* sig = signature.GetData();
    for (uint32_t i = 0; i < size; ++i) {
        // The sign comes from the first differing byte. A signature byte of 0x20 against a given
        // 0x10 answers 1.
        if (sig[i] != bytes[i]) return sig[i] > bytes[i] ? 1 : -1;
    }
    return 0;
}

uint8_t GetScrambleSubstituteByte() {
    return kSubstituteByte;
}

} // namespace DI20
