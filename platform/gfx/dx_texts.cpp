/*
 * Turns Direct3D format values and result codes into text for log lines, and gives a format's bits
 * per pixel. Two constant tables pair each value with its name in ASCII and UTF-16, and each
 * result also with a description. Lookups scan these tables in order, and the public functions
 * fall back when a value is missing: a fixed text for formats, and a formatted hex text for
 * results. That hex text is built in thread-local buffers, so a pointer to it stays valid only
 * until the same thread formats another unknown result, through either the wide or the ASCII
 * function.
 */
#include "platform/gfx/dx_texts.h"

#include <cstdio>

namespace {

// Each text once, in both widths.
#define ZV_TEXT(s) s, u"" s

// One row of the format table; both strings come from the same literal through ZV_TEXT, so the two
// widths cannot disagree and the returned pointers have static lifetime.
struct FormatName {
    DWORD value;
    const char* ascii;
    const char16_t* wide;
};

// Entries are found by a linear scan that stops at the first match, so if two rows held the same
// value only the earlier one would ever be returned.
constexpr FormatName kFormatNames[] = {
    {D3DFMT_R8G8B8, ZV_TEXT("D3DFMT_R8G8B8")},
    {D3DFMT_A8R8G8B8, ZV_TEXT("D3DFMT_A8R8G8B8")},
    {D3DFMT_X8R8G8B8, ZV_TEXT("D3DFMT_X8R8G8B8")},
    {D3DFMT_R5G6B5, ZV_TEXT("D3DFMT_R5G6B5")},
    {D3DFMT_X1R5G5B5, ZV_TEXT("D3DFMT_X1R5G5B5")},
    {D3DFMT_A1R5G5B5, ZV_TEXT("D3DFMT_A1R5G5B5")},
    {D3DFMT_A4R4G4B4, ZV_TEXT("D3DFMT_A4R4G4B4")},
    {D3DFMT_R3G3B2, ZV_TEXT("D3DFMT_R3G3B2")},
    {D3DFMT_A8, ZV_TEXT("D3DFMT_A8")},
    {D3DFMT_A8R3G3B2, ZV_TEXT("D3DFMT_A8R3G3B2")},
    {D3DFMT_X4R4G4B4, ZV_TEXT("D3DFMT_X4R4G4B4")},
    {D3DFMT_A8P8, ZV_TEXT("D3DFMT_A8P8")},
    {D3DFMT_P8, ZV_TEXT("D3DFMT_P8")},
    {D3DFMT_L8, ZV_TEXT("D3DFMT_L8")},
    {D3DFMT_A8L8, ZV_TEXT("D3DFMT_A8L8")},
    {D3DFMT_A4L4, ZV_TEXT("D3DFMT_A4L4")},
    {D3DFMT_V8U8, ZV_TEXT("D3DFMT_V8U8")},
    {D3DFMT_L6V5U5, ZV_TEXT("D3DFMT_L6V5U5")},
    {D3DFMT_X8L8V8U8, ZV_TEXT("D3DFMT_X8L8V8U8")},
    {D3DFMT_Q8W8V8U8, ZV_TEXT("D3DFMT_Q8W8V8U8")},
    {D3DFMT_V16U16, ZV_TEXT("D3DFMT_V16U16")},
    {D3DFMT_A2W10V10U10, ZV_TEXT("D3DFMT_A2W10V10U10")},
    {D3DFMT_D16_LOCKABLE, ZV_TEXT("D3DFMT_D16_LOCKABLE")},
    {D3DFMT_D32, ZV_TEXT("D3DFMT_D32")},
    {D3DFMT_D15S1, ZV_TEXT("D3DFMT_D15S1")},
    {D3DFMT_D24S8, ZV_TEXT("D3DFMT_D24S8")},
    {D3DFMT_D24X8, ZV_TEXT("D3DFMT_D24X8")},
    {D3DFMT_D24X4S4, ZV_TEXT("D3DFMT_D24X4S4")},
    {D3DFMT_D16, ZV_TEXT("D3DFMT_D16")},
    {D3DFMT_VERTEXDATA, ZV_TEXT("D3DFMT_VERTEXDATA")},
    {D3DFMT_INDEX16, ZV_TEXT("D3DFMT_INDEX16")},
    {D3DFMT_INDEX32, ZV_TEXT("D3DFMT_INDEX32")},
    {D3DFMT_DXT1, ZV_TEXT("D3DFMT_DXT1")},
    {D3DFMT_DXT2, ZV_TEXT("D3DFMT_DXT2")},
    {D3DFMT_DXT3, ZV_TEXT("D3DFMT_DXT3")},
    {D3DFMT_DXT4, ZV_TEXT("D3DFMT_DXT4")},
    {D3DFMT_DXT5, ZV_TEXT("D3DFMT_DXT5")},
    {D3DFMT_YUY2, ZV_TEXT("D3DFMT_YUY2")},
    {D3DFMT_UYVY, ZV_TEXT("D3DFMT_UYVY")},
};

// One row of the result table: the symbolic name in both widths plus a wide-only description,
// which DXGetErrorDescription returns.
struct ErrorText {
    HRESULT value;
    const char* ascii;
    const char16_t* wide;
    const char16_t* description;
};

constexpr ErrorText kErrors[] = {
    {S_OK, ZV_TEXT("S_OK"), u"The call succeeded."},
    {E_FAIL, ZV_TEXT("E_FAIL"), u"The call failed."},
    {E_INVALIDARG, ZV_TEXT("E_INVALIDARG"), u"An argument is not valid."},
    {E_OUTOFMEMORY, ZV_TEXT("E_OUTOFMEMORY"), u"There is not enough memory."},
    {D3DERR_NOTFOUND, ZV_TEXT("D3DERR_NOTFOUND"), u"The requested item was not found."},
    {D3DERR_DEVICELOST, ZV_TEXT("D3DERR_DEVICELOST"), u"The device is lost and cannot be reset yet."},
    {D3DERR_DEVICENOTRESET, ZV_TEXT("D3DERR_DEVICENOTRESET"), u"The device is lost and can be reset now."},
    {D3DERR_NOTAVAILABLE, ZV_TEXT("D3DERR_NOTAVAILABLE"), u"The device does not offer what was asked for."},
    {D3DERR_INVALIDCALL, ZV_TEXT("D3DERR_INVALIDCALL"), u"The call or one of its arguments is not valid."},
    {D3DERR_DEVICEREMOVED, ZV_TEXT("D3DERR_DEVICEREMOVED"), u"The graphics adapter has been removed."},
    {D3DERR_DRIVERINTERNALERROR, ZV_TEXT("D3DERR_DRIVERINTERNALERROR"), u"The driver failed internally."},
    {D3DERR_OUTOFVIDEOMEMORY, ZV_TEXT("D3DERR_OUTOFVIDEOMEMORY"), u"There is not enough video memory."},
    {D3DXERR_INVALIDDATA, ZV_TEXT("D3DXERR_INVALIDDATA"), u"The data is not valid."},
};

#undef ZV_TEXT

// Returns nullptr when no row matches; every caller checks for that and substitutes its own
// fallback text.
const FormatName* FindFormat(D3DFORMAT format) {
    for (const FormatName& entry : kFormatNames) {
        if (entry.value == format) return &entry;
    }
    return nullptr;
}

const ErrorText* FindError(HRESULT hr) {
    for (const ErrorText& entry : kErrors) {
        if (entry.value == hr) return &entry;
    }
    return nullptr;
}

// Each thread has its own pair, so concurrent callers never overwrite each other's text, but a
// later call on the same thread does.
thread_local char t_unknownAscii[32];
thread_local char16_t t_unknownWide[32];

// For example, 0x12345678 gives "Unknown (0x12345678)", 20 characters plus the terminator, well
// within 32; the unsigned cast makes negative HRESULTs print as their 8 hex digits.
const char* UnknownAscii(HRESULT hr) {
    std::snprintf(t_unknownAscii, sizeof(t_unknownAscii), "Unknown (0x%08X)", static_cast<unsigned>(hr));
    return t_unknownAscii;
}

// Formats through UnknownAscii first, so calling this also overwrites the ASCII buffer that
// ErrorNameAscii may have returned earlier on this thread.
const char16_t* UnknownWide(HRESULT hr) {
    const char* ascii = UnknownAscii(hr);
    size_t i = 0;
    // Stops one slot short of the end so the terminator written below always fits; each byte is
    // widened through unsigned char, so ASCII maps one-to-one into UTF-16.
    for (; ascii[i] != '\0' && i + 1 < sizeof(t_unknownWide) / sizeof(t_unknownWide[0]); ++i) {
        t_unknownWide[i] = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
    }
    t_unknownWide[i] = 0;
    return t_unknownWide;
}

} // namespace

// Unlike unknown results, an unknown format gets a fixed literal and no number, so nothing here
// depends on per-thread state.
const char16_t* GetD3DFormatName(D3DFORMAT format) {
    const FormatName* entry = FindFormat(format);
    return entry != nullptr ? entry->wide : u"(Unknown format)";
}

UINT GetD3DFormatBits(D3DFORMAT format) {
    // Matches on the raw numeric value; each listed value gets a fixed width (24, 32, 16, 8 or
    // 64), for example 20 returns 24.
    switch (static_cast<DWORD>(format)) {
        case 20:
            return 24;
        case 21:
        case 22:
        case 35:
        case 62:
        case 63:
        case 64:
        case 67:
        case 71:
        case 75:
        case 77:
        case 79:
        case 82:
        case 83:
        case 84:
        case 102:
        case 112:
            return 32;
        case 23:
        case 24:
        case 25:
        case 26:
        case 29:
        case 30:
        case 40:
        case 51:
        case 60:
        case 61:
        case 70:
        case 73:
        case 80:
        case 101:
        case 111:
            return 16;
        case 27:
        case 28:
        case 41:
        case 50:
        case 52:
            return 8;
        case 36:
        case 113:
            return 64;
        // Any value not listed, including those with names in kFormatNames, reports 0 bits, so
        // callers must treat 0 as unknown size.
        default:
            return 0;
    }
}

const char16_t* DXGetErrorString(HRESULT hr) {
    const ErrorText* entry = FindError(hr);
    // The fallback pointer refers to this thread's buffer, not to a literal.
    return entry != nullptr ? entry->wide : UnknownWide(hr);
}

const char16_t* DXGetErrorDescription(HRESULT hr) {
    const ErrorText* entry = FindError(hr);
    // An unknown result has no description, so it gets the same hex text as its name.
    return entry != nullptr ? entry->description : UnknownWide(hr);
}

namespace plat {

const char* FormatNameAscii(D3DFORMAT format) {
    const FormatName* entry = FindFormat(format);
    return entry != nullptr ? entry->ascii : "(Unknown format)";
}

const char* ErrorNameAscii(HRESULT hr) {
    const ErrorText* entry = FindError(hr);
    // Same fallback as the wide version, but returns the ASCII buffer directly, without the
    // widening copy.
    return entry != nullptr ? entry->ascii : UnknownAscii(hr);
}

} // namespace plat
