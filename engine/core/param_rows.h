// Property rows: a class lists its properties once, as a static table of rows, and inherits every
// answer of the property protocol's row operations from it (count, name, object class id, editor
// type, type, caption, set, get, enumerations and flag sets), plus IsControllableParam,
// GetParamPtr and GetParamSetter of CGControlable.
//
// A table holds the class's own rows and points at its base class's table. The base class's rows
// come first in the listing (GetParamCount / GetParamName); look-ups by name test the class's own
// rows first, then the base's, comparing names exactly by 16-bit units.
//
// Declaring rows (the header):
//
//     class CGCoin : public CGLevelThing {
//     public:
//         const CGParamTable* GetParamTable() override { return &s_paramTable; }
//     protected:
//         static const CGParamRow s_paramRows[];
//         static const CGParamTable s_paramTable;
//         int32_t m_nValue = 1;
//         uint32_t m_dwColor = 0xFFFFFFFF; // ARGB, shown as a colour
//         int32_t m_nKind = 0;
//     };
//
// and (the source file):
//
//     namespace {
//     constexpr const char16_t* kKindNames[] = {u"Gold", u"Silver"};
//     constexpr int32_t kKindValues[] = {0, 1};
//     } // namespace
//
//     constinit const CGParamRow CGCoin::s_paramRows[] = {
//         ParamSection(u"Coin"),
//         ParamRow(u"m_nValue", EPT_INT, u"Value")
//             .Member<&CGCoin::m_nValue>()
//             .Set([](CEditParams* self, const void* value) -> bool { // clamps, then rebuilds
//                 static_cast<CGCoin*>(self)->SetValue(*static_cast<const int32_t*>(value));
//                 return true;
//             }),
//         ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGCoin::m_dwColor>().Controllable(),
//         ParamRow(u"m_nKind", EPT_ENUM, u"Kind").Member<&CGCoin::m_nKind>().Enum(kKindNames, kKindValues),
//         ParamRow(u"m_nTotal", EPT_INT, u"Total[Read Only]").Get([](CEditParams* self, void* out) {
//             *static_cast<int32_t*>(out) = static_cast<CGCoin*>(self)->GetTotal();
//         }),
//         ParamSectionEnd(u"__Coin"),
//     };
//     constinit const CGParamTable CGCoin::s_paramTable =
//         ParamTable(s_paramRows, &CGLevelThing::s_paramTable);
//
// A class whose bases have no table passes nullptr as the base; a base without a table of its own
// reaches its nearest ancestor's through the inherited name. `constinit` makes the compiler check
// each row: a member whose C++ type does not fit the row's type code fails the build. The lambdas
// of a table are in the class's scope and may use its protected and private members.
//
// How a row reaches its value:
// - Member<&C::m_x>(): the member is read and written directly. Member types per type code:
//   int32_t or uint32_t for 3, 12, 13; float for 4; bool or int32_t for 14; CGColor, or uint32_t
//   holding ARGB, for 5; CGVec2 6; CGVec3 7; CGMatrix 8; CGRect 9; CGIntRect 17; CGString for 10,
//   15 and 25; CEditParams* for 11 and 22 (the member holds a reference: writes release the old
//   object and add one to the new); CGFloatRange 23; CGColorLine 24 (copied with Assign both ways).
//   Other members (a typed object pointer, a string list) go through Get and Set.
// - Get(fn) / Set(fn): functions (see CGParamGetFunc and CGParamSetFunc in edit_params.h) that
//   receive the value's payload field; they take precedence over the member when both are given.
//   A setter may clamp, reorder or refuse and may rebuild derived state; it answers whether the
//   write was taken. A row with only a getter refuses writes, one with only a setter refuses reads.
// - Rows of types 1, 2, 16 and 19 carry no payload: reading them answers true with the type code;
//   a command row (16) runs its setter, called with a null value.
// SetParam refuses a record of another type code (enumeration and flag-set rows also take code 3,
// the integer form) and every write to a read-only row: ReadOnly(),
// or "[Read Only]" / "[ReadOnly]" in the caption.
//
// Controllers (CGControlable): Controllable() marks a row that a controller may drive
// (IsControllableParam). Such a row offers its setter (GetParamSetter); without a setter it offers
// its member as direct storage (GetParamPtr) when the member holds the value in the record's own
// form (not an ARGB word or an int32_t boolean). Controllers write through the storage, else the
// setter, else SetParam.
//
// Array properties list a row of type 19 here; the array operations stay with the class.
#pragma once

#include "engine/core/edit_params.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace DI20 {

// How a member row stores its value.
enum EParamStorage : uint8_t {
    PS_NONE = 0,
    PS_BOOL,        // bool
    PS_INT32,       // int32_t
    PS_UINT32,      // uint32_t
    PS_FLOAT,       // float
    PS_COLOR,       // CGColor
    PS_VEC2,        // CGVec2
    PS_VEC3,        // CGVec3
    PS_MATRIX,      // CGMatrix
    PS_RECT,        // CGRect
    PS_INT_RECT,    // CGIntRect
    PS_STRING,      // CGString
    PS_OBJECT,      // CEditParams*, one reference held
    PS_FLOAT_RANGE, // CGFloatRange
    PS_COLOR_LINE,  // CGColorLine
};

namespace param_rows_detail {

// The member type of each storage kind, in the order of EParamStorage (PS_NONE has none).
template <class... T>
struct TStorageTypes {};
using TParamStorageTypes =
    TStorageTypes<void, bool, int32_t, uint32_t, float, CGColor, CGVec2, CGVec3, CGMatrix, CGRect, CGIntRect,
                  CGString, CEditParams*, CGFloatRange, CGColorLine>;

template <class T, class... Types>
constexpr EParamStorage StorageKindOf(TStorageTypes<Types...>) {
    constexpr bool kSame[] = {std::is_same_v<T, Types>...};
    for (size_t kind = PS_NONE + 1; kind < sizeof...(Types); ++kind) {
        if (kSame[kind]) return static_cast<EParamStorage>(kind);
    }
    return PS_NONE;
}

} // namespace param_rows_detail

// The storage kind of a member type (pass a null pointer to it); PS_NONE, which fits no row, for
// a type that cannot be a member row.
template <class T>
constexpr EParamStorage ParamStorageOf(const T*) {
    return param_rows_detail::StorageKindOf<T>(param_rows_detail::TParamStorageTypes{});
}

// The storage that holds a type's value in the record's own form; PS_NONE for a type without one.
constexpr EParamStorage ParamNaturalStorage(int32_t type) {
    switch (type) {
        case EPT_INT:
        case EPT_ENUM:
        case EPT_FLAGS:
            return PS_INT32;
        case EPT_FLOAT:
            return PS_FLOAT;
        case EPT_BOOL:
            return PS_BOOL;
        case EPT_COLOR:
            return PS_COLOR;
        case EPT_VEC2:
            return PS_VEC2;
        case EPT_VEC3:
            return PS_VEC3;
        case EPT_MATRIX:
            return PS_MATRIX;
        case EPT_RECT:
            return PS_RECT;
        case EPT_INT_RECT:
            return PS_INT_RECT;
        case EPT_STRING:
        case EPT_FILE_NAME:
        case EPT_HELP_TEXT:
            return PS_STRING;
        case EPT_OBJECT:
        case EPT_EMBEDDED_OBJECT:
            return PS_OBJECT;
        case EPT_FLOAT_RANGE:
            return PS_FLOAT_RANGE;
        case EPT_COLOR_LINE:
            return PS_COLOR_LINE;
        default:
            return PS_NONE;
    }
}

// True when storage holds a type's value in the record's own form (an integer also as uint32_t).
constexpr bool IsParamNaturalStorage(int32_t type, int32_t storage) {
    const EParamStorage natural = ParamNaturalStorage(type);
    if (natural == PS_NONE) return false;
    return storage == natural || (natural == PS_INT32 && storage == PS_UINT32);
}

// True when a member stored as `storage` can back a row of type code `type`: the natural storage,
// an int32_t boolean or a uint32_t holding ARGB.
constexpr bool ParamStorageFits(int32_t type, int32_t storage) {
    return IsParamNaturalStorage(type, storage) || (type == EPT_BOOL && storage == PS_INT32) ||
           (type == EPT_COLOR && storage == PS_UINT32);
}

// Reached only when a row's member does not fit its type code; in a constinit table this stops
// the build. At run time it logs the row's name.
void ParamRowMemberMismatch(const char16_t* name);

namespace param_rows_detail {

template <class T>
struct TMemberOf;
template <class C, class T>
struct TMemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

// The address of member M inside the object self (a C, seen as its CEditParams part).
template <auto M>
void* MemberAddress(CEditParams* self) {
    using Info = TMemberOf<decltype(M)>;
    return &(static_cast<typename Info::Class*>(self)->*M);
}

} // namespace param_rows_detail

// Row flags.
enum : uint8_t {
    PRF_READ_ONLY = 0x1,    // SetParam refuses every write
    PRF_CONTROLLABLE = 0x2, // a controller may drive the property
};

// One property row. Start a row with ParamSection, ParamSectionEnd or ParamRow and add to it with
// the chained calls below; every call answers a changed copy, so a table is a list of constants.
struct CGParamRow {
    const char16_t* szName = nullptr;       // "m_nCashSize", or a section title
    int32_t nType = EPT_NONE;               // EPT_*
    const char16_t* szCaption = nullptr;    // null: the name is shown
    const char16_t* szEditorType = nullptr; // editor-kind tag of a string property
    int32_t nObjectClassID = 0;             // class of the object an object property holds
    uint8_t nFlags = 0;                     // PRF_*
    uint8_t nStorage = PS_NONE;             // how the member stores the value
    int32_t nItemCount = 0;                 // enumeration items or flags
    const char16_t* const* ppItemNames = nullptr;
    const int32_t* pEnumValues = nullptr;  // enumeration rows
    const uint32_t* pFlagValues = nullptr; // flag-set rows
    const void* pFilter = nullptr;         // file-name rows: the double-NUL filter list
    int32_t nFilterBytes = 0;
    void* (*pfnMember)(CEditParams* self) = nullptr;
    CGParamGetFunc pfnGet = nullptr;
    CGParamSetFunc pfnSet = nullptr;

private:
    // A copy with one field set to value (converted to the field's type). Declared before the
    // chained calls so every compiler sees it when they are used in constant tables.
    template <class T, class V>
    constexpr CGParamRow With(T CGParamRow::*field, V value) const {
        CGParamRow r = *this;
        r.*field = static_cast<T>(value);
        return r;
    }

public:
    constexpr CGParamRow ReadOnly() const { return With(&CGParamRow::nFlags, nFlags | PRF_READ_ONLY); }
    constexpr CGParamRow Controllable() const { return With(&CGParamRow::nFlags, nFlags | PRF_CONTROLLABLE); }
    constexpr CGParamRow Editor(const char16_t* tag) const { return With(&CGParamRow::szEditorType, tag); }
    constexpr CGParamRow ObjectClass(int32_t classId) const {
        return With(&CGParamRow::nObjectClassID, classId);
    }
    // The items of an enumeration (item values of type 3).
    template <size_t N>
    constexpr CGParamRow Enum(const char16_t* const (&names)[N], const int32_t (&values)[N]) const {
        return With(&CGParamRow::nItemCount, N)
            .With(&CGParamRow::ppItemNames, names)
            .With(&CGParamRow::pEnumValues, values);
    }
    // The flags of a flag set.
    template <size_t N>
    constexpr CGParamRow Flags(const char16_t* const (&names)[N], const uint32_t (&values)[N]) const {
        return With(&CGParamRow::nItemCount, N)
            .With(&CGParamRow::ppItemNames, names)
            .With(&CGParamRow::pFlagValues, values);
    }
    // The file-dialog filter of a file-name row: a literal of description/pattern pairs, each
    // ended by a NUL, closed by an empty string, e.g.
    // u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0" (116 bytes with its end).
    template <size_t N>
    constexpr CGParamRow Filter(const char16_t (&units)[N]) const {
        return With(&CGParamRow::pFilter, units).With(&CGParamRow::nFilterBytes, N * sizeof(char16_t));
    }
    constexpr CGParamRow Get(CGParamGetFunc getter) const { return With(&CGParamRow::pfnGet, getter); }
    constexpr CGParamRow Set(CGParamSetFunc setter) const { return With(&CGParamRow::pfnSet, setter); }
    // The member that holds the value: Member<&CGCoin::m_nValue>().
    template <auto M>
    constexpr CGParamRow Member() const {
        using Info = param_rows_detail::TMemberOf<decltype(M)>;
        CGParamRow r = *this;
        r.pfnMember = &param_rows_detail::MemberAddress<M>;
        r.nStorage = ParamStorageOf(static_cast<const typename Info::Type*>(nullptr));
        if (!ParamStorageFits(r.nType, r.nStorage)) ParamRowMemberMismatch(r.szName);
        return r;
    }
};

// A property row: its name, type code (EPT_*) and caption (null: the name is shown).
constexpr CGParamRow ParamRow(const char16_t* name, int32_t type, const char16_t* caption = nullptr) {
    CGParamRow r;
    r.szName = name;
    r.nType = type;
    r.szCaption = caption;
    return r;
}
// A section title row ("Common properties").
constexpr CGParamRow ParamSection(const char16_t* title) {
    return ParamRow(title, EPT_SECTION_BEGIN);
}
// The closing row of a section: the title with two underscores in front ("__Common properties").
constexpr CGParamRow ParamSectionEnd(const char16_t* closingTitle) {
    return ParamRow(closingTitle, EPT_SECTION_END);
}

// A class's rows and its base class's table.
struct CGParamTable {
    const CGParamRow* pRows = nullptr;
    int32_t nCount = 0;
    const CGParamTable* pBase = nullptr;
};

template <size_t N>
constexpr CGParamTable ParamTable(const CGParamRow (&rows)[N], const CGParamTable* base) {
    return CGParamTable{rows, static_cast<int32_t>(N), base};
}

// ---- The row operations (used by CEditParams and CGControlable; callable by hand-written
// overrides that mix table rows with rows of their own) ----

// Rows of the table and all its bases.
int32_t CountParamRows(const CGParamTable* table);
// Row index of the listing (the base's rows first); null out of range.
const CGParamRow* GetParamRowAt(const CGParamTable* table, int32_t index);
// The row named name, the table's own rows first; null for an unknown or null name.
const CGParamRow* FindParamRow(const CGParamTable* table, const char16_t* name);
// Exact comparison by 16-bit units; false when either side is null.
bool ParamNamesEqual(const char16_t* a, const char16_t* b);
// ReadOnly(), or "[Read Only]" / "[ReadOnly]" in the caption.
bool IsParamRowReadOnly(const CGParamRow& row);
// GetParam of one row of self: the payload and the type code; false when the row cannot be read.
bool ReadParamRow(CEditParams* self, const CGParamRow& row, CEditParamValue& value);
// SetParam of one row of self; false for another type code, a read-only row or a row that cannot
// be written.
bool WriteParamRow(CEditParams* self, const CGParamRow& row, const CEditParamValue& value);
// The member storage a controllable row offers controllers, or null.
void* GetParamRowStorage(CEditParams* self, const CGParamRow& row);
// Copies the value's payload of type `type` into storage that holds it in the record's own form
// (as GetParamRowStorage hands it out). False for a type without such storage.
bool StoreParamValue(void* storage, int32_t type, const CEditParamValue& value);
// Calls setter on self with the value's payload of type `type`.
bool CallParamSetter(CGParamSetFunc setter, CEditParams* self, int32_t type, const CEditParamValue& value);

} // namespace DI20
