/*
 * Implements the tagged value record's setters and the protocol's default answers. The row
 * operations look the row up again on every call, by index or by name, in the table GetParamTable
 * answers, so an override of GetParamTable changes all of them at once. Values are read and
 * written through ReadParamRow and WriteParamRow. The remaining defaults refuse with their neutral
 * value, and AddArrayElementOfKind falls back to AddArrayElement.
 */
#include "engine/core/edit_params.h"

#include "engine/core/param_rows.h"

namespace DI20 {

// ---- CEditParamValue ----

CEditParamValue::~CEditParamValue() = default;

// The type code is stored before the reference swap, so the record reads as an object even when
// obj is null.
void CEditParamValue::SetObject(CEditParams* obj) {
    m_nType = EPT_OBJECT;
    m_pObject.Reset(obj);
}

// NewRef hands the caller its own reference, which the caller must release; the record keeps its
// own.
CEditParams* CEditParamValue::GetObject() const {
    return m_pObject.NewRef();
}

void CEditParamValue::SetString(const char16_t* text) {
    m_nType = EPT_STRING;
    m_strValue.Assign(text);
}

void CEditParamValue::SetHelpText(const char16_t* text) {
    m_nType = EPT_HELP_TEXT;
    m_strValue.Assign(text);
}

// The filter is kept only for a non-null pointer and a non-negative byte count; a negative count
// or a null pointer empties it rather than keeping an earlier filter.
void CEditParamValue::SetFileName(const char16_t* name, const void* filter, int32_t filterBytes) {
    m_nType = EPT_FILE_NAME;
    m_strValue.Assign(name);
    if (filter && filterBytes >= 0) {
        m_strFilter.AssignBytes(filter, filterBytes);
    } else {
        m_strFilter.Empty();
    }
}

void CEditParamValue::SetColor(const CGColor& c) {
    m_nType = EPT_COLOR;
    m_colValue = c;
}

void CEditParamValue::SetRect(const CGRect& r) {
    m_nType = EPT_RECT;
    m_rcValue = r;
}

void CEditParamValue::SetIntRect(const CGIntRect& r) {
    m_nType = EPT_INT_RECT;
    m_rcIntValue = r;
}

// ---- CEditParams defaults ----

CEditParams::~CEditParams() = default;

// The row operations answer from the class's row table.

int32_t CEditParams::GetParamCount() {
    return CountParamRows(GetParamTable());
}

// An index past the end (or a class without a table) gives no row, hence null.
const char16_t* CEditParams::GetParamName(int32_t index) {
    const CGParamRow* row = GetParamRowAt(GetParamTable(), index);
    return row ? row->szName : nullptr;
}

int32_t CEditParams::GetParamObjectClassID(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? row->nObjectClassID : 0;
}

const char16_t* CEditParams::GetParamEditorType(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? row->szEditorType : nullptr;
}

int32_t CEditParams::GetParamType(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? row->nType : EPT_NONE;
}

// Falls back to the name both for an unknown name and for a row that has no caption, so the editor
// always gets text to show.
const char16_t* CEditParams::GetParamCaption(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->szCaption ? row->szCaption : name;
}

// WriteParamRow runs only when the row exists; the row writer decides type and read-only refusals.
bool CEditParams::SetParam(const char16_t* name, const CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && WriteParamRow(this, *row, value);
}

// The record's type code and payload are written only by ReadParamRow; for an unknown name the
// record is left untouched.
bool CEditParams::GetParam(const char16_t* name, CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && ReadParamRow(this, *row, value);
}

// Enum and flag rows share nItemCount and ppItemNames; which list applies is told by whether
// pEnumValues or pFlagValues is set. A row with flag values answers 0 here.
int32_t CEditParams::GetParamEnumCount(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->pEnumValues ? row->nItemCount : 0;
}

int32_t CEditParams::GetParamEnumValueType(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->pEnumValues ? EPT_INT : EPT_NONE;
}

const char16_t* const* CEditParams::GetParamEnumNames(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->pEnumValues ? row->ppItemNames : nullptr;
}

// Answers the pointer as stored, which is null for any row without enum values.
const int32_t* CEditParams::GetParamEnumValues(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? row->pEnumValues : nullptr;
}

int32_t CEditParams::GetParamFlagCount(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->pFlagValues ? row->nItemCount : 0;
}

const char16_t* const* CEditParams::GetParamFlagNames(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && row->pFlagValues ? row->ppItemNames : nullptr;
}

const uint32_t* CEditParams::GetParamFlagValues(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? row->pFlagValues : nullptr;
}

// These defaults suit a class with no object-kind, interface or array properties; each override
// should pass names it does not know on to its base class.
int32_t CEditParams::GetObjectKindCount(const char16_t*) {
    return 0;
}
int32_t CEditParams::GetObjectKindID(const char16_t*, int32_t) {
    return 0;
}
const char16_t* CEditParams::GetObjectKindName(const char16_t*, int32_t) {
    return nullptr;
}
bool CEditParams::CreateObjectOfKind(const char16_t*, int32_t) {
    return false;
}
CEditParams* CEditParams::QueryInterface(int32_t) {
    return nullptr;
}
int32_t CEditParams::GetArrayElementType(const char16_t*) {
    return 0;
}
int32_t CEditParams::GetArraySize(const char16_t*) {
    return 0;
}
bool CEditParams::SetArrayElement(const char16_t*, int32_t, const CEditParamValue&) {
    return false;
}
bool CEditParams::GetArrayElement(const char16_t*, int32_t, CEditParamValue&) {
    return false;
}
int32_t CEditParams::AddArrayElementValue(const char16_t*, const CEditParamValue&) {
    return -1;
}
int32_t CEditParams::AddArrayElement(const char16_t*) {
    return -1;
}
bool CEditParams::InsertArrayElement(const char16_t*, int32_t) {
    return false;
}
bool CEditParams::RemoveArrayElement(const char16_t*, int32_t) {
    return false;
}
bool CEditParams::ClearArray(const char16_t*) {
    return false;
}
bool CEditParams::SwapArrayElements(const char16_t*, int32_t, int32_t) {
    return false;
}
void CEditParams::OnParamsChanged() {}
int32_t CEditParams::GetArrayKindCount(const char16_t*) {
    return 0;
}
int32_t CEditParams::GetArrayKindID(const char16_t*, int32_t) {
    return 0;
}
const char16_t* CEditParams::GetArrayKindName(const char16_t*, int32_t) {
    return nullptr;
}

// A class that overrides only AddArrayElement thus also answers kind-based adds, the class id
// being dropped.
int32_t CEditParams::AddArrayElementOfKind(const char16_t* name, int32_t) {
    return AddArrayElement(name);
}

} // namespace DI20
