// Names of formats and results for log lines, and the bits per pixel of a format.
#pragma once

#include "platform/gfx/d3d9_types.h"

// "D3DFMT_A8R8G8B8" for 21 and so on; "(Unknown format)" for a value outside the list.
const char16_t* GetD3DFormatName(D3DFORMAT format);

// Bits per pixel; 0 for the four-character-code formats and for unknown values.
UINT GetD3DFormatBits(D3DFORMAT format);

// The symbolic name of a result ("D3DERR_DEVICELOST"), or "Unknown (0x%08X)". The text of an
// unknown value lives in a buffer of the calling thread until its next call.
const char16_t* DXGetErrorString(HRESULT hr);

// A short description of a result; for an unknown value the same text as DXGetErrorString.
const char16_t* DXGetErrorDescription(HRESULT hr);

namespace plat {
// The same names as plain ASCII, for the layer's own log lines.
const char* FormatNameAscii(D3DFORMAT format);
const char* ErrorNameAscii(HRESULT hr);
} // namespace plat
