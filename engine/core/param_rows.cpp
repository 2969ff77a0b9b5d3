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
    if (type == EPT_STRING_LIST) return &v.m_pStringList;
    if (type == EPT_FACE) return v.m_vtxFace;
    switch (ParamNaturalStorage(type)) {
        case PS_INT32:
            return &v.m_nValue;
        case PS_FLOAT:
            return &v.m_fValue;
        case PS_COLOR:
            return &v.m_colValue;
        case PS_VEC2:
            return &v.m_v2Value;
        case PS_VEC3:
            return &v.m_v3Value;
        case PS_MATRIX:
            return &v.m_mValue;
        case PS_RECT:
            return &v.m_rcValue;
        case PS_STRING:
            return &v.m_strValue;
        case PS_BOOL:
            return &v.m_blValue;
        case PS_INT_RECT:
            return &v.m_rcIntValue;
        case PS_FLOAT_RANGE:
            return &v.m_rangeValue;
        case PS_COLOR_LINE:
            return &v.m_colorLine;
        default:
            return nullptr;
    }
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

// Copies a value that the member and the payload hold in the same form (plain bytes, a bool, an
// integer, a string, a colour line). False for the forms each direction converts itself: an
// int32_t boolean, an ARGB word and an object.
bool CopySameForm(int32_t storage, int32_t type, void* dst, const void* src) {
    if (const size_t n = PlainStorageSize(storage)) {
        std::memcpy(dst, src, n);
        return true;
    }
    switch (storage) {
        case PS_BOOL:
            *static_cast<bool*>(dst) = *static_cast<const bool*>(src);
            return true;
        case PS_INT32:
            if (type == EPT_BOOL) return false;
            std::memcpy(dst, src, sizeof(int32_t));
            return true;
        case PS_UINT32:
            if (type == EPT_COLOR) return false;
            std::memcpy(dst, src, sizeof(int32_t));
            return true;
        case PS_STRING:
            static_cast<CGString*>(dst)->Assign(*static_cast<const CGString*>(src));
            return true;
        case PS_COLOR_LINE:
            static_cast<CGColorLine*>(dst)->Assign(*static_cast<const CGColorLine*>(src));
            return true;
        default:
            return false;
    }
}

// Member (stored as `storage`) -> payload field of type `type`. For objects the payload is a
// CEditParams* slot that receives the borrowed pointer.
void LoadFromStorage(int32_t storage, int32_t type, const void* src, void* payload) {
    if (CopySameForm(storage, type, payload, src)) return;
    switch (storage) {
        case PS_INT32: // a boolean
            *static_cast<bool*>(payload) = *static_cast<const int32_t*>(src) != 0;
            break;
        case PS_UINT32: // a colour
            *static_cast<CGColor*>(payload) = ARGBToColor4f(*static_cast<const uint32_t*>(src));
            break;
        case PS_OBJECT:
            *static_cast<CEditParams**>(payload) = *static_cast<CEditParams* const*>(src);
            break;
        default:
            break;
    }
}

// Payload field of type `type` -> member stored as `storage`. An object member holds a reference.
void StoreToStorage(int32_t storage, int32_t type, void* dst, const void* payload) {
    if (CopySameForm(storage, type, dst, payload)) return;
    switch (storage) {
        case PS_INT32: // a boolean
            *static_cast<int32_t*>(dst) = *static_cast<const bool*>(payload) ? 1 : 0;
            break;
        case PS_UINT32: // a colour
            *static_cast<uint32_t*>(dst) = Color4fToARGB(*static_cast<const CGColor*>(payload));
            break;
        case PS_OBJECT:
            AssignRef(*static_cast<CEditParams**>(dst), *static_cast<CEditParams* const*>(payload));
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
    return IsParamNaturalStorage(row.nType, row.nStorage) ? row.pfnMember(self) : nullptr;
}

bool StoreParamValue(void* storage, int32_t type, const CEditParamValue& value) {
    const EParamStorage natural = ParamNaturalStorage(type);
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
