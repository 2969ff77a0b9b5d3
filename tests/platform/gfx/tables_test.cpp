// Format names and bits, result names and descriptions.
#include <string>

#include "platform/gfx/dx_texts.h"
#include "tests/platform/gfx/gfx_test_support.h"

namespace gfxtest {
namespace {

// Narrows each UTF-16 unit to one char, which reads correctly only for ASCII text, and stops at
// the first zero unit.
std::string Ascii(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

TEST_P(GfxDevice, FormatNamesFollowTheirValues) {
    const char* names[] = {
        "R8G8B8", "A8R8G8B8", "X8R8G8B8", "R5G6B5",   "X1R5G5B5", "A1R5G5B5",    "A4R4G4B4",     "R3G3B2",
        "A8",     "A8R3G3B2", "X4R4G4B4", "A8P8",     "P8",       "L8",          "A8L8",         "A4L4",
        "V8U8",   "L6V5U5",   "X8L8V8U8", "Q8W8V8U8", "V16U16",   "A2W10V10U10", "D16_LOCKABLE", "D32",
        "D15S1",  "D24S8",    "D24X8",    "D24X4S4",  "D16",      "VERTEXDATA",  "INDEX16",      "INDEX32",
        "DXT1",   "DXT2",     "DXT3",     "DXT4",     "DXT5",     "YUY2",        "UYVY"};
    std::vector<DWORD> values;
    // The 11 values from 20 to 30, the 21 listed values and the 7 FourCCs make 39, one for each
    // name above.
    for (DWORD v = 20; v <= 30; ++v)
        values.push_back(v);
    for (DWORD v : {40, 41, 50, 51, 52, 60, 61, 62, 63, 64, 67, 70, 71, 73, 75, 77, 79, 80, 100, 101, 102}) {
        values.push_back(v);
    }
    for (const char* code : {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5", "YUY2", "UYVY"}) {
        // Each FourCC is built from its own four letters, so the value matches the name it sits
        // beside.
        values.push_back(MakeFourCC(code[0], code[1], code[2], code[3]));
    }
    ASSERT_EQ(values.size(), std::size(names));
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(Ascii(GetD3DFormatName(static_cast<D3DFORMAT>(values[i]))),
                  std::string("D3DFMT_") + names[i])
            << values[i];
    }
    // Index 32 is the first FourCC, right after the 32 plain values.
    EXPECT_EQ(values[32], 0x31545844u) << "the first letter sits in the low byte";
    // These values fall between or beyond the table's entries and must all give the same fallback
    // name.
    for (DWORD unknown : {0u, 31u, 82u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Ascii(GetD3DFormatName(static_cast<D3DFORMAT>(unknown))), "(Unknown format)") << unknown;
    }
}

TEST_P(GfxDevice, FormatBitsFollowTheTable) {
    struct Case {
        DWORD format;
        UINT bits;
    } cases[] = {{20, 24}, {21, 32},  {22, 32},  {23, 16},  {28, 8},          {36, 64},         {31, 0},
                 {41, 8},  {51, 16},  {71, 32},  {75, 32},  {77, 32},         {80, 16},         {82, 32},
                 {83, 32}, {101, 16}, {102, 32}, {113, 64}, {D3DFMT_DXT1, 0}, {D3DFMT_YUY2, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GetD3DFormatBits(static_cast<D3DFORMAT>(c.format)), c.bits) << c.format;
}

TEST_P(GfxDevice, ResultNamesAndDescriptions) {
    struct Case {
        uint32_t value;
        const char* name;
    } cases[] = {
        {0x00000000u, "S_OK"},
        {0x80004005u, "E_FAIL"},
        {0x80070057u, "E_INVALIDARG"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x88760866u, "D3DERR_NOTFOUND"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Au, "D3DERR_NOTAVAILABLE"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x88760870u, "D3DERR_DEVICEREMOVED"},
        {0x88760827u, "D3DERR_DRIVERINTERNALERROR"},
        {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x88760B59u, "D3DXERR_INVALIDDATA"},
    };
    for (const Case& c : cases) {
        // The values are written as unsigned hex and turned into HRESULTs here, so the error codes
        // with the high bit set can be listed as plain numbers.
        const HRESULT hr = MakeHResult(c.value);
        EXPECT_EQ(Ascii(DXGetErrorString(hr)), c.name);
        const std::string description = Ascii(DXGetErrorDescription(hr));
        EXPECT_FALSE(description.empty());
        // A known code must have its own description, not the generic fallback text.
        EXPECT_EQ(description.find("Unknown"), std::string::npos) << c.name;
    }
    // For unknown codes, the name and description fall back to "Unknown" with the code as eight
    // uppercase hex digits.
    EXPECT_EQ(Ascii(DXGetErrorString(MakeHResult(0x12345678u))), "Unknown (0x12345678)");
    EXPECT_EQ(Ascii(DXGetErrorDescription(MakeHResult(0x8876FFFFu))), "Unknown (0x8876FFFF)");
}

} // namespace
} // namespace gfxtest
