// Texel formats and vertex layouts.
#include <algorithm>
#include <cstring>

#include "platform/gfx/gfx_internal.h"

namespace plat {

// Bytes per texel for the four formats handled here; any other format gives 0.
UINT FormatBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_A8:
            return 1;
        default:
            return 0;
    }
}

// R8G8B8 has a texel size but is not accepted as a texture format.
bool IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8;
}

// The four-byte formats are copied as native words. R8G8B8 is read as blue, green, red with alpha
// 255, so bytes 10 20 30 give 0xFF302010. A8 fills only the alpha byte.
uint32_t ReadArgb(D3DFORMAT format, const uint8_t* texel) {
    switch (format) {
        case D3DFMT_A8R8G8B8: {
            uint32_t word;
            std::memcpy(&word, texel, 4);
            return word;
        }
        case D3DFMT_X8R8G8B8: {
            uint32_t word;
            std::memcpy(&word, texel, 4);
            return word | 0xFF000000u;
        }
        case D3DFMT_R8G8B8:
            return 0xFF000000u | (uint32_t{texel[2]} << 16) | (uint32_t{texel[1]} << 8) | texel[0];
        case D3DFMT_A8:
            return uint32_t{texel[0]} << 24;
        default:
            return 0;
    }
}

// Mirrors ReadArgb. X8R8G8B8 is always stored opaque, R8G8B8 drops alpha, A8 keeps only alpha, and
// any other format writes nothing.
void WriteArgb(D3DFORMAT format, uint8_t* texel, uint32_t argb) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            std::memcpy(texel, &argb, 4);
            break;
        case D3DFMT_X8R8G8B8: {
            const uint32_t word = argb | 0xFF000000u;
            std::memcpy(texel, &word, 4);
            break;
        }
        case D3DFMT_R8G8B8:
            texel[0] = static_cast<uint8_t>(argb);
            texel[1] = static_cast<uint8_t>(argb >> 8);
            texel[2] = static_cast<uint8_t>(argb >> 16);
            break;
        case D3DFMT_A8:
            texel[0] = static_cast<uint8_t>(argb >> 24);
            break;
        default:
            break;
    }
}

// Converts count texels. A colorKey of 0 turns keying off; otherwise a texel equal to the key
// becomes 0, transparent black. X8R8G8B8 output then forces alpha back to 255. Fast paths come
// first, and the general ReadArgb/WriteArgb loop handles the rest.
void ConvertTexels(D3DFORMAT fromFormat, const uint8_t* from, D3DFORMAT toFormat, uint8_t* to, UINT count,
                   D3DCOLOR colorKey) {
    const bool wordOut = toFormat == D3DFMT_A8R8G8B8 || toFormat == D3DFMT_X8R8G8B8;
    const uint32_t forcedAlpha = toFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
    if (fromFormat == D3DFMT_R8G8B8 && wordOut) {
        // Blue, green, red bytes widened to words of opaque alpha (a frame of video, a picture
        // without alpha): the conversion done with every frame of a video, kept to plain loads and
        // stores the compiler can vectorise. A key that is not opaque (0 among them) matches none.
        const auto word = [](const uint8_t* texel) {
            return 0xFF000000u | texel[0] | (uint32_t{texel[1]} << 8) | (uint32_t{texel[2]} << 16);
        };
        if ((colorKey >> 24) != 0xFFu) {
            for (UINT x = 0; x < count; ++x) {
                const uint32_t argb = word(from + 3 * static_cast<size_t>(x));
                std::memcpy(to + 4 * static_cast<size_t>(x), &argb, 4);
            }
            return;
        }
        for (UINT x = 0; x < count; ++x) {
            uint32_t argb = word(from + 3 * static_cast<size_t>(x));
            if (argb == colorKey) argb = forcedAlpha; // a cleared texel of X8R8G8B8 still reads opaque
            std::memcpy(to + 4 * static_cast<size_t>(x), &argb, 4);
        }
        return;
    }
    const bool wordIn = fromFormat == D3DFMT_A8R8G8B8 || fromFormat == D3DFMT_X8R8G8B8;
    if (wordIn && wordOut) {
        const uint32_t readAlpha = fromFormat == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        // The plain copy needs no key and no alpha change, which only A8R8G8B8 to A8R8G8B8 gives.
        if (colorKey == 0 && readAlpha == 0 && forcedAlpha == 0) {
            std::memmove(to, from, static_cast<size_t>(count) * 4);
            return;
        }
        for (UINT x = 0; x < count; ++x, from += 4, to += 4) {
            uint32_t word;
            std::memcpy(&word, from, 4);
            word |= readAlpha;
            // The comparison comes after X8R8G8B8 input is made opaque, so the key 0xFFFF00FF
            // matches a stored 0x00FF00FF.
            if (colorKey != 0 && word == colorKey) word = 0;
            word |= forcedAlpha;
            std::memcpy(to, &word, 4);
        }
        return;
    }
    // Same format and no key: a straight byte copy of count texels.
    if (fromFormat == toFormat && colorKey == 0 && FormatBytes(fromFormat) != 0) {
        std::memmove(to, from, static_cast<size_t>(count) * FormatBytes(fromFormat));
        return;
    }
    const UINT fromBytes = FormatBytes(fromFormat);
    const UINT toBytes = FormatBytes(toFormat);
    for (UINT x = 0; x < count; ++x, from += fromBytes, to += toBytes) {
        uint32_t argb = ReadArgb(fromFormat, from);
        if (colorKey != 0 && argb == colorKey) argb = 0;
        WriteArgb(toFormat, to, argb);
    }
}

// Halves the side once per level but never goes below 1. A shift of 32 or more would be undefined
// in C++, so it gives 0 and then 1. For example, side 100 at level 3 gives 12, and at level 7
// gives 1.
UINT LevelSide(UINT side, UINT level) {
    const UINT shifted = level >= 32 ? 0 : side >> level;
    return std::max<UINT>(1, shifted);
}

// Counts levels down to 1 from the larger side: 256 x 64 gives 9, and 300 gives 9 as well (300,
// 150, 75, 37, 18, 9, 4, 2, 1).
UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    UINT side = std::max(width, height);
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

namespace {

// Sizes of the declaration types read here; any other type counts as 0 bytes, so it stretches
// layout.size only to its offset.
UINT DeclTypeSize(BYTE type) {
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
            return 4;
        case D3DDECLTYPE_FLOAT2:
            return 8;
        case D3DDECLTYPE_FLOAT3:
            return 12;
        case D3DDECLTYPE_FLOAT4:
            return 16;
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
            return 4;
        default:
            return 0;
    }
}

// Each offset plus 1 is packed into one byte, so an absent offset of -1 gives 0. The normal offset
// is mixed in by a multiply and the pretransformed flag sets the top bit, so equal layouts always
// give equal signatures.
void Sign(VertexLayout* layout) {
    auto part = [](int offset) { return static_cast<uint32_t>(offset + 1) & 0xFFu; };
    layout->signature = part(layout->positionOffset) | (part(layout->colorOffset) << 8) |
                        (part(layout->texCoord0Offset) << 16) | (part(layout->texCoord1Offset) << 24);
    layout->signature ^=
        (part(layout->normalOffset) * 0x9E3779B1u) ^ (layout->pretransformed ? 0x80000000u : 0);
}

} // namespace

// Offsets follow the FVF order: position (12 bytes, or 16 with RHW), normal, diffuse, specular,
// then the texture sets. For example, XYZ | DIFFUSE | TEX1 gives colour at 12, texcoord0 at 16 and
// a size of 24.
VertexLayout LayoutFromFvf(DWORD fvf) {
    VertexLayout layout;
    UINT offset = 0;
    if (fvf & D3DFVF_XYZ) {
        layout.positionOffset = 0;
        offset = 12;
    } else if (fvf & D3DFVF_XYZRHW) {
        layout.positionOffset = 0;
        layout.pretransformed = true;
        offset = 16;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normalOffset = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.colorOffset = static_cast<int>(offset);
        offset += 4;
    }
    // Specular takes its 4 bytes but records no offset.
    if (fvf & D3DFVF_SPECULAR) offset += 4;
    const DWORD texCount = (fvf >> 8) & 0xF;
    // Every set counts as two floats; only the first two record an offset.
    for (DWORD i = 0; i < texCount; ++i) {
        if (i == 0) layout.texCoord0Offset = static_cast<int>(offset);
        if (i == 1) layout.texCoord1Offset = static_cast<int>(offset);
        offset += 8;
    }
    layout.size = offset;
    // Pretransformed vertices are never drawable.
    layout.drawable = layout.positionOffset >= 0 && !layout.pretransformed;
    Sign(&layout);
    return layout;
}

// Reads only stream 0. size is the furthest end of any element, and only the recognised usage and
// type pairs record an offset.
VertexLayout LayoutFromElements(const std::vector<D3DVERTEXELEMENT9>& elements) {
    VertexLayout layout;
    bool floatPosition = false;
    for (const D3DVERTEXELEMENT9& element : elements) {
        if (element.Stream != 0) continue;
        const UINT end = element.Offset + DeclTypeSize(element.Type);
        layout.size = std::max(layout.size, end);
        const int offset = element.Offset;
        switch (element.Usage) {
            case D3DDECLUSAGE_POSITION:
                if (element.UsageIndex == 0) {
                    layout.positionOffset = offset;
                    floatPosition = element.Type == D3DDECLTYPE_FLOAT3;
                }
                break;
            // POSITIONT at any usage index marks the layout pretransformed, which makes it not
            // drawable.
            case D3DDECLUSAGE_POSITIONT:
                layout.positionOffset = offset;
                layout.pretransformed = true;
                break;
            case D3DDECLUSAGE_COLOR:
                if (element.UsageIndex == 0 && element.Type == D3DDECLTYPE_D3DCOLOR)
                    layout.colorOffset = offset;
                break;
            case D3DDECLUSAGE_TEXCOORD:
                if (element.Type == D3DDECLTYPE_FLOAT2) {
                    if (element.UsageIndex == 0) layout.texCoord0Offset = offset;
                    if (element.UsageIndex == 1) layout.texCoord1Offset = offset;
                }
                break;
            case D3DDECLUSAGE_NORMAL:
                if (element.UsageIndex == 0 && element.Type == D3DDECLTYPE_FLOAT3)
                    layout.normalOffset = offset;
                break;
            default:
                break;
        }
    }
    // A position that is not FLOAT3 also leaves the layout not drawable.
    layout.drawable = layout.positionOffset >= 0 && floatPosition && !layout.pretransformed;
    Sign(&layout);
    return layout;
}

} // namespace plat
