// The D3DX texture and image calls the engine makes. Pictures are png, jpg, bmp or tga, told apart
// by their content (never by a name): libpng, libjpeg-turbo, and stb_image for bmp and tga.
//
// Texture loading keeps the rules that stored texture coordinates depend on: D3DX_DEFAULT sizes
// round up to powers of two; with D3DX_FILTER_NONE the picture sits at the top left with
// 0x00000000 padding, any other filter scales it to fill the texture. Converting into D3DFMT_A8
// keeps the picture's alpha (opaque pictures give 255); into D3DFMT_X8R8G8B8 the alpha byte is 255.
#pragma once

#include "platform/gfx/d3d9.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

// The largest texture side the loaders make.
constexpr UINT kD3DXMaxTextureSize = 8192;

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format; // D3DFMT_A8R8G8B8 when the picture has alpha, else D3DFMT_X8R8G8B8
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct D3DXVECTOR2 {
    float x;
    float y;
};

struct D3DXVECTOR4 {
    float x; // red
    float y; // green
    float z; // blue
    float w; // alpha
};

using LPD3DXFILL2D = void (*)(D3DXVECTOR4* out, const D3DXVECTOR2* texCoord, const D3DXVECTOR2* texelSize,
                              void* data);

// Header only: width, height and format; sizes the loaders would refuse are still answered.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Decodes a picture into a new texture. Sizes: D3DX_DEFAULT or 0 round the picture's size up to a
// power of two, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it, others are taken as given.
// Levels: 0 or D3DX_DEFAULT the whole chain. Format D3DFMT_UNKNOWN follows the picture. A colour
// key other than 0 turns the texels of exactly that ARGB value into 0x00000000. A picture that is
// empty, larger than kD3DXMaxTextureSize on a side after rounding, truncated or corrupt gives
// D3DXERR_INVALIDDATA and a log line.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);

// A texture of exactly the given size (levels 0 or D3DX_DEFAULT: the whole chain; more levels
// than the chain are cut to it).
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// Copies `srcRect` of the pixels (D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8 or D3DFMT_A8)
// into `destRect` of the surface (null: the whole surface), converting the format. Nothing is
// scaled: the copy is cut to the smaller of the two rects. Rects outside their picture are refused.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* srcMemory, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  DWORD filter, D3DCOLOR colorKey);

// The same from another surface (null rects: whole surfaces).
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);

// Every texel of every level becomes what `function` answers for the texel's centre (components
// 0..1, rounded to bytes).
HRESULT D3DXFillTexture(IDirect3DTexture9* texture, LPD3DXFILL2D function, void* data);

// Answers 900.
UINT D3DXGetDriverLevel(IDirect3DDevice9* device);

// Effects (built-in programs picked by file name).
#include "platform/gfx/d3dx_effect.h"
