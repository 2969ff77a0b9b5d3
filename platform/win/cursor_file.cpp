/*
 * Turns the bytes of a cursor file into ARGB frames, checking each offset against the buffer
 * before it reads. ReadCursorFile tells a RIFF "ACON" animation from a plain icon directory.
 * ReadAni gathers its header, rate, sequence and icon chunks, then decodes each icon chunk as a
 * directory through ReadCur. ReadCur first reads every entry's image header with ReadImageInfo to
 * choose one image, then decodes only that image, either as a PNG through libpng's simplified API
 * or as a DIB. Each failure comes back as false with a reason set by Refuse, and the caller's
 * output is reset.
 */
#include "platform/win/cursor_file.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// Little-endian reads of 2 or 4 bytes; each caller checks the length before reading.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}

// Always false, so a check can end with `return Refuse(...)`; error may be null.
bool Refuse(std::string* error, const char* why) {
    if (error != nullptr) *error = why;
    return false;
}

// Data shorter than the 8-byte signature is never PNG and goes to the DIB reader.
bool IsPng(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// The size and bit count an image claims, read from its header only.
struct ImageInfo {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// Reads the big-endian width and height straight from IHDR, so choosing among entries decodes
// nothing. The 29-byte minimum is 8 for the signature, 8 for the chunk length and type, and 13 for
// IHDR data; "IHDR" sits at offset 12, width at 16 and height at 20.
bool ReadPngInfo(const uint8_t* data, size_t size, ImageInfo* info, std::string* error) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height, depth, colour type.
    if (size < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return Refuse(error, "PNG image without a header");
    const uint32_t w = (static_cast<uint32_t>(data[16]) << 24) | (static_cast<uint32_t>(data[17]) << 16) |
                       (static_cast<uint32_t>(data[18]) << 8) | data[19];
    const uint32_t h = (static_cast<uint32_t>(data[20]) << 24) | (static_cast<uint32_t>(data[21]) << 16) |
                       (static_cast<uint32_t>(data[22]) << 8) | data[23];
    if (w == 0 || h == 0 || w > kMaxCursorSide || h > kMaxCursorSide)
        return Refuse(error, "PNG image size out of range");
    info->width = static_cast<int>(w);
    info->height = static_cast<int>(h);
    // A PNG always counts as 32 bits, so it wins ties against DIBs of fewer bits.
    info->bits = 32;
    return true;
}

bool DecodePngImage(const uint8_t* data, size_t size, CursorFrame* frame, std::string* error) {
    ImageInfo info;
    if (!ReadPngInfo(data, size, &info, error)) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data, size) == 0)
        return Refuse(error, "PNG image unreadable");
    // The buffer below is sized from the IHDR values, so libpng must report the same size before
    // it may write into it.
    if (image.width != static_cast<png_uint_32>(info.width) ||
        image.height != static_cast<png_uint_32>(info.height)) {
        png_image_free(&image);
        return Refuse(error, "PNG image size out of range");
    }
    // The bytes come out as B, G, R, A, and U32 then reads 0xAARRGGBB: B=0x10, G=0x20, R=0x30,
    // A=0xFF gives 0xFF302010.
    image.format = PNG_FORMAT_BGRA; // little-endian words read as ARGB
    // With both sides at most 256, this is at most 262144 bytes. Stride 0 asks libpng for tightly
    // packed rows.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.width) * info.height * 4);
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return Refuse(error, "PNG image data cut or corrupt");
    }
    frame->width = info.width;
    frame->height = info.height;
    frame->bitsPerPixel = 32;
    frame->argb.resize(bytes.size() / 4);
    for (size_t i = 0; i < frame->argb.size(); ++i)
        frame->argb[i] = U32(&bytes[i * 4]);
    return true;
}

// The smallest header that holds every field read here; the last, the used-palette count, ends at
// byte 36.
constexpr uint32_t kDibHeaderMin = 40;

// The DIB header of an image: size (half the stored height) and bit count, checked.
bool ReadDibInfo(const uint8_t* data, size_t size, ImageInfo* info, std::string* error) {
    if (size < kDibHeaderMin) return Refuse(error, "image header cut");
    const uint32_t headerSize = U32(data);
    if (headerSize < kDibHeaderMin || headerSize > size) return Refuse(error, "image header size bad");
    const int32_t w = I32(data + 4);
    const int32_t h2 = I32(data + 8);
    const uint16_t bits = U16(data + 14);
    const uint32_t compression = U32(data + 16);
    if (compression != 0) return Refuse(error, "compressed image");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Refuse(error, "bit count");
    // The stored height counts both colour rows and mask rows, so it is halved (an odd count
    // rounds down). A negative width or height is refused here.
    if (w < 1 || w > kMaxCursorSide || h2 < 2 || h2 / 2 > kMaxCursorSide)
        return Refuse(error, "image size out of range");
    info->width = w;
    info->height = h2 / 2;
    info->bits = bits;
    return true;
}

bool DecodeDibImage(const uint8_t* data, size_t size, CursorFrame* frame, std::string* error) {
    ImageInfo info;
    if (!ReadDibInfo(data, size, &info, error)) return false;
    const uint32_t headerSize = U32(data);
    const int w = info.width;
    const int h = info.height;
    const int bits = info.bits;
    // The palette.
    uint32_t paletteCount = 0;
    // A used count of 0 means the full palette: 4 bits gives 16 entries of 4 bytes, 64 bytes in
    // all.
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        const uint32_t used = U32(data + 32);
        paletteCount = used == 0 ? full : used;
        if (paletteCount > full) return Refuse(error, "palette larger than the bit count allows");
    }
    const uint64_t paletteEnd = static_cast<uint64_t>(headerSize) + paletteCount * 4ull;
    // Rows are padded to 4 bytes. For w=32 at 24 bits that is (768+31)/32*4 = 96 bytes, and the
    // mask stride for w=32 is 4 (for w=33 it is 8). 64-bit sums cannot wrap before they are
    // compared with size.
    const uint64_t colourStride = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
    const uint64_t maskStride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
    const uint64_t colourEnd = paletteEnd + colourStride * h;
    const uint64_t maskEnd = colourEnd + maskStride * h;
    if (colourEnd > size) return Refuse(error, "image data cut");
    // A 32-bit image may come without its mask (its alpha is then used whatever it holds).
    const bool hasMask = maskEnd <= size;
    if (!hasMask && bits != 32) return Refuse(error, "image mask cut");
    const uint8_t* palette = data + headerSize;
    const uint8_t* colour = data + paletteEnd;
    const uint8_t* mask = data + colourEnd;

    bool anyAlpha = false;
    // Only an alpha byte that is non-zero somewhere turns on the alpha path; the scan stops at the
    // first one.
    if (bits == 32) {
        for (int r = 0; r < h && !anyAlpha; ++r) {
            for (int x = 0; x < w; ++x) {
                if (colour[r * colourStride + x * 4 + 3] != 0) {
                    anyAlpha = true;
                    break;
                }
            }
        }
    }
    frame->width = w;
    frame->height = h;
    frame->bitsPerPixel = bits;
    frame->argb.assign(static_cast<size_t>(w) * h, 0);
    for (int r = 0; r < h; ++r) {
        const uint8_t* row = colour + r * colourStride;
        const uint8_t* maskRow = hasMask ? mask + r * maskStride : nullptr;
        // Colour row r, counted from the bottom, becomes output row h-1-r.
        uint32_t* out = &frame->argb[static_cast<size_t>(h - 1 - r) * w]; // rows are stored bottom-up
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = 0;
            uint32_t alpha = 0;
            if (bits == 32) {
                rgb = U32(row + x * 4) & 0x00FFFFFFu;
                alpha = row[x * 4 + 3];
            } else if (bits == 24) {
                rgb = static_cast<uint32_t>(row[x * 3]) | (static_cast<uint32_t>(row[x * 3 + 1]) << 8) |
                      (static_cast<uint32_t>(row[x * 3 + 2]) << 16);
            } else {
                // Indices are packed from the high bits down. At 4 bits, x=3 gives bitPos 12, byte
                // 1 and shift 0, which is the low nibble; at 1 bit, x=0 gives shift 7.
                const int bitPos = x * bits;
                const uint8_t byte = row[bitPos / 8];
                const int shift = 8 - bits - (bitPos % 8);
                const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index beyond a short palette shows black.
                if (index < paletteCount) rgb = U32(palette + index * 4) & 0x00FFFFFFu;
            }
            // With alpha present the mask is ignored, even when it exists.
            if (bits == 32 && anyAlpha) {
                out[x] = (alpha << 24) | rgb;
                continue;
            }
            // With no mask (only a 32-bit image without alpha reaches here), every pixel counts as
            // mask 0 and is opaque.
            const bool maskBit = maskRow != nullptr && ((maskRow[x / 8] >> (7 - x % 8)) & 1) != 0;
            if (!maskBit) {
                out[x] = 0xFF000000u | rgb;
            } else {
                // A mask bit of 1 over colour 0 is fully transparent.
                out[x] = rgb != 0 ? 0xFF000000u : 0u; // inverting pixels show as black
            }
        }
    }
    return true;
}

// Only headers are read here, for ReadCur's choice; decoding waits until one image is chosen.
bool ReadImageInfo(const uint8_t* data, size_t size, ImageInfo* info, std::string* error) {
    return IsPng(data, size) ? ReadPngInfo(data, size, info, error) : ReadDibInfo(data, size, info, error);
}

// A .cur (or icon) file's best image into frame.
bool ReadCur(const uint8_t* data, size_t size, CursorFrame* frame, std::string* error) {
    // Directory header: a reserved 0, type 1 (icon) or 2 (cursor), and the entry count.
    if (size < 6) return Refuse(error, "cursor directory cut");
    const uint16_t type = U16(data + 2);
    const uint16_t count = U16(data + 4);
    if (U16(data) != 0 || (type != 1 && type != 2)) return Refuse(error, "not a cursor file");
    if (count == 0) return Refuse(error, "cursor without images");
    // 64-bit, so a count of up to 65535 entries of 16 bytes is checked against size without
    // wrapping.
    if (6ull + 16ull * count > size) return Refuse(error, "cursor directory longer than the file");
    int best = -1;
    int bestDistance = 0;
    int bestBits = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* entry = data + 6 + 16 * i;
        const uint32_t imageSize = U32(entry + 8);
        const uint32_t offset = U32(entry + 12);
        // Testing offset first keeps size - offset from wrapping. Each entry is checked and its
        // header read, so one bad entry refuses the file even when another would have been chosen.
        if (offset > size || imageSize > size - offset || imageSize == 0)
            return Refuse(error, "cursor image outside the file");
        ImageInfo info;
        if (!ReadImageInfo(data + offset, imageSize, &info, error)) return false;
        // The directory's own sizes rank the entries, not the image headers. An entry of 48 x 48
        // and one of 16 x 16 are both 32 from 32 x 32; the tie goes to more bits, and with equal
        // bits to the earlier entry.
        const int entryW = entry[0] == 0 ? 256 : entry[0];
        const int entryH = entry[1] == 0 ? 256 : entry[1];
        const int distance = std::abs(entryW - 32) + std::abs(entryH - 32);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && info.bits > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = info.bits;
        }
    }
    // best is set, since count is at least 1 and the first entry is always taken.
    const uint8_t* entry = data + 6 + 16 * best;
    const uint32_t imageSize = U32(entry + 8);
    const uint32_t offset = U32(entry + 12);
    const uint8_t* image = data + offset;
    const bool decoded = IsPng(image, imageSize) ? DecodePngImage(image, imageSize, frame, error)
                                                 : DecodeDibImage(image, imageSize, frame, error);
    if (!decoded) return false;
    // Only a type-2 file has hot spots in its entries; they are clamped into the image, so 40 on a
    // 32-wide image becomes 31.
    if (type == 2) {
        frame->hotX = U16(entry + 4);
        frame->hotY = U16(entry + 6);
        if (frame->hotX >= frame->width) frame->hotX = frame->width - 1;
        if (frame->hotY >= frame->height) frame->hotY = frame->height - 1;
    } else {
        frame->hotX = 0;
        frame->hotY = 0;
    }
    return true;
}

// A located chunk body; present tells a missing chunk from one of size 0.
struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool present = false;
};

bool ReadAni(const uint8_t* data, size_t size, CursorFileData* out, std::string* error) {
    // Chunks are walked from byte 12, after "RIFF", its size and "ACON", up to end, the end of the
    // RIFF body, which never lies past the buffer.
    if (size < 12) return Refuse(error, "RIFF header cut");
    const uint32_t riffSize = U32(data + 4);
    if (riffSize < 4 || riffSize > size - 8) return Refuse(error, "RIFF chunk longer than the file");
    const size_t end = 8 + static_cast<size_t>(riffSize);
    Chunk anih;
    Chunk rate;
    Chunk seq;
    std::vector<Chunk> icons;
    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* id = data + pos;
        const uint32_t chunkSize = U32(data + pos + 4);
        // The loop test pos + 8 <= end keeps end - pos - 8 from wrapping; a later chunk with the
        // same id replaces an earlier one.
        if (chunkSize > end - pos - 8) return Refuse(error, "chunk longer than its parent");
        const uint8_t* body = data + pos + 8;
        if (std::memcmp(id, "anih", 4) == 0) {
            anih = {body, chunkSize, true};
        } else if (std::memcmp(id, "rate", 4) == 0) {
            rate = {body, chunkSize, true};
        } else if (std::memcmp(id, "seq ", 4) == 0) {
            seq = {body, chunkSize, true};
        } else if (std::memcmp(id, "LIST", 4) == 0 && chunkSize >= 4 && std::memcmp(body, "fram", 4) == 0) {
            size_t inner = 4;
            while (inner + 8 <= chunkSize) {
                const uint32_t innerSize = U32(body + inner + 4);
                if (innerSize > chunkSize - inner - 8)
                    return Refuse(error, "frame chunk longer than its list");
                if (std::memcmp(body + inner, "icon", 4) == 0) {
                    // The cap is tested before each push, so at most kMaxCursorFrames bodies are
                    // kept.
                    if (icons.size() >= kMaxCursorFrames) return Refuse(error, "too many frames");
                    icons.push_back({body + inner + 8, innerSize, true});
                }
                // Odd sizes carry a pad byte: a 5-byte body advances 8+5+1 = 14. A pad past the
                // end stops the loop.
                inner += 8 + static_cast<size_t>(innerSize) + (innerSize & 1);
            }
        }
        pos += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1);
    }
    // anih holds the frame count at offset 4, the step count at 8, the default rate at 28 and the
    // flags at 32; flag bit 0 marks frames stored as icon chunks.
    if (!anih.present || anih.size < 36) return Refuse(error, "animation header missing or cut");
    const uint32_t frameCount = U32(anih.data + 4);
    const uint32_t stepCount = U32(anih.data + 8);
    uint32_t defaultRate = U32(anih.data + 28);
    const uint32_t flags = U32(anih.data + 32);
    if (frameCount == 0 || frameCount > kMaxCursorFrames) return Refuse(error, "frame count out of range");
    if ((flags & 1) == 0) return Refuse(error, "raw-bitmap frames are not supported");
    if (icons.size() != frameCount) return Refuse(error, "frame count does not match the frames");
    // With "seq " present, the header's step count stands as given (0 is then refused); without
    // it, 0 means one step per frame.
    const uint32_t steps = seq.present ? stepCount : (stepCount == 0 ? frameCount : stepCount);
    if (steps == 0 || steps > kMaxCursorSteps) return Refuse(error, "step count out of range");
    if (defaultRate == 0) defaultRate = 1;

    out->frames.resize(frameCount);
    for (uint32_t i = 0; i < frameCount; ++i) {
        // Each frame is a full directory, so an icon-type frame gets hot spot 0, 0.
        if (!ReadCur(icons[i].data, icons[i].size, &out->frames[i], error)) return false;
    }
    out->sequence.resize(steps);
    out->rates.resize(steps);
    // 64-bit products, so a step count up to the cap cannot wrap the length test.
    if (seq.present && seq.size < steps * 4ull) return Refuse(error, "sequence chunk cut");
    if (rate.present && rate.size < steps * 4ull) return Refuse(error, "rate chunk cut");
    for (uint32_t s = 0; s < steps; ++s) {
        // Without "seq ", steps cycle through the frames: 3 frames over 5 steps show 0, 1, 2, 0,
        // 1.
        const uint32_t frame = seq.present ? U32(seq.data + s * 4) : s % frameCount;
        if (frame >= frameCount) return Refuse(error, "sequence names a frame that does not exist");
        const uint32_t r = rate.present ? U32(rate.data + s * 4) : defaultRate;
        out->sequence[s] = frame;
        out->rates[s] = r == 0 ? 1 : r;
    }
    out->animated = true;
    return true;
}

} // namespace

bool ReadCursorFile(const uint8_t* data, size_t size, CursorFileData* out, std::string* error) {
    // The output is reset before parsing and again on any failure, so no partly filled frames
    // survive a refusal.
    if (out == nullptr) return Refuse(error, "no output");
    *out = CursorFileData();
    bool done = false;
    if (data == nullptr || size == 0) {
        done = Refuse(error, "empty file");
    } else if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0) {
        done = ReadAni(data, size, out, error);
    } else {
        out->frames.resize(1);
        done = ReadCur(data, size, &out->frames[0], error);
        if (done) {
            // A static cursor becomes one step of frame 0 lasting 1, with animated left false.
            out->sequence.assign(1, 0);
            out->rates.assign(1, 1);
        }
    }
    if (!done) *out = CursorFileData();
    return done;
}

} // namespace plat
