// The 39 common properties of level objects.
#include "engine/events/event_array.h"
#include "engine/objects/level_object.h"

namespace DI20 {

namespace {

// The name and value arrays in each pair are matched by index, so a new entry needs a name and a
// value at the same position. The ParamRow builders take these pairs through Enum() and Flags().
constexpr const char16_t* kViewModeNames[] = {u"Frame", u"MouseCursor", u"Inventory"};
constexpr int32_t kViewModeValues[] = {0, 1, 2};
constexpr const char16_t* kCategoryNames[] = {
    u"Default",          u"Text Items",           u"Inventory Items",
    u"Silhouette Items", u"No Arrangeable Items", u"Initial Place Items",
    u"Character Items"};
constexpr int32_t kCategoryValues[] = {0, 1, 2, 3, 4, 5, 6};
// The first visibility name carries 0x7fffffff and the others count down from 3 to 1. The numbers
// are stored as given, and SetParam does not check them against this list.
constexpr const char16_t* kVisibilityNames[] = {u"All", u"Hard Adv Norm", u"Adv Norm", u"Norm Only"};
constexpr int32_t kVisibilityValues[] = {0x7fffffff, 3, 2, 1};

// This is an unchecked downcast. It is valid only because every callback in the level object table
// is invoked with a CGLevelObject or a subclass as self.
CGLevelObject* Self(CEditParams* self) {
    return static_cast<CGLevelObject*>(self);
}

// All name matching in this file goes through ParamNamesEqual, so its comparison rules decide
// which spellings are recognised.
bool NameIs(const char16_t* name, const char16_t* what) {
    return ParamNamesEqual(name, what);
}

} // namespace

// The event array a switch or object row names, or null for other names.
TRefPtr<CGEventArray>* CGLevelObject::EventListSlot(const char16_t* name, bool* isSwitch) {
    // Each entry pairs the boolean switch row name and the object row name with the member that
    // both rows expose.
    struct SEntry {
        const char16_t* switchName;
        const char16_t* objectName;
        TRefPtr<CGEventArray> CGLevelObject::*member;
    };
    static constexpr SEntry kEntries[] = {
        {u"bool_m_pArrOnClickEvents", u"m_pArrOnClickEvents", &CGLevelObject::m_pArrOnClickEvents},
        {u"bool_m_pArrOnSetToCursorEvents", u"m_pArrOnSetToCursorEvents",
         &CGLevelObject::m_pArrOnSetToCursorEvents},
        {u"bool_m_pArrOnDropFromCursorEvents", u"m_pArrOnDropFromCursorEvents",
         &CGLevelObject::m_pArrOnDropFromCursorEvents},
    };
    // The search is linear over three entries, and the first entry whose switch or object name
    // matches wins.
    for (const SEntry& e : kEntries) {
        if (NameIs(name, e.switchName) || NameIs(name, e.objectName)) {
            // isSwitch is optional. It becomes true only when the switch name matched, so a match
            // on the object name reports false.
            if (isSwitch) *isSwitch = NameIs(name, e.switchName);
            // The address of the member inside this object is returned, so SetParam can create or
            // reset the reference in place.
            return &(this->*e.member);
        }
    }
    return nullptr;
}

namespace {

// The switch reads true whenever an array exists, even an empty one. It does not test whether the
// array has entries.
template <TRefPtr<CGEventArray> CGLevelObject::*M>
void GetSwitch(CEditParams* self, void* out) {
    *static_cast<bool*>(out) = static_cast<bool>(Self(self)->*M);
}

// The row receives the raw pointer held by the slot, or null when no array exists.
template <TRefPtr<CGEventArray> CGLevelObject::*M>
void GetArrayObject(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (Self(self)->*M).Get();
}

} // namespace

// Every instance shares the one static table.
const CGParamTable* CGLevelObject::GetParamTable() {
    return &s_paramTable;
}

// The rows sit between the section begin and end markers. Rows given only a Get callback, such as
// the class, real Z and event rows, have no direct setter in the table. Writes to the event rows
// are handled in SetParam.
constinit const CGParamRow CGLevelObject::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"Object class").Get([](CEditParams* self, void* out) {
        // The numeric class id is shown as its type name. With no Set callback, the class cannot
        // be changed through this row.
        static_cast<CGString*>(out)->Assign(GetObjectTypeName(Self(self)->m_nCLSID));
    }),
    ParamRow(u"m_nOBJID", EPT_STRING, u"Object ID")
        .Get([](CEditParams* self, void* out) { static_cast<CGString*>(out)->Assign(Self(self)->GetID()); })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The ID row always reports success and passes on whatever text it receives.
            Self(self)->SetID(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Logic flags")
        .Member<&CGLevelObject::m_nFlags>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"m_nAvailableFlags", EPT_FLAGS, u"Available flags")
        .Member<&CGLevelObject::m_nAvailableFlags>()
        .Flags(kLevObjFlagNames, kLevObjFlagValues),
    ParamRow(u"m_strMouseCur", EPT_STRING, u"Mouse cursor").Member<&CGLevelObject::m_strMouseCur>(),
    ParamRow(u"m_strMouseCurDisable", EPT_STRING, u"Disable Mouse cursor")
        .Member<&CGLevelObject::m_strMouseCurDisable>(),
    ParamRow(u"m_real_Z", EPT_FLOAT, u"(read only) Real Z").Get([](CEditParams* self, void* out) {
        *static_cast<float*>(out) = Self(self)->GetRealZ();
    }),
    ParamRow(u"m_fFadeAlphaSpeedIn", EPT_FLOAT, u"Alpha speed FadeIn")
        .Member<&CGLevelObject::m_fFadeAlphaSpeedIn>(),
    ParamRow(u"m_fFadeAlphaSpeedOut", EPT_FLOAT, u"Alpha speed FadeOut")
        .Member<&CGLevelObject::m_fFadeAlphaSpeedOut>(),
    ParamRow(u"m_fFadeScaleSpeedIn", EPT_FLOAT, u"Scale speed FadeIn")
        .Member<&CGLevelObject::m_fFadeScaleSpeedIn>(),
    ParamRow(u"m_fFadeScaleSpeedOut", EPT_FLOAT, u"Scale speed FadeOut")
        .Member<&CGLevelObject::m_fFadeScaleSpeedOut>(),
    ParamRow(u"m_nViewMode", EPT_ENUM, u"View mode")
        .Member<&CGLevelObject::m_nViewMode>()
        .Enum(kViewModeNames, kViewModeValues)
        .Get([](CEditParams* self, void* out) { *static_cast<int32_t*>(out) = Self(self)->GetViewMode(); }),
    ParamRow(u"m_fVibroTime", EPT_FLOAT, u"Vibro Time").Member<&CGLevelObject::m_fVibroTime>(),
    ParamRow(u"m_fMinAlphaValue", EPT_FLOAT, u"MinAlphaValue").Member<&CGLevelObject::m_fMinAlphaValue>(),
    ParamRow(u"m_fMaxAlphaValue", EPT_FLOAT, u"MaxAlphaValue").Member<&CGLevelObject::m_fMaxAlphaValue>(),
    ParamRow(u"m_nInventoryCategory", EPT_ENUM, u"Inventory Category")
        .Member<&CGLevelObject::m_nInventoryCategory>()
        .Enum(kCategoryNames, kCategoryValues),
    ParamRow(u"m_blHintPosEnable", EPT_BOOL, u"Hint Position Enable")
        .Member<&CGLevelObject::m_blHintPosEnable>(),
    ParamRow(u"m_vHintPos", EPT_VEC3, u"Hint Position").Member<&CGLevelObject::m_vHintPos>(),
    ParamRow(u"m_strOnIncorrectDropMsg", EPT_STRING, u"Incorrect Drop LocID")
        .Member<&CGLevelObject::m_strOnIncorrectDropMsg>(),
    ParamRow(u"m_strEnableModalDialog", EPT_STRING, u"Enable Modal Dialog Name")
        .Member<&CGLevelObject::m_strEnableModalDialog>()
        .Editor(u"CGString_TemplateObjectName"),
    ParamRow(u"m_strDisableModalDialog", EPT_STRING, u"Disable Modal Dialog Name")
        .Member<&CGLevelObject::m_strDisableModalDialog>()
        .Editor(u"CGString_TemplateObjectName"),
    ParamRow(u"m_strEnableModalDlgOnCloseVarName", EPT_STRING, u"OnClose Enable Modal Dialog Var")
        .Member<&CGLevelObject::m_strEnableModalDlgOnCloseVarName>()
        .Editor(u"CGString_ObjectName"),
    ParamRow(u"m_strDisableModalDlgOnCloseVarName", EPT_STRING, u"OnClose Disable Modal Dialog Var")
        .Member<&CGLevelObject::m_strDisableModalDlgOnCloseVarName>()
        .Editor(u"CGString_ObjectName"),
    ParamRow(u"m_strEnableSound", EPT_STRING, u"OnClick Enable Sound")
        .Member<&CGLevelObject::m_strEnableSound>(),
    ParamRow(u"m_strDisableSound", EPT_STRING, u"OnClick Disable Sound")
        .Member<&CGLevelObject::m_strDisableSound>(),
    ParamRow(u"m_strOnSetToCursorSndID", EPT_STRING, u"OnSetToCursor Sound")
        .Member<&CGLevelObject::m_strOnSetToCursorSndID>(),
    ParamRow(u"m_nUserExecFlags", EPT_INT, u"UserExec Flags").Member<&CGLevelObject::m_nUserExecFlags>(),
    ParamRow(u"m_strInitialPosFramePath", EPT_STRING, u"Initial Pos Frame")
        .Member<&CGLevelObject::m_strInitialPosFramePath>(),
    ParamRow(u"m_vInitialPos", EPT_VEC3, u"Initial Pos").Member<&CGLevelObject::m_vInitialPos>(),
    ParamRow(u"m_vDragPosDelta", EPT_VEC3, u"OnCursor Drag Delta").Member<&CGLevelObject::m_vDragPosDelta>(),
    ParamRow(u"bool_m_pArrOnClickEvents", EPT_BOOL, u"Enable OnClickEvents")
        .Get(&GetSwitch<&CGLevelObject::m_pArrOnClickEvents>),
    ParamRow(u"m_pArrOnClickEvents", EPT_OBJECT, u"OnClickEvents")
        .Get(&GetArrayObject<&CGLevelObject::m_pArrOnClickEvents>),
    ParamRow(u"bool_m_pArrOnSetToCursorEvents", EPT_BOOL, u"Enable OnSetToCursorEvents")
        .Get(&GetSwitch<&CGLevelObject::m_pArrOnSetToCursorEvents>),
    ParamRow(u"m_pArrOnSetToCursorEvents", EPT_OBJECT, u"OnSetToCursorEvents")
        .Get(&GetArrayObject<&CGLevelObject::m_pArrOnSetToCursorEvents>),
    ParamRow(u"bool_m_pArrOnDropFromCursorEvents", EPT_BOOL, u"Enable OnDropFromCursorEvents")
        .Get(&GetSwitch<&CGLevelObject::m_pArrOnDropFromCursorEvents>),
    ParamRow(u"m_pArrOnDropFromCursorEvents", EPT_OBJECT, u"OnDropFromCursorEvents")
        .Get(&GetArrayObject<&CGLevelObject::m_pArrOnDropFromCursorEvents>),
    ParamRow(u"m_nVisibilityMode", EPT_ENUM, u"Visibility Mode")
        .Member<&CGLevelObject::m_nVisibilityMode>()
        .Enum(kVisibilityNames, kVisibilityValues),
    ParamSectionEnd(u"__Common properties"),
};
// The parent table is null, so this table is the root of the chain that the number object's table
// extends.
constinit const CGParamTable CGLevelObject::s_paramTable = ParamTable(s_paramRows, nullptr);

// Names that need side effects are handled here before falling back to the generic table setter.
// Event array rows are also intercepted here, and section rows are rejected.
bool CGLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (!name) return false;
    const int32_t type = value.m_nType;
    if (NameIs(name, u"m_nFlags")) {
        // EPT_FLAGS is accepted as well as EPT_INT, so a value typed by the flags row and a plain
        // integer are both taken.
        if (type != EPT_INT && type != EPT_FLAGS) return false;
        // Bits outside the available mask are dropped without notice.
        const uint32_t v = static_cast<uint32_t>(value.m_nValue);
        const uint32_t old = m_nFlags;
        m_nFlags = v & m_nAvailableFlags;
        // OnFlagsChanged receives the bits newly turned on and the bits newly turned off, both
        // limited to the mask. Example: available 0b0110, old 0b0010, v 0b1100 stores 0b0100 and
        // passes 0b0100 and 0b0010.
        OnFlagsChanged(~old & m_nAvailableFlags & v, ~v & m_nAvailableFlags & old);
        return true;
    }
    if (NameIs(name, u"m_nAvailableFlags")) {
        if (type != EPT_INT && type != EPT_FLAGS) return false;
        const uint32_t v = static_cast<uint32_t>(value.m_nValue);
        // Old flags are trimmed to the new mask before the mask is stored, and no OnFlagsChanged
        // call follows. Example: flags 0b0110 with new mask 0b0011 become 0b0010.
        m_nFlags &= v;
        m_nAvailableFlags = v;
        return true;
    }
    if (NameIs(name, u"m_nViewMode")) {
        // Only EPT_INT is accepted here. That matches GetParam, which reports these enumerations
        // as EPT_INT, so a value read back can be written again.
        if (type != EPT_INT) return false;
        SetViewMode(value.m_nValue);
        return true;
    }
    if (NameIs(name, u"m_nInventoryCategory")) {
        if (type != EPT_INT) return false;
        SetInventoryCategory(value.m_nValue);
        return true;
    }
    if (NameIs(name, u"m_nVisibilityMode")) {
        if (type != EPT_INT) return false;
        // The visibility value is stored as given, with no setter call and no range check.
        m_nVisibilityMode = value.m_nValue;
        return true;
    }
    bool isSwitch = false;
    if (TRefPtr<CGEventArray>* slot = EventListSlot(name, &isSwitch)) {
        // The switches create or drop the array and still answer false; the array rows are read only.
        if (isSwitch && type == EPT_BOOL) {
            // Enabling a switch that already has an array keeps it unchanged. Disabling clears the
            // entries before dropping the reference.
            if (value.m_blValue && !*slot) {
                *slot = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
            } else if (!value.m_blValue && *slot) {
                (*slot)->Clear();
                slot->Reset();
            }
        }
        // Returning here means the base setter never sees the event array names.
        return false;
    }
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    // A name that matches a section marker is refused so it is not treated as a property. A name
    // with no row still goes to the base.
    if (row && (row->nType == EPT_SECTION_BEGIN || row->nType == EPT_SECTION_END)) return false;
    return CEditParams::SetParam(name, value);
}

// Unknown names and section markers are refused before the base getter runs, so they never produce
// a value.
bool CGLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    if (!row || row->nType == EPT_SECTION_BEGIN || row->nType == EPT_SECTION_END) return false;
    if (!CEditParams::GetParam(name, value)) return false;
    // Flag sets and enumerations travel as plain integers.
    if (NameIs(name, u"m_nFlags") || NameIs(name, u"m_nAvailableFlags") || NameIs(name, u"m_nViewMode") ||
        NameIs(name, u"m_nInventoryCategory") || NameIs(name, u"m_nVisibilityMode")) {
        // The base fills in the row's type. Overriding it afterwards keeps the types reported here
        // in step with what SetParam accepts.
        value.m_nType = EPT_INT;
    }
    return true;
}

} // namespace DI20
