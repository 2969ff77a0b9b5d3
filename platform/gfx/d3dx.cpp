// The D3DX texture and image calls: decoding, sizing, scaling, format conversion and fills.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/d3dx9.h"
#include "platform/gfx/device_impl.h"
#include "platform/gfx/dx_texts.h"
#include "platform/gfx/image_decode.h"

namespace plat {
namespace {

// Doubles from 1 until it reaches the value: 300 gives 512, 256 stays 256, and 0 or 1 gives 1. 64
// bits let a picture side just above 2^31 round up to 2^32 without wrapping.
uint64_t RoundUpToPowerOfTwo(uint64_t value) {
    uint64_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

uint8_t ToByte(float value) {
    // The negated comparison also sends NaN to 0, along with zero and negatives.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    // Rounds to nearest: 0.5 becomes 127.5 + 0.5, which truncates to 128.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// One source texel's index along an axis and the share it adds to a destination texel.
struct Tap {
    UINT index;
    float weight;
};

// For each destination index along one axis, the source indices and weights: a linear filter when
// the axis grows (or keeps its size), a box average of the covered source texels when it shrinks,
// the nearest texel for the point filter.
std::vector<std::vector<Tap>> AxisTaps(UINT source, UINT destination, DWORD filter) {
    // Worked cases: growing 2 to 4 (scale 0.5), d = 0 gives position -0.25, floor -1, fraction
    // 0.75; both indices clamp to 0, so texel 0 gets weights 0.25 and 0.75. d = 1 gives {0, 0.75}
    // and {1, 0.25}. Shrinking 3 to 2 (scale 1.5), d = 0 covers [0, 1.5) and gets {0, 0.667} and
    // {1, 0.333}. The filter value only separates point from all other filters. source must be
    // nonzero, because source - 1 is used as a bound.
    std::vector<std::vector<Tap>> taps(destination);
    const double scale = static_cast<double>(source) / destination;
    for (UINT d = 0; d < destination; ++d) {
        if (filter == D3DX_FILTER_POINT) {
            const UINT s = std::min<UINT>(source - 1, static_cast<UINT>((d + 0.5) * scale));
            taps[d].push_back({s, 1.0f});
        } else if (destination >= source) {
            const double position = (d + 0.5) * scale - 0.5;
            const double floor = std::floor(position);
            const double fraction = position - floor;
            const int64_t first = static_cast<int64_t>(floor);
            const UINT a = static_cast<UINT>(std::clamp<int64_t>(first, 0, source - 1));
            const UINT b = static_cast<UINT>(std::clamp<int64_t>(first + 1, 0, source - 1));
            taps[d].push_back({a, static_cast<float>(1.0 - fraction)});
            // When the position lands exactly on a texel, that texel alone takes weight 1.
            if (fraction > 0.0) taps[d].push_back({b, static_cast<float>(fraction)});
        } else {
            const double begin = d * scale;
            const double end = (d + 1) * scale;
            for (UINT s = static_cast<UINT>(begin); s < source && s < end; ++s) {
                const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
                // Weight is the covered length divided by scale, so a destination texel's weights
                // sum to 1.
                if (covered > 0.0) taps[d].push_back({s, static_cast<float>(covered / scale)});
            }
        }
    }
    return taps;
}

std::vector<uint32_t> Resample(const std::vector<uint32_t>& source, UINT sourceWidth, UINT sourceHeight,
                               UINT width, UINT height, DWORD filter) {
    // Separable: the horizontal pass builds a width x sourceHeight float image, and the vertical
    // pass reduces its rows to height. source must hold sourceWidth x sourceHeight words.
    const auto columns = AxisTaps(sourceWidth, width, filter);
    const auto rows = AxisTaps(sourceHeight, height, filter);
    // Horizontal pass into floats, then the vertical pass into words.
    std::vector<float> wide(static_cast<size_t>(width) * sourceHeight * 4);
    for (UINT y = 0; y < sourceHeight; ++y) {
        const uint32_t* row = source.data() + static_cast<size_t>(y) * sourceWidth;
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : columns[x]) {
                const uint32_t texel = row[tap.index];
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weight * static_cast<float>((texel >> (8 * c)) & 0xFF);
            }
            std::memcpy(&wide[(static_cast<size_t>(y) * width + x) * 4], sum, sizeof(sum));
        }
    }
    std::vector<uint32_t> result(static_cast<size_t>(width) * height);
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : rows[y]) {
                const float* texel = &wide[(static_cast<size_t>(tap.index) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += tap.weight * texel[c];
            }
            uint32_t word = 0;
            for (int c = 0; c < 4; ++c)
                word |= uint32_t{ToByte(sum[c] / 255.0f)} << (8 * c);
            result[static_cast<size_t>(y) * width + x] = word;
        }
    }
    return result;
}

// The picture cut (never scaled) to width x height at the top left, 0x00000000 where it ends.
std::vector<uint32_t> Place(const std::vector<uint32_t>& source, UINT sourceWidth, UINT sourceHeight,
                            UINT width, UINT height) {
    // Zero-filled first, so columns past sourceWidth and rows past sourceHeight stay 0. A 3 x 2
    // picture placed in 4 x 4 copies 3 words into each of rows 0-1 and leaves the rest zero; a
    // larger picture loses its right and bottom parts.
    std::vector<uint32_t> result(static_cast<size_t>(width) * height, 0);
    const UINT w = std::min(width, sourceWidth);
    const UINT h = std::min(height, sourceHeight);
    for (UINT y = 0; y < h; ++y) {
        std::memcpy(&result[static_cast<size_t>(y) * width], &source[static_cast<size_t>(y) * sourceWidth],
                    static_cast<size_t>(w) * 4);
    }
    return result;
}

void StoreLevel(TextureImpl* texture, UINT index, const std::vector<uint32_t>& argb) {
    // argb must hold level.width x level.height packed words. Each word is written through
    // WriteArgb at the texture format's texel size, and level.pitch may leave padding after a row.
    TextureImpl::Level& level = texture->levels[index];
    const UINT bytes = FormatBytes(texture->format);
    for (UINT y = 0; y < level.height; ++y) {
        uint8_t* row = level.bits.data() + static_cast<size_t>(y) * level.pitch;
        const uint32_t* from = argb.data() + static_cast<size_t>(y) * level.width;
        for (UINT x = 0; x < level.width; ++x)
            WriteArgb(texture->format, row + static_cast<size_t>(x) * bytes, from[x]);
    }
    // Touch is called only after every texel of the level has been written.
    texture->Touch(index);
}

// The colour key's texels become 0x00000000.
void KeyOut(uint32_t* texels, size_t count, D3DCOLOR colorKey) {
    // A key of 0 turns keying off; otherwise the match is exact on all 32 bits, alpha included.
    if (colorKey == 0) return;
    for (size_t i = 0; i < count; ++i) {
        if (texels[i] == colorKey) texels[i] = 0;
    }
}

// Level 0 holding the picture's words at its top left and zeros elsewhere: keys the picture out
// and gives X8R8G8B8 texels their opaque top byte, the padding's too, as StoreLevel writes them.
void FinishPicture(TextureImpl* texture, UINT width, UINT height, D3DCOLOR colorKey) {
    // Reads level 0 as 32-bit words, so it suits only the A8R8G8B8 and X8R8G8B8 formats the caller
    // allows. Example: a 100 x 50 picture in a 128 x 64 X8R8G8B8 level with a key keys the first
    // 100 words of rows 0-49 and sets the top byte on all 128 words of all 64 rows. With A8R8G8B8
    // and no key, no row is visited.
    TextureImpl::Level& level = texture->levels[0];
    const bool opaque = texture->format == D3DFMT_X8R8G8B8;
    const UINT keyedRows = colorKey != 0 ? height : 0;
    const UINT rows = opaque ? level.height : keyedRows;
    for (UINT y = 0; y < rows; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(level.bits.data() + static_cast<size_t>(y) * level.pitch);
        // Keying runs before the top byte is forced, so a key has to match the decoded word, not
        // the opaque one.
        if (y < keyedRows) KeyOut(row, width, colorKey);
        if (!opaque) continue;
        for (UINT x = 0; x < level.width; ++x)
            row[x] |= 0xFF000000u;
    }
    texture->Touch(0);
}

// A level of ARGB words as a picture (the source of the next level).
std::vector<uint32_t> ReadLevelWords(const TextureImpl::Level& level) {
    // Packs rows by copying width x 4 bytes each and dropping the pitch padding; it assumes 4-byte
    // texels.
    std::vector<uint32_t> words(static_cast<size_t>(level.width) * level.height);
    for (UINT y = 0; y < level.height; ++y) {
        std::memcpy(&words[static_cast<size_t>(y) * level.width],
                    level.bits.data() + static_cast<size_t>(y) * level.pitch,
                    static_cast<size_t>(level.width) * 4);
    }
    return words;
}

DWORD FilterType(DWORD filter, DWORD fallback) {
    // D3DX_DEFAULT selects the fallback; any other value keeps only its low 8 bits, so flag bits
    // above them are dropped before validation.
    if (filter == D3DX_DEFAULT) return fallback;
    return filter & 0xFF;
}

bool ValidFilter(DWORD type) {
    // Accepts the inclusive range from D3DX_FILTER_NONE through D3DX_FILTER_BOX.
    return type >= D3DX_FILTER_NONE && type <= D3DX_FILTER_BOX;
}

bool RectValid(const RECT& rect) {
    // Right and bottom are exclusive: {0, 0, 4, 4} is a valid 4 x 4 area, while {2, 0, 2, 4} is
    // empty and rejected.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom;
}

bool RectInside(const RECT& rect, UINT width, UINT height) {
    // RectValid runs first, so the casts only see non-negative values; right equal to width is
    // allowed.
    return RectValid(rect) && static_cast<UINT>(rect.right) <= width &&
           static_cast<UINT>(rect.bottom) <= height;
}

// Copies the overlap of a source rect into a destination rect of a level, converting the format.
HRESULT CopyIntoLevel(SurfaceImpl* destination, const RECT* destRect, const uint8_t* source,
                      D3DFORMAT sourceFormat, UINT sourcePitch, const RECT& sourceRect, D3DCOLOR colorKey,
                      const char* call) {
    TextureImpl* texture = destination->texture;
    // A locked level is refused before anything is written.
    TextureImpl::Level& level = destination->GetLevel();
    if (level.locked) {
        GfxLog("%s ->> the destination surface is locked", call);
        return D3DERR_INVALIDCALL;
    }
    // Without destRect the whole level is the target.
    RECT target = {0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    if (destRect != nullptr) {
        if (!RectInside(*destRect, level.width, level.height)) {
            GfxLog("%s ->> destination rect {%d, %d, %d, %d} is outside the surface (%u x %u)", call,
                   destRect->left, destRect->top, destRect->right, destRect->bottom, level.width,
                   level.height);
            return D3DERR_INVALIDCALL;
        }
        target = *destRect;
    }
    // No scaling: only the overlap of the two rect sizes is copied. A 64 x 64 target and a 100 x
    // 30 source rect copy 64 x 30 texels from their top-left corners.
    const UINT width =
        static_cast<UINT>(std::min(target.right - target.left, sourceRect.right - sourceRect.left));
    const UINT height =
        static_cast<UINT>(std::min(target.bottom - target.top, sourceRect.bottom - sourceRect.top));
    const UINT sourceBytes = FormatBytes(sourceFormat);
    const UINT destBytes = FormatBytes(texture->format);
    for (UINT y = 0; y < height; ++y) {
        const uint8_t* from = source + (static_cast<size_t>(sourceRect.top) + y) * sourcePitch +
                              static_cast<size_t>(sourceRect.left) * sourceBytes;
        uint8_t* to = level.bits.data() + (static_cast<size_t>(target.top) + y) * level.pitch +
                      static_cast<size_t>(target.left) * destBytes;
        // Each row is converted separately, so the two pitches and texel sizes may differ;
        // colorKey goes to the conversion.
        ConvertTexels(sourceFormat, from, texture->format, to, width, colorKey);
    }
    texture->Touch(destination->level);
    return D3D_OK;
}

// What the image answers of itself: one level of the file's size, with alpha or without.
void FillImageInfo(const ImageHeader& header, D3DXIMAGE_INFO* info) {
    // Always reports one level of depth 1, with A8R8G8B8 when the header has alpha and X8R8G8B8
    // otherwise.
    info->Width = header.width;
    info->Height = header.height;
    info->Depth = 1;
    info->MipLevels = 1;
    info->Format = header.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = header.format;
}

} // namespace
} // namespace plat

using namespace plat;

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    // Reads only the header, without decoding any pixels; info is written only when that succeeds.
    if (data == nullptr || size == 0 || info == nullptr) return D3DERR_INVALIDCALL;
    ImageHeader header;
    const HRESULT hr = ReadImageHeader(static_cast<const uint8_t*>(data), size, &header);
    if (FAILED(hr)) return hr;
    FillImageInfo(header, info);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture) {
    (void)palette;
    // The out pointer is cleared before the other checks, so every later failure leaves it null.
    if (texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (device == nullptr || data == nullptr || size == 0) return D3DERR_INVALIDCALL;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    ImageHeader header;
    HRESULT hr = ReadImageHeader(bytes, size, &header);
    if (FAILED(hr)) return hr;

    // 0 or D3DX_DEFAULT rounds the picture side up to a power of two (300 becomes 512);
    // DEFAULT_NONPOW2 and FROM_FILE keep the picture side; any other value is used as asked.
    auto side = [](UINT asked, UINT picture) -> uint64_t {
        if (asked == 0 || asked == D3DX_DEFAULT) return RoundUpToPowerOfTwo(picture);
        if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return picture;
        return asked;
    };
    const uint64_t textureWidth = side(width, header.width);
    const uint64_t textureHeight = side(height, header.height);
    // Checks the picture and the texture sizes against the limit before any decoding, which also
    // makes the UINT casts below lossless.
    if (header.width > kD3DXMaxTextureSize || header.height > kD3DXMaxTextureSize ||
        textureWidth > kD3DXMaxTextureSize || textureHeight > kD3DXMaxTextureSize) {
        GfxLog("D3DXCreateTextureFromFileInMemoryEx() ->> a %u x %u picture would need a %llu x %llu "
               "texture, above "
               "%u",
               header.width, header.height, static_cast<unsigned long long>(textureWidth),
               static_cast<unsigned long long>(textureHeight), kD3DXMaxTextureSize);
        return D3DXERR_INVALIDDATA;
    }
    const UINT w = static_cast<UINT>(textureWidth);
    const UINT h = static_cast<UINT>(textureHeight);
    // Without an asked format, the header's alpha flag picks between A8R8G8B8 and X8R8G8B8.
    if (format == D3DFMT_UNKNOWN || static_cast<UINT>(format) == D3DX_FROM_FILE) {
        format = header.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
    // Defaults are the triangle filter for scaling level 0 and box for the mip chain. An unknown
    // filter is rejected before decoding or creating anything.
    const DWORD filterType = FilterType(filter, D3DX_FILTER_TRIANGLE);
    const DWORD mipFilterType = FilterType(mipFilter, D3DX_FILTER_BOX);
    if (!ValidFilter(filterType) || !ValidFilter(mipFilterType)) {
        GfxLog("D3DXCreateTextureFromFileInMemoryEx() ->> filters 0x%x / 0x%x are not known", filter,
               mipFilter);
        return D3DERR_INVALIDCALL;
    }
    const UINT chain = FullChainLevels(w, h);
    UINT levels = mipLevels;
    // 0 or D3DX_DEFAULT asks for the full chain, FROM_FILE gives a single level, and every count
    // is capped at the full chain.
    if (levels == 0 || levels == D3DX_DEFAULT) levels = chain;
    if (levels == D3DX_FROM_FILE) levels = 1;
    levels = std::min(levels, chain);

    // Level 0 takes the picture as decoded where its texels are ARGB words and nothing is scaled:
    // PNG rows are decoded straight into it, other pictures copied in once; the padding keeps the
    // level's zeros.
    const bool fits = header.width <= w && header.height <= h;
    const bool unscaled = filterType == D3DX_FILTER_NONE || (header.width == w && header.height == h);
    const bool direct = fits && unscaled && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8);
    const bool intoLevel = direct && header.format == D3DXIFF_PNG;
    std::vector<uint32_t> picture;
    if (intoLevel) {
        // The data is checked for the whole picture before the texture exists, so this failure
        // leaves nothing to release.
        if (!PngDataCoversPicture(bytes, size, header)) return D3DXERR_INVALIDDATA;
    } else {
        hr = DecodeImage(bytes, size, header, &picture);
        if (FAILED(hr)) return hr;
    }
    IDirect3DTexture9* created = nullptr;
    // The count here is already capped. The cast below relies on the device returning its own
    // texture type.
    hr = device->CreateTexture(w, h, levels, usage, format, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    TextureImpl* impl = static_cast<TextureImpl*>(created);
    std::vector<uint32_t> level;
    if (direct) {
        TextureImpl::Level& top = impl->levels[0];
        const ImageRows rows = {top.bits.data(), top.pitch};
        if (intoLevel) {
            hr = DecodePngRows(bytes, size, header, rows);
            // Decoding can still fail once the texture exists, so the texture is released before
            // the failure is returned.
            if (FAILED(hr)) {
                created->Release();
                return hr;
            }
        } else {
            for (UINT y = 0; y < header.height; ++y) {
                std::memcpy(rows.bits + y * rows.pitch, &picture[static_cast<size_t>(y) * header.width],
                            static_cast<size_t>(header.width) * 4);
            }
        }
        FinishPicture(impl, header.width, header.height, colorKey);
        // Level 0 is read back after keying and forcing alpha, so the mips start from the finished
        // texels; with one level, nothing is read.
        if (levels > 1) level = ReadLevelWords(top);
    } else {
        // The whole picture is keyed before scaling, so keyed texels blend as zeros into their
        // filtered neighbours.
        KeyOut(picture.data(), picture.size(), colorKey);
        level = filterType == D3DX_FILTER_NONE
                    ? Place(picture, header.width, header.height, w, h)
                    : Resample(picture, header.width, header.height, w, h, filterType);
        StoreLevel(impl, 0, level);
    }
    // Each level is built from the previous level's ARGB words held in memory, not from the stored
    // texels, so a narrower texture format does not lose precision along the chain.
    for (UINT i = 1; i < levels; ++i) {
        const UINT previousWidth = impl->levels[i - 1].width;
        const UINT previousHeight = impl->levels[i - 1].height;
        const UINT levelWidth = impl->levels[i].width;
        const UINT levelHeight = impl->levels[i].height;
        // With the NONE mip filter, each level is the top-left corner of the previous one, cropped
        // rather than shrunk.
        level = mipFilterType == D3DX_FILTER_NONE
                    ? Place(level, previousWidth, previousHeight, levelWidth, levelHeight)
                    : Resample(level, previousWidth, previousHeight, levelWidth, levelHeight, mipFilterType);
        StoreLevel(impl, i, level);
    }
    // info is filled only once the whole texture has been built.
    if (info != nullptr) FillImageInfo(header, info);
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (texture == nullptr) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    if (device == nullptr) return D3DERR_INVALIDCALL;
    // 0 or D3DX_DEFAULT gives a side of 256.
    if (width == 0 || width == D3DX_DEFAULT) width = 256;
    if (height == 0 || height == D3DX_DEFAULT) height = 256;
    if (format == D3DFMT_UNKNOWN) format = D3DFMT_A8R8G8B8;
    // D3DX_DEFAULT becomes 0 for CreateTexture, and min keeps 0 at 0. The cap applies only within
    // the size limit, so an oversized request reaches CreateTexture unchanged.
    UINT levels = mipLevels == D3DX_DEFAULT ? 0 : mipLevels;
    if (width <= kD3DXMaxTextureSize && height <= kD3DXMaxTextureSize)
        levels = std::min(levels, FullChainLevels(width, height));
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* srcMemory, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  DWORD filter, D3DCOLOR colorKey) {
    (void)destPalette;
    (void)srcPalette;
    (void)filter;
    const char* call = "D3DXLoadSurfaceFromMemory()";
    if (destSurface == nullptr || srcMemory == nullptr || srcRect == nullptr) return D3DERR_INVALIDCALL;
    // A format with no known texel size cannot be read, so it is refused.
    if (FormatBytes(srcFormat) == 0) {
        GfxLog("%s ->> source format %s (%u) is not read", call, FormatNameAscii(srcFormat),
               static_cast<unsigned>(srcFormat));
        return D3DERR_INVALIDCALL;
    }
    // The rect's right edge times the texel size must fit within the pitch, so each row read stays
    // inside one pitch; 64 bits keep the product from overflowing. With right 64 and 4-byte
    // texels, the pitch must be at least 256.
    if (!RectValid(*srcRect) ||
        static_cast<uint64_t>(srcRect->right) * FormatBytes(srcFormat) > static_cast<uint64_t>(srcPitch)) {
        GfxLog("%s ->> source rect {%d, %d, %d, %d} does not fit the pitch %u", call, srcRect->left,
               srcRect->top, srcRect->right, srcRect->bottom, srcPitch);
        return D3DERR_INVALIDCALL;
    }
    return CopyIntoLevel(static_cast<SurfaceImpl*>(destSurface), destRect,
                         static_cast<const uint8_t*>(srcMemory), srcFormat, srcPitch, *srcRect, colorKey,
                         call);
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey) {
    (void)destPalette;
    (void)srcPalette;
    (void)filter;
    const char* call = "D3DXLoadSurfaceFromSurface()";
    if (destSurface == nullptr || srcSurface == nullptr) return D3DERR_INVALIDCALL;
    SurfaceImpl* source = static_cast<SurfaceImpl*>(srcSurface);
    const TextureImpl::Level& level = source->GetLevel();
    // Without srcRect, the whole source level is copied.
    RECT area = {0, 0, static_cast<LONG>(level.width), static_cast<LONG>(level.height)};
    if (srcRect != nullptr) {
        if (!RectInside(*srcRect, level.width, level.height)) {
            GfxLog("%s ->> source rect {%d, %d, %d, %d} is outside the surface (%u x %u)", call,
                   srcRect->left, srcRect->top, srcRect->right, srcRect->bottom, level.width, level.height);
            return D3DERR_INVALIDCALL;
        }
        area = *srcRect;
    }
    // A copy first: source and destination may be the same level.
    const std::vector<uint8_t> bits(level.bits.data(), level.bits.data() + level.bits.size());
    return CopyIntoLevel(static_cast<SurfaceImpl*>(destSurface), destRect, bits.data(),
                         source->texture->format, level.pitch, area, colorKey, call);
}

HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data) {
    // Fills every level in order. A locked level stops the fill with INVALIDCALL, and the levels
    // before it stay filled and touched.
    if (texture == nullptr || function == nullptr) return D3DERR_INVALIDCALL;
    TextureImpl* impl = static_cast<TextureImpl*>(texture);
    const UINT bytes = FormatBytes(impl->format);
    for (UINT index = 0; index < impl->levels.size(); ++index) {
        TextureImpl::Level& level = impl->levels[index];
        if (level.locked) return D3DERR_INVALIDCALL;
        // The function receives texel-centre coordinates: in a 4-wide level, x = 0 gives 0.125 and
        // x = 3 gives 0.875.
        const D3DXVECTOR2 texelSize = {1.0f / static_cast<float>(level.width),
                                       1.0f / static_cast<float>(level.height)};
        for (UINT y = 0; y < level.height; ++y) {
            uint8_t* row = level.bits.data() + static_cast<size_t>(y) * level.pitch;
            for (UINT x = 0; x < level.width; ++x) {
                const D3DXVECTOR2 coord = {(static_cast<float>(x) + 0.5f) * texelSize.x,
                                           (static_cast<float>(y) + 0.5f) * texelSize.y};
                D3DXVECTOR4 value = {0, 0, 0, 0};
                function(&value, &coord, &texelSize, data);
                // x, y, z and w become red, green, blue and alpha, each clamped to 0-1 by ToByte,
                // so (1, 0, 0, 1) gives 0xFFFF0000.
                const uint32_t argb = (uint32_t{ToByte(value.w)} << 24) | (uint32_t{ToByte(value.x)} << 16) |
                                      (uint32_t{ToByte(value.y)} << 8) | ToByte(value.z);
                WriteArgb(impl->format, row + static_cast<size_t>(x) * bytes, argb);
            }
        }
        impl->Touch(index);
    }
    return D3D_OK;
}

UINT D3DXGetDriverLevel(IDirect3DDevice9* device) {
    (void)device;
    // The device is ignored, and the same constant is returned for every device.
    return kGfxDriverLevel;
}
