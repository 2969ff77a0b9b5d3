// Picture decoding for the D3DX loaders (inside the drawing layer). The decoder is chosen by the
// content: the PNG signature, FF D8 FF (JPEG), "BM" (BMP), else TGA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/d3dx9.h"

namespace plat {

struct ImageHeader {
    UINT width = 0;
    UINT height = 0;
    bool alpha = false;
    D3DXIMAGE_FILEFORMAT format = D3DXIFF_PNG;
};

// Reads only the header. D3DXERR_INVALIDDATA (logged) when the data is not a picture.
HRESULT ReadImageHeader(const uint8_t* data, size_t size, ImageHeader* header);

// Decodes the whole picture into ARGB words, rows top-down. The header must have been read and its
// size checked by the caller (no side above kD3DXMaxTextureSize). Truncated or corrupt data gives
// D3DXERR_INVALIDDATA with a log line.
HRESULT DecodeImage(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb);

// Where a decoder writes the picture: its rows of ARGB words, `pitch` bytes apart.
struct ImageRows {
    uint8_t* bits;
    size_t pitch;
};

// The decoders.
HRESULT ReadPngHeader(const uint8_t* data, size_t size, ImageHeader* header);
HRESULT DecodePng(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb);
// Whether the image data present can hold the header's picture at all: checked before anything of
// the picture's size is allocated (false with a log line).
bool PngDataCoversPicture(const uint8_t* data, size_t size, const ImageHeader& header);
// Decodes into rows the caller holds (header.height rows of header.width words). On a failure the
// rows hold part of the picture.
HRESULT DecodePngRows(const uint8_t* data, size_t size, const ImageHeader& header, const ImageRows& rows);
HRESULT ReadJpegHeader(const uint8_t* data, size_t size, ImageHeader* header);
HRESULT DecodeJpeg(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb);
HRESULT ReadStbHeader(const uint8_t* data, size_t size, D3DXIMAGE_FILEFORMAT format, ImageHeader* header);
HRESULT DecodeStb(const uint8_t* data, size_t size, const ImageHeader& header, std::vector<uint32_t>* argb);

} // namespace plat
