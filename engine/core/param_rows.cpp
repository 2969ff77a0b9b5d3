#include "engine/core/param_rows.h"

#include "engine/core/core_log.h"
#include "engine/core/name_index.h"

#include <cstring>

namespace DI20 {

namespace {

// Deeper chains than this are taken for a table that points back at itself.
constexpr int32_t kMaxTableDepth = 64;

bool IsObjectType(int32_t type) {
    return type == EPT_OBJECT || type == EPT_EMBEDDED_OBJECT;
}

// Types whose rows carry no value.
bool HasNoPayload(int32_t type) {
    return type == EPT_SECTION_BEGIN || type == EPT_SECTION_END || type == EPT_COMMAND || type == EPT_ARRAY;
}

// The payload field of a record for a type code (objects excepted); null for none.
void* PayloadField(CEditParamValue& v, int32_t type) {
    switch (type) {
        case EPT_INT:
        case EPT_ENUM:
        case EPT_FLAGS:
            return &v.m_nValue;
        case EPT_FLOAT:
            return &v.m_fValue;
        case EPT_COLOR:
            return &v.m_colValue;
        case EPT_VEC2:
            return &v.m_v2Value;
        case EPT_VEC3:
            return &v.m_v3Value;
        case EPT_MATRIX:
            return &v.m_mValue;
        case EPT_RECT:
            return &v.m_rcValue;
        case EPT_STRING:
        case EPT_FILE_NAME:
        case EPT_HELP_TEXT:
            return &v.m_strValue;
        case EPT_BOOL:
            return &v.m_blValue;
        case EPT_INT_RECT:
            return &v.m_rcIntValue;
        case EPT_STRING_LIST:
            return &v.m_pStringList;
        case EPT_FACE:
            return v.m_vtxFace;
        case EPT_FLOAT_RANGE:
            return &v.m_rangeValue;
        case EPT_COLOR_LINE:
            return &v.m_colorLine;
        default:
            return nullptr;
    }
}

// The storage that holds a type's value in the record's own form.
EParamStorage NaturalStorage(int32_t type) {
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

bool IsNaturalStorage(int32_t type, int32_t storage) {
    const EParamStorage natural = NaturalStorage(type);
    if (natural == PS_NONE) return false;
    return storage == natural || (natural == PS_INT32 && storage == PS_UINT32);
}

// The byte size of storage kinds that copy as plain bytes in both directions; 0 for the others.
size_t PlainStorageSize(int32_t storage) {
    switch (storage) {
        case PS_FLOAT:
            return sizeof(float);
        case PS_COLOR:
            return sizeof(CGColor);
        case PS_VEC2:
            return sizeof(CGVec2);
        case PS_VEC3:
            return sizeof(CGVec3);
        case PS_MATRIX:
            return sizeof(CGMatrix);
        case PS_RECT:
            return sizeof(CGRect);
        case PS_INT_RECT:
            return sizeof(CGIntRect);
        case PS_FLOAT_RANGE:
            return sizeof(CGFloatRange);
        default:
            return 0;
    }
}

template <class T>
void CopyValue(void* dst, const void* src) {
    std::memcpy(dst, src, sizeof(T));
}

// Member (stored as `storage`) -> payload field of type `type`. For objects the payload is a
// CEditParams* slot that receives the borrowed pointer.
void LoadFromStorage(int32_t storage, int32_t type, const void* src, void* payload) {
    if (const size_t n = PlainStorageSize(storage)) {
        std::memcpy(payload, src, n);
        return;
    }
    switch (storage) {
        case PS_BOOL:
            *static_cast<bool*>(payload) = *static_cast<const bool*>(src);
            break;
        case PS_INT32:
            if (type == EPT_BOOL) {
                *static_cast<bool*>(payload) = *static_cast<const int32_t*>(src) != 0;
            } else {
                CopyValue<int32_t>(payload, src);
            }
            break;
        case PS_UINT32:
            if (type == EPT_COLOR) {
                *static_cast<CGColor*>(payload) = ARGBToColor4f(*static_cast<const uint32_t*>(src));
            } else {
                CopyValue<int32_t>(payload, src);
            }
            break;
        case PS_STRING:
            static_cast<CGString*>(payload)->Assign(*static_cast<const CGString*>(src));
            break;
        case PS_OBJECT:
            *static_cast<CEditParams**>(payload) = *static_cast<CEditParams* const*>(src);
            break;
        case PS_COLOR_LINE:
            static_cast<CGColorLine*>(payload)->Assign(*static_cast<const CGColorLine*>(src));
            break;
        default:
            break;
    }
}

// Payload field of type `type` -> member stored as `storage`. An object member holds a reference.
void StoreToStorage(int32_t storage, int32_t type, void* dst, const void* payload) {
    if (const size_t n = PlainStorageSize(storage)) {
        std::memcpy(dst, payload, n);
        return;
    }
    switch (storage) {
        case PS_BOOL:
            *static_cast<bool*>(dst) = *static_cast<const bool*>(payload);
            break;
        case PS_INT32:
            if (type == EPT_BOOL) {
                *static_cast<int32_t*>(dst) = *static_cast<const bool*>(payload) ? 1 : 0;
            } else {
                CopyValue<int32_t>(dst, payload);
            }
            break;
        case PS_UINT32:
            if (type == EPT_COLOR) {
                *static_cast<uint32_t*>(dst) = Color4fToARGB(*static_cast<const CGColor*>(payload));
            } else {
                CopyValue<int32_t>(dst, payload);
            }
            break;
        case PS_STRING:
            static_cast<CGString*>(dst)->Assign(*static_cast<const CGString*>(payload));
            break;
        case PS_OBJECT:
            AssignRef(*static_cast<CEditParams**>(dst), *static_cast<CEditParams* const*>(payload));
            break;
        case PS_COLOR_LINE:
            static_cast<CGColorLine*>(dst)->Assign(*static_cast<const CGColorLine*>(payload));
            break;
        default:
            break;
    }
}

// The payload of a record for reading, objects included: an object is taken with a reference for
// the time of the call and passed as a borrowed CEditParams* slot.
class CPayloadIn {
public:
    CPayloadIn(const CEditParamValue& value, int32_t type) {
        if (IsObjectType(type)) {
            m_pObject = TRefPtr<CEditParams>::Adopt(value.GetObject());
            m_pSlot = m_pObject;
            m_pPayload = &m_pSlot;
        } else {
            m_pPayload = PayloadField(const_cast<CEditParamValue&>(value), type);
        }
    }
    CPayloadIn(const CPayloadIn&) = delete;
    CPayloadIn& operator=(const CPayloadIn&) = delete;

    const void* Get() const { return m_pPayload; }

private:
    TRefPtr<CEditParams> m_pObject;
    // The borrowed slot the payload points at.
    CEditParams* m_pSlot = nullptr;
    const void* m_pPayload = nullptr;
};

// The units of needle inside text.
bool ContainsText(const char16_t* text, const char16_t* needle) {
    if (!text) return false;
    for (; *text; ++text) {
        const char16_t* a = text;
        const char16_t* b = needle;
        while (*a && *b && *a == *b) {
            ++a;
            ++b;
        }
        if (!*b) return true;
    }
    return false;
}

} // namespace

void ParamRowMemberMismatch(const char16_t* name) {
    CoreLogFailure(name, u"the member's type does not fit the row's type code");
}

int32_t CountParamRows(const CGParamTable* table) {
    int32_t count = 0;
    for (int32_t depth = 0; table && depth < kMaxTableDepth; table = table->pBase, ++depth)
        count += table->nCount;
    return count;
}

const CGParamRow* GetParamRowAt(const CGParamTable* table, int32_t index) {
    if (index < 0) return nullptr;
    const CGParamTable* chain[kMaxTableDepth];
    int32_t depth = 0;
    for (; table && depth < kMaxTableDepth; table = table->pBase)
        chain[depth++] = table;
    // The root's rows come first.
    while (depth > 0) {
        const CGParamTable* t = chain[--depth];
        if (index < t->nCount) return &t->pRows[index];
        index -= t->nCount;
    }
    return nullptr;
}

bool ParamNamesEqual(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

const CGParamRow* FindParamRow(const CGParamTable* table, const char16_t* name) {
    if (!name) return nullptr;
    for (int32_t depth = 0; table && depth < kMaxTableDepth; table = table->pBase, ++depth) {
        for (int32_t i = 0; i < table->nCount; ++i) {
            if (ParamNamesEqual(table->pRows[i].szName, name)) return &table->pRows[i];
        }
    }
    return nullptr;
}

bool IsParamRowReadOnly(const CGParamRow& row) {
    return (row.nFlags & PRF_READ_ONLY) != 0 || ContainsText(row.szCaption, u"[Read Only]") ||
           ContainsText(row.szCaption, u"[ReadOnly]");
}

bool ReadParamRow(CEditParams* self, const CGParamRow& row, CEditParamValue& value) {
    const int32_t type = row.nType;
    if (!row.pfnGet && !row.pfnMember) {
        if (!HasNoPayload(type)) return false;
        value.m_nType = type;
        return true;
    }
    if (IsObjectType(type)) {
        CEditParams* object = nullptr;
        if (row.pfnGet) {
            row.pfnGet(self, &object);
        } else {
            LoadFromStorage(row.nStorage, type, row.pfnMember(self), &object);
        }
        value.SetObject(object);
        value.m_nType = type;
        return true;
    }
    void* payload = PayloadField(value, type);
    if (!payload && !HasNoPayload(type)) return false;
    if (row.pfnGet) {
        row.pfnGet(self, payload);
    } else if (payload) {
        LoadFromStorage(row.nStorage, type, row.pfnMember(self), payload);
    }
    if (type == EPT_FILE_NAME) {
        if (row.pFilter) {
            value.m_strFilter.AssignBytes(row.pFilter, row.nFilterBytes);
        } else {
            value.m_strFilter.Empty();
        }
    }
    value.m_nType = type;
    return true;
}

bool WriteParamRow(CEditParams* self, const CGParamRow& row, const CEditParamValue& value) {
    // Enumerations and flag sets also take their value as a plain integer (code 3).
    const bool integerForm = value.m_nType == EPT_INT && (row.nType == EPT_ENUM || row.nType == EPT_FLAGS);
    if ((value.m_nType != row.nType && !integerForm) || IsParamRowReadOnly(row)) return false;
    // Names and IDs are string rows: indexes over them are built again.
    if (row.nType == EPT_STRING) NoteNameChange();
    if (row.pfnSet) return CallParamSetter(row.pfnSet, self, row.nType, value);
    if (!row.pfnMember) return false;
    const CPayloadIn payload(value, row.nType);
    if (!payload.Get()) return false;
    StoreToStorage(row.nStorage, row.nType, row.pfnMember(self), payload.Get());
    return true;
}

void* GetParamRowStorage(CEditParams* self, const CGParamRow& row) {
    // A row with a setter keeps writes going through it.
    if (!(row.nFlags & PRF_CONTROLLABLE) || IsParamRowReadOnly(row) || !row.pfnMember || row.pfnSet)
        return nullptr;
    return IsNaturalStorage(row.nType, row.nStorage) ? row.pfnMember(self) : nullptr;
}

bool StoreParamValue(void* storage, int32_t type, const CEditParamValue& value) {
    const EParamStorage natural = NaturalStorage(type);
    if (!storage || natural == PS_NONE) return false;
    const CPayloadIn payload(value, type);
    StoreToStorage(natural, type, storage, payload.Get());
    return true;
}

bool CallParamSetter(CGParamSetFunc setter, CEditParams* self, int32_t type, const CEditParamValue& value) {
    if (!setter || !self) return false;
    const CPayloadIn payload(value, type);
    return setter(self, payload.Get());
}

} // namespace DI20
