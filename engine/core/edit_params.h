// The editor property protocol: DI20::CEditParams, through which an object lists its named
// properties, tells their types and captions, reads and writes them through one tagged value record
// (CEditParamValue) and edits its array properties. It serves the editor, property-change events,
// controllers and cloning; it is not the file format.
//
// Names are NUL-terminated UTF-16 property names compared by exact 16-bit units. Every operation
// answers a neutral value (null, 0, -1 or false) for an unknown name, a wrong type code, an index
// out of range or a null argument.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/color_line.h"
#include "engine/core/ref_counter.h"
#include "engine/core/vertex_ct1.h"

#include <cstdint>

namespace DI20 {

// Type codes of properties and value records.
enum EEditParamType : int32_t {
    EPT_NONE = 0,          // a new record
    EPT_SECTION_BEGIN = 1, // a title row
    EPT_SECTION_END = 2,   // the title with two underscores in front
    EPT_INT = 3,
    EPT_FLOAT = 4,
    EPT_COLOR = 5,
    EPT_VEC2 = 6,
    EPT_VEC3 = 7,
    EPT_MATRIX = 8,
    EPT_RECT = 9,
    EPT_STRING = 10,
    EPT_OBJECT = 11,
    EPT_ENUM = 12,  // travels as an integer
    EPT_FLAGS = 13, // travels as an integer
    EPT_BOOL = 14,
    EPT_FILE_NAME = 15, // text and filter
    EPT_COMMAND = 16,   // writing runs the command
    EPT_INT_RECT = 17,
    EPT_STRING_LIST = 18,
    EPT_ARRAY = 19, // edited through the array operations
    EPT_FACE = 21,
    EPT_EMBEDDED_OBJECT = 22,
    EPT_FLOAT_RANGE = 23,
    EPT_COLOR_LINE = 24,
    EPT_HELP_TEXT = 25, // read-only text
};

// Interface ids of CEditParams::QueryInterface.
enum EEditParamsInterface : int32_t {
    EPI_OBJECT = 0,          // any engine object
    EPI_MOVIE = 1,           // movie chunk, layer or viewport
    EPI_VECTOR_FUNCTION = 2, // vector curve
    EPI_SCALAR_FUNCTION = 3, // scalar curve
};

// A float range {minimum, maximum} (type 23).
struct CGFloatRange {
    float fMin = 0.0f;
    float fMax = 0.0f;
};

// Four int32 values; the owning property decides their meaning (left, top, right, bottom or
// x, y, width, height).
struct CGIntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CEditParams;

// The tagged value record: a type code and one payload field per kind. Construction zeroes every
// field (the matrix too: all zeros, not the identity) and leaves the colour line empty; the record
// owns its two strings and its colour line and holds one reference on its object; the string list
// is borrowed from the object that filled it.
// Records are made by the caller, filled, passed by reference and destroyed; never copied.
// Setters store the type code; other kinds are written field by field (the payload, then m_nType).
class CEditParamValue {
public:
    CEditParamValue() = default;
    ~CEditParamValue();
    CEditParamValue(const CEditParamValue&) = delete;
    CEditParamValue& operator=(const CEditParamValue&) = delete;

    // Type 11: releases the object held before, holds obj (null allowed) with a reference.
    void SetObject(CEditParams* obj);
    // The held object with a new reference for the caller, or null.
    CEditParams* GetObject() const;
    // Type 10: the text (null gives an empty text).
    void SetString(const char16_t* text);
    // Type 25: read-only help text.
    void SetHelpText(const char16_t* text);
    // Type 15: the name, and filterBytes (rounded down to whole units) of a double-NUL filter list.
    void SetFileName(const char16_t* name, const void* filter, int32_t filterBytes);
    // Type 5.
    void SetColor(const CGColor& c);
    CGColor GetColor() const { return m_colValue; }
    // Type 9: left, top, right, bottom, z.
    void SetRect(const CGRect& r);
    CGRect GetRect() const { return m_rcValue; }
    // Type 17.
    void SetIntRect(const CGIntRect& r);
    CGIntRect GetIntRect() const { return m_rcIntValue; }

    int32_t m_nType = EPT_NONE;
    bool m_blValue = false;                 // type 14
    int32_t m_nValue = 0;                   // types 3, 12, 13
    float m_fValue = 0.0f;                  // type 4
    CGColorLine m_colorLine;                // type 24
    CGColor m_colValue;                     // type 5
    CGFloatRange m_rangeValue;              // type 23
    CGVec2 m_v2Value;                       // type 6
    CGVec3 m_v3Value;                       // type 7
    CGMatrix m_mValue;                      // type 8
    CGRect m_rcValue;                       // type 9
    CGString m_strValue;                    // types 10, 15 (the name), 25
    CGString m_strFilter;                   // type 15: raw UTF-16 units of a double-NUL list
    CGIntRect m_rcIntValue;                 // type 17
    CVertexCT1 m_vtxFace[3];                // type 21
    CGStringArray* m_pStringList = nullptr; // type 18, not owned

private:
    TRefPtr<CEditParams> m_pObject; // types 11, 22
};

struct CGParamTable;

// How a setter or getter function of a property sees the value: a pointer to the payload field of
// the property's type in a value record (float for type 4, int32_t for 3/12/13, bool for 14,
// CGColor for 5, CGString for 10/15/25, CGColorLine for 24, CGFloatRange for 23, CEditParams* for
// 11/22 (borrowed: no reference changes hands), CGStringArray* for 18, CVertexCT1[3] for 21; null
// for the types without a payload: 1, 2, 16, 19).
// A setter applies the value to self and answers whether it was taken; controllers call it with
// the target's GetObjectPtr() and a pointer to their value.
using CGParamSetFunc = bool (*)(CEditParams* self, const void* value);
// A getter writes the property into the payload field out points at.
using CGParamGetFunc = void (*)(CEditParams* self, void* out);

// The protocol. Operations marked "required" have no default; the others answer the neutral value
// shown. Derived classes pass names they do not know to their base class.
//
// Operations 5-19 are answered from the class's row table (GetParamTable, see param_rows.h): a
// class declares its rows once and inherits every answer. A class without a table lists no rows:
// count 0, no names, type 0, the caption is the name, get and set refused. A class may still
// answer any of these operations by hand and pass the other names on to its base class.
class CEditParams : public CRefCounter {
public:
    // (required) The editor class id.
    virtual int32_t GetClassID() = 0;
    // (required) The object itself: the first argument a property setter receives.
    virtual CEditParams* GetObjectPtr() = 0;
    // One-line summary of an array element for editor lists, or null.
    virtual const char16_t* GetDisplayText() { return nullptr; }
    // A new copy, or null.
    virtual CEditParams* Clone() { return nullptr; }
    // Number of property rows, section rows included: the base class's rows, then the class's own.
    virtual int32_t GetParamCount();
    // Name of row index, null past the end.
    virtual const char16_t* GetParamName(int32_t index);
    // Class id of the object an object property holds; 0 = none.
    virtual int32_t GetParamObjectClassID(const char16_t* name);
    // Editor-kind tag of a string property ("CGString_ObjectName", ...) or null.
    virtual const char16_t* GetParamEditorType(const char16_t* name);
    // Type code of the property (1 for a section title, 2 for its closing row); 0 for an unknown
    // name.
    virtual int32_t GetParamType(const char16_t* name);
    // Caption shown for the property; the name itself when unknown.
    virtual const char16_t* GetParamCaption(const char16_t* name);
    // Sets the property from the record; false for an unknown name, another type code or a
    // read-only row ("[Read Only]" or "[ReadOnly]" in its caption).
    virtual bool SetParam(const char16_t* name, const CEditParamValue& value);
    // Writes the payload and the type code; false for an unknown name.
    virtual bool GetParam(const char16_t* name, CEditParamValue& value);
    virtual int32_t GetParamEnumCount(const char16_t* name);
    // Type code of the item values (3 = int).
    virtual int32_t GetParamEnumValueType(const char16_t* name);
    virtual const char16_t* const* GetParamEnumNames(const char16_t* name);
    virtual const int32_t* GetParamEnumValues(const char16_t* name);
    virtual int32_t GetParamFlagCount(const char16_t* name);
    virtual const char16_t* const* GetParamFlagNames(const char16_t* name);
    virtual const uint32_t* GetParamFlagValues(const char16_t* name);
    // The classes an object property may hold.
    virtual int32_t GetObjectKindCount(const char16_t* name);
    virtual int32_t GetObjectKindID(const char16_t* name, int32_t index);
    virtual const char16_t* GetObjectKindName(const char16_t* name, int32_t index);
    // Replaces the held object by a new one of that class.
    virtual bool CreateObjectOfKind(const char16_t* name, int32_t classId);
    // The object with a new reference when it supports the interface id (EPI_*), else null.
    virtual CEditParams* QueryInterface(int32_t interfaceId);
    // Type code of the elements; 0 when the name is no array.
    virtual int32_t GetArrayElementType(const char16_t* name);
    virtual int32_t GetArraySize(const char16_t* name);
    virtual bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value);
    virtual bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value);
    // Index of the new element, -1 when not supported.
    virtual int32_t AddArrayElementValue(const char16_t* name, const CEditParamValue& value);
    // Index of a new default element (sorted arrays answer 0 or 1), -1 for an unknown array;
    // callers test for 0 or more.
    virtual int32_t AddArrayElement(const char16_t* name);
    virtual bool InsertArrayElement(const char16_t* name, int32_t index);
    virtual bool RemoveArrayElement(const char16_t* name, int32_t index);
    virtual bool ClearArray(const char16_t* name);
    virtual bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j);
    // Rebuilds derived state after the properties changed.
    virtual void OnParamsChanged();
    // The element classes of a polymorphic array.
    virtual int32_t GetArrayKindCount(const char16_t* name);
    virtual int32_t GetArrayKindID(const char16_t* name, int32_t index);
    virtual const char16_t* GetArrayKindName(const char16_t* name, int32_t index);
    // Adds an element of that class: by default AddArrayElement(name) (the class id ignored).
    // Answers the new index, -1 on failure; callers test for 0 or more.
    virtual int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId);

    // The class's row table (its own rows, chained to its base class's table), or null for a class
    // that lists its rows by hand or has none. See param_rows.h.
    virtual const CGParamTable* GetParamTable() { return nullptr; }

protected:
    ~CEditParams() override;
};

// The array operations a class with array properties overrides, declared in one line of its class
// body; the class defines each of them.
#define DI20_EDIT_PARAM_ARRAY_OVERRIDES                                                                      \
    int32_t GetArrayElementType(const char16_t* name) override;                                              \
    int32_t GetArraySize(const char16_t* name) override;                                                     \
    bool SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) override;        \
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;              \
    int32_t AddArrayElement(const char16_t* name) override;                                                  \
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;                                   \
    bool ClearArray(const char16_t* name) override;                                                          \
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override

// The same operations without SetArrayElement, for a list whose elements the editor adds, removes,
// reorders and reads but edits in place (through the element's own parameters), declared in one
// line of its class body; the class defines each of them.
#define DI20_EDIT_PARAM_LIST_OVERRIDES                                                                       \
    int32_t GetArrayElementType(const char16_t* name) override;                                              \
    int32_t GetArraySize(const char16_t* name) override;                                                     \
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;              \
    int32_t AddArrayElement(const char16_t* name) override;                                                  \
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;                                   \
    bool ClearArray(const char16_t* name) override;                                                          \
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override

// The operations a class overrides for a list of objects of several classes (events, effects)
// that the editor reads, empties and reorders and fills one element of a chosen class at a time,
// declared in one line of its class body; the class defines each of them.
#define DI20_EDIT_PARAM_KIND_LIST_OVERRIDES                                                                  \
    int32_t GetArrayElementType(const char16_t* name) override;                                              \
    int32_t GetArraySize(const char16_t* name) override;                                                     \
    bool GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) override;              \
    bool RemoveArrayElement(const char16_t* name, int32_t index) override;                                   \
    bool ClearArray(const char16_t* name) override;                                                          \
    bool SwapArrayElements(const char16_t* name, int32_t i, int32_t j) override;                             \
    int32_t GetArrayKindCount(const char16_t* name) override;                                                \
    int32_t GetArrayKindID(const char16_t* name, int32_t index) override;                                    \
    const char16_t* GetArrayKindName(const char16_t* name, int32_t index) override;                          \
    int32_t AddArrayElementOfKind(const char16_t* name, int32_t classId) override

} // namespace DI20
