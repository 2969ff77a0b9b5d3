// The level-object base: flags, fades, the scale pulse, events, cursor, world placement, copying and
// clean-up. Records are in level_object_records.cpp, the factory in object_factory.cpp and the
// properties in level_object_params.cpp.
#include "engine/objects/level_object.h"

#include "engine/core/cg_array.h"
#include "engine/core/name_index.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_appear.h"
#include "engine/events/events_objects.h"
#include "engine/objects/appear_effect_level_object.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// The sign of (a - b) x scale in double; a product below 1 in magnitude or NaN is equal.
int32_t CompareDepths(float a, float b, double scale) {
    // The difference is taken in double, not float. With scale 100000, a Z difference of 0.000005
    // gives 0.5 and counts as equal, and 0.5 against 0.25 gives 25000 and so 1.
    const double product = (static_cast<double>(a) - static_cast<double>(b)) * scale;
    if (std::isnan(product) || std::fabs(product) < 1.0) return 0;
    return product > 0.0 ? 1 : -1;
}

} // namespace

// This table and kLevObjFlagValues both have kLevObjFlagCount entries, so an index valid in one is
// valid in the other.
const char16_t* const kLevObjFlagNames[kLevObjFlagCount] = {
    u"Enable",
    u"ScaleFadeIn",
    u"ScaleFadeOut",
    u"AlphaFadeIn",
    u"AlphaFadeOut",
    u"Visible",
    u"MultiAction",
    u"AutoLogic",
    u"UILogicClick",
    u"UILogicDrag",
    u"Click",
    u"DragAndDrop",
    u"DragPair",
    u"WantUI",
    u"CatchUI",
    u"WantTU",
    u"ChangeMouseCursor",
    u"AdvModeIgnoreChangeMC",
    u"ConvertDropToClick",
    u"WantDropObjects",
    u"OnClick_ShowModalDialog",
    u"OnDrop_DontShowModalDialog",
    u"Glint",
    u"GlintOff onClick",
    u"GlintOff OnDrag",
    u"Hint Inside LO",
    u"Mouse Attach",
    u"Draw Over GUI",
};

const uint32_t kLevObjFlagValues[kLevObjFlagCount] = {
    0x4,      0x1000000, 0x2000000, 0x8000000,  0x10000000, 0x2,        0x100,     0x1,      0x40,    0x80,
    0x20,     0x8,       0x10,      0x40000000, 0x200,      0x20000000, 0x4000000, 0x100000, 0x80000, 0x400,
    0x400000, 0x200000,  0x40000,   0x10000,    0x20000,    0x8000,     0x800,     0x1000,
};

// ---- Comparators and look-ups ----

int32_t CompareObjectsByZ(CGLevelObject* a, CGLevelObject* b) {
    // A null object on either side compares equal to anything.
    if (!a || !b) return 0;
    // Z is scaled by 100000 and real Z by 10000, so Z differences under 0.00001 are ties, as are
    // real-Z differences under 0.0001.
    return CompareDepths(a->GetZ(), b->GetZ(), 100000.0);
}

int32_t CompareObjectsByRealZ(CGLevelObject* a, CGLevelObject* b) {
    if (!a || !b) return 0;
    return CompareDepths(a->GetRealZ(), b->GetRealZ(), 10000.0);
}

int32_t CompareObjectsByRealZReverse(CGLevelObject* a, CGLevelObject* b) {
    // Swapping the arguments reverses the sign, so a sort with this comparator goes from high real
    // Z to low.
    return CompareObjectsByRealZ(b, a);
}

bool LevelObjectIDEquals(CGLevelObject* object, const char16_t* name) {
    // A null object, a null or empty name, or an empty ID never matches, so two empty names are
    // not equal.
    if (!object || !name || !*name) return false;
    const char16_t* id = object->GetID();
    if (!id || !*id) return false;
    // The comparison is exact and case-sensitive. For ID "door" and name "door1", the loop stops
    // at the ID's end, and 0 against '1' gives false.
    while (*id && *id == *name) {
        ++id;
        ++name;
    }
    return *id == *name;
}

// ---- Construction and clean-up ----

CGLevelObject::CGLevelObject() = default;

CGLevelObject::~CGLevelObject() {
    // CleanUpBase is called directly; a virtual call from a destructor would not reach derived
    // overrides anyway.
    CleanUpBase();
}

void CGLevelObject::CleanUp() {
    CleanUpBase();
}

void CGLevelObject::CleanUpBase() {
    // Each event array is emptied before the pointer is dropped, so any other holder of the same
    // array also sees it empty.
    if (m_pArrOnClickEvents) m_pArrOnClickEvents->Clear();
    if (m_pArrOnSetToCursorEvents) m_pArrOnSetToCursorEvents->Clear();
    if (m_pArrOnDropFromCursorEvents) m_pArrOnDropFromCursorEvents->Clear();
    m_pArrOnClickEvents.Reset();
    m_pArrOnSetToCursorEvents.Reset();
    m_pArrOnDropFromCursorEvents.Reset();
    // Dropping the parent, frame and attached object gives back the references this object held on
    // them.
    m_pParent.Reset();
    m_pFrame.Reset();
    m_pAttachedObject.Reset();
    m_strInitialPosFramePath.Empty();
    m_vDragPosDelta = CGVec3{};
    m_vInitialPos = CGVec3{-10000.0f, -10000.0f, 0.0f};
    m_nInventoryCategory = EGLevObjInventoryCategory_Default;
    m_fMinAlphaValue = 0.0f;
    m_fMaxAlphaValue = 1.0f;
    m_fVibroTime = 0.0f;
    m_vHintPos = CGVec3{};
    m_blHintPosEnable = false;
    m_nFlags = 0;
    // After clean-up no flag is set, and only Visible, Enable and the two alpha fades may be set
    // later.
    m_nAvailableFlags =
        EGLevObjFlags_Visible | EGLevObjFlags_Enable | EGLevObjFlags_AlphaFadeIn | EGLevObjFlags_AlphaFadeOut;
}

// ---- Flags ----

uint32_t CGLevelObject::ChangeFlags(uint32_t set, uint32_t clear) {
    // Both masks are cut to the available bits first, and a bit in both set and clear ends
    // cleared. With only Visible and Enable available, ChangeFlags(Visible | Click, 0) sets
    // Visible and drops Click.
    const uint32_t setAvail = set & m_nAvailableFlags;
    const uint32_t clearAvail = clear & m_nAvailableFlags;
    const uint32_t old = m_nFlags;
    m_nFlags = (old | setAvail) & ~clearAvail;
    // Only bits that actually flip are reported, so setting Visible when it is already set gives
    // newlySet 0 and starts no fade.
    OnFlagsChanged(setAvail & ~old, clearAvail & old);
    return m_nFlags;
}

void CGLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) {
    if (newlySet & EGLevObjFlags_Visible) {
        // When fade-in is available the alpha starts at the minimum and rises; otherwise it jumps
        // straight to the maximum.
        if (m_nAvailableFlags & EGLevObjFlags_AlphaFadeIn) {
            m_nFlags |= EGLevObjFlags_AlphaFadeIn;
            m_fFadeAlpha = m_fMinAlphaValue;
        } else {
            m_fFadeAlpha = m_fMaxAlphaValue;
        }
        // Showing cancels any fade-out still running.
        m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_AlphaFadeOut);
        if (m_nAvailableFlags & EGLevObjFlags_ScaleFadeIn) {
            m_fPulseScale = 1.0f;
            m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_ScaleFadeOut);
            m_nFlags |= EGLevObjFlags_ScaleFadeIn;
            // Six counts make three pulses in OnTimeUpdate: even counts grow the scale to 1.2 and
            // odd counts shrink it to 1.0, each end taking one count, down to 0.
            m_nPulseCount = 6;
        }
    }
    if (newlyCleared & EGLevObjFlags_Visible) {
        // Hiding starts from full alpha; the fade-out flag is set only when that fade is
        // available.
        m_fFadeAlpha = m_fMaxAlphaValue;
        if (m_nAvailableFlags & EGLevObjFlags_AlphaFadeOut) m_nFlags |= EGLevObjFlags_AlphaFadeOut;
        m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_AlphaFadeIn);
        if (m_nAvailableFlags & EGLevObjFlags_ScaleFadeOut) {
            m_fPulseScale = 1.0f;
            m_nFlags &= ~static_cast<uint32_t>(EGLevObjFlags_ScaleFadeIn);
            m_nFlags |= EGLevObjFlags_ScaleFadeOut;
            m_nPulseCount = 6;
        }
    }
    // An extra pass with a tick id of its own: it applies Mouse Attach and the attached object's
    // update without advancing anything.
    if ((newlySet | newlyCleared) & EGLevObjFlags_Visible) {
        // The subtraction is done unsigned, so a last tick id near the int32 minimum wraps instead
        // of overflowing. The new id is stored, so the next real tick is still not skipped.
        OnTimeUpdate(static_cast<int32_t>(static_cast<uint32_t>(m_nLastTickID) - 2u), 0.0f);
    }
}

bool CGLevelObject::IsDrawable() {
    // An object with none of the drawable-mask bits set, or one drawn by its handler, is not
    // drawable whatever the game mode.
    if (!(m_nFlags & EGLevObjFlags_DrawableMask)) return false;
    if (m_nFlags & EGLevObjFlags_DrawnByHandler) return false;
    return IsVisibleInGameMode();
}

bool CGLevelObject::IsVisibleInGameMode() {
    // No frame or no level counts as visible; otherwise the object shows only while
    // m_nVisibilityMode is at least the level's game mode.
    if (!m_pFrame) return true;
    TRefPtr<IGLevel> level = TRefPtr<IGLevel>::Adopt(m_pFrame->GetLevel());
    if (!level) return true;
    return m_nVisibilityMode >= level->GetGameMode();
}

// ---- Links ----

bool CGLevelObject::SetParent(CGLevelObject* parent) {
    m_pParent.Reset(parent);
    // Null clears the link and gives false.
    return parent != nullptr;
}

bool CGLevelObject::SetFrame(IGLevelFrame* frame) {
    m_pFrame.Reset(frame);
    return frame != nullptr;
}

IGLogicVM* CGLevelObject::GetLogicVM() {
    return m_pFrame ? m_pFrame->GetLogicVM() : nullptr;
}

IGLVCAPI* CGLevelObject::GetParent() {
    // The parent object comes first; an object with no parent object answers with its frame.
    // NewRef adds a reference, which callers such as GetWorldPos take over with Adopt.
    IGLVCAPI* parent =
        m_pParent ? static_cast<IGLVCAPI*>(m_pParent.Get()) : static_cast<IGLVCAPI*>(m_pFrame.Get());
    return NewRef(parent);
}

void CGLevelObject::AttachObject(CGLevelObject* object) {
    // Any object already attached is dropped first, so null just detaches. The new object gets
    // this frame and this object as parent, so its world position goes through this one.
    DetachObject();
    if (!object) return;
    object->SetFrame(m_pFrame.Get());
    object->SetParent(this);
    m_pAttachedObject.Reset(object);
}

void CGLevelObject::SetOnClickEvents(CGEventArray* events) {
    m_pArrOnClickEvents.Reset(events);
}

void CGLevelObject::SetOnSetToCursorEvents(CGEventArray* events) {
    m_pArrOnSetToCursorEvents.Reset(events);
}

void CGLevelObject::SetOnDropFromCursorEvents(CGEventArray* events) {
    m_pArrOnDropFromCursorEvents.Reset(events);
}

void CGLevelObject::DetachObject() {
    m_pAttachedObject.Reset();
}

void CGLevelObject::SetInventoryCategory(int32_t category) {
    m_nInventoryCategory = category;
    // Only the initial-place and character-item categories record where the object is now. Any
    // other category keeps the previously recorded frame path and position.
    if (category != EGLevObjInventoryCategory_InitialPlaceItems &&
        category != EGLevObjInventoryCategory_CharacterItems)
        return;
    m_strInitialPosFramePath.Empty();
    // The frame path is joined with backslashes and stays empty without a frame.
    if (m_pFrame) m_pFrame->GetFullPath(m_strInitialPosFramePath, u'\\');
    GetPos(m_vInitialPos);
}

void CGLevelObject::MoveToInitialPos() {
    // If no position was ever recorded, this is the clean-up default of -10000, -10000, 0.
    SetPos(m_vInitialPos.x, m_vInitialPos.y, m_vInitialPos.z);
}

void CGLevelObject::BuildModalDialogStrID(CGString& out) {
    // An enabled object with ID "door" gives "door_e", a disabled one "door_d".
    out.Assign(GetID());
    out.Append(IsEnabled() ? u"_e" : u"_d");
}

const char16_t* CGLevelObject::GetModalDlgOnCloseVarName() {
    const CGString& name =
        IsEnabled() ? m_strEnableModalDlgOnCloseVarName : m_strDisableModalDlgOnCloseVarName;
    // An empty name gives null, so callers can tell "none" apart from a name.
    return name.GetLength() > 0 ? name.GetText() : nullptr;
}

const char16_t* CGLevelObject::GetModalDialogID() {
    const CGString& name = IsEnabled() ? m_strEnableModalDialog : m_strDisableModalDialog;
    return name.GetLength() > 0 ? name.GetText() : nullptr;
}

const char16_t* CGLevelObject::GetClickSoundID() {
    const CGString& name = IsEnabled() ? m_strEnableSound : m_strDisableSound;
    return name.GetLength() > 0 ? name.GetText() : nullptr;
}

// ---- Scene-node defaults ----

CGLevelObject* CGLevelObject::GetChild(int32_t) {
    return nullptr;
}
bool CGLevelObject::AddChild(CGLevelObject*) {
    return false;
}
bool CGLevelObject::InsertChild(int32_t, CGLevelObject*) {
    return false;
}
bool CGLevelObject::RemoveChildAt(int32_t) {
    return false;
}
bool CGLevelObject::RemoveChild(CGLevelObject*) {
    return false;
}
bool CGLevelObject::SwapChildren(int32_t, int32_t) {
    return false;
}
int32_t CGLevelObject::IndexOfChild(CGLevelObject*) {
    return -1;
}
IGLevelFrame* CGLevelObject::FindFrame(const char16_t*) {
    return nullptr;
}

// The base object has no children, so a path finds it only when the path equals its own ID; the
// result carries a new reference.
CGLevelObject* CGLevelObject::FindObjectByPath(const char16_t* path) {
    if (!LevelObjectIDEquals(this, path)) return nullptr;
    return NewRef(this);
}

CGLevelObject* CGLevelObject::FindChildWithFlagsExcept(const char16_t*, uint32_t, uint32_t) {
    return nullptr;
}
CGLevelObject* CGLevelObject::FindChildWithFlags(const char16_t* name, uint32_t required) {
    return FindChildWithFlagsExcept(name, required, 0);
}
CGLevelObject* CGLevelObject::FindChild(const char16_t* name) {
    return FindChildWithFlagsExcept(name, 0, 0);
}
CGLevelObject* CGLevelObject::PickChildAt(float, float, uint32_t) {
    return nullptr;
}
int32_t CGLevelObject::CollectChildrenAt(TRefArray<CGLevelObject>&, float, float, uint32_t,
                                         const CGLevelObject*) {
    return 0;
}
int32_t CGLevelObject::CollectChildren(TRefArray<CGLevelObject>&, uint32_t) {
    return 0;
}
bool CGLevelObject::GetFullPath(CGString&, char16_t) {
    return false;
}

void CGLevelObject::GetWorldPos(CGVec3& out) {
    // The base's world position is its parent's (origin without a parent); the object's own
    // position is not added here.
    out = CGVec3{};
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (parent) parent->GetWorldPos(out);
}

void CGLevelObject::GetWorldTransform(CGMatrix& out) {
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    // Without a parent, out is left as the caller passed it.
    if (parent) parent->GetWorldTransform(out);
}

void CGLevelObject::ComposeWorldTransform(const CGMatrix& local, CGMatrix& out) {
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) {
        out = local;
        return;
    }
    // The parent's matrix starts as identity in case the parent leaves it untouched; local is
    // multiplied with the parent's matrix into out.
    CGMatrix parentMatrix = kIdentityMatrix;
    parent->GetWorldTransform(parentMatrix);
    local.MultiplyTo(out, parentMatrix);
}

CGVec3 CGLevelObject::PlaceWithDragDelta(float x, float y, float z) const {
    CGVec3 pos{x, y, z};
    // The drag delta is added only in mouse-cursor view mode: a delta of (5, -3, 0) moves a place
    // at (100, 100, 0) to (105, 97, 0).
    if (m_nViewMode == EGLevObjViewMode_MouseCursor) {
        pos.x += m_vDragPosDelta.x;
        pos.y += m_vDragPosDelta.y;
        pos.z += m_vDragPosDelta.z;
    }
    return pos;
}

void CGLevelObject::WorldPosOf(const CGVec3& local, CGVec3& out) {
    // The base's GetWorldPos is named explicitly: a derived GetWorldPos that calls WorldPosOf, as
    // the font-text object does, would otherwise call itself forever.
    CGLevelObject::GetWorldPos(out);
    out.x += local.x;
    out.y += local.y;
    out.z += local.z;
}

float CGLevelObject::GetAlpha() {
    // Factor 1, fade 0.5 and a parent alpha of 0.5 give 0.25; an object drawn by its handler
    // ignores its parent's alpha.
    float alpha = m_fAlphaFactor * m_fFadeAlpha;
    if (!(m_nFlags & EGLevObjFlags_DrawnByHandler)) {
        TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
        if (parent) alpha *= parent->GetAlpha();
    }
    return alpha;
}

bool CGLevelObject::GetOutputVarNames(CGStringArray& names) {
    // The name is "OnSetObjToCursor_" plus the ID; the result is true whenever the array holds any
    // name, including ones added before this call.
    CGString* name = new CGString;
    name->Assign(u"OnSetObjToCursor_");
    name->Append(GetID());
    if (!names.AddPointer(name)) delete name;
    return names.GetCount() > 0;
}

// ---- Input and placement defaults ----

bool CGLevelObject::OnMouseLeave(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseOver(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseLBtnDown(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseRBtnDown(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseRBtnUp(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseMoveUnderGUI(float, float, uint32_t) {
    return false;
}
bool CGLevelObject::OnMouseLBtnDownUnderGUI(float, float, uint32_t) {
    return false;
}
int32_t CGLevelObject::OnDropObject(CGLevelObject*, float, float, uint32_t) {
    return EGLevObjOnDropRet_None;
}
void CGLevelObject::SetPos(float, float, float) {}
void CGLevelObject::SetLocalPos(float, float, float) {}
void CGLevelObject::SetScale(float, float, float) {}
void CGLevelObject::SetServices(CGERenderer*, CGSndManager*) {}
bool CGLevelObject::Render(CGERenderer*) {
    return false;
}
bool CGLevelObject::HitTest(float, float, float*) {
    return false;
}
bool CGLevelObject::GetBoundingRect(CGRect*, bool) {
    return false;
}

// ---- Device resources, passed on to the children ----

namespace {

// Calls pass(child) for each child of object, held in a list taken first: a child may drop itself
// or others on the way.
template <class Pass>
void PassToChildren(CGLevelObject& object, Pass&& pass) {
    TRefArray<CGLevelObject> children;
    // The count is read once; GetChild's new references are taken over by Adopt, and null children
    // are skipped.
    const int32_t count = object.GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        if (const auto child = TRefPtr<CGLevelObject>::Adopt(object.GetChild(i))) children.AppendRef(child);
    }
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        pass(children.GetAt(i));
}

} // namespace

void CGLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    PassToChildren(*this, [&](CGLevelObject* child) { child->OnRecreateResources(renderer, kind); });
}

void CGLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    PassToChildren(*this, [&](CGLevelObject* child) { child->OnFreeResources(renderer, kind); });
}

void CGLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    PassToChildren(*this, [&](CGLevelObject* child) { child->PrecacheResources(renderer, sound); });
}

bool CGLevelObject::UpdateMouseCursor(float, float, uint32_t) {
    // An enabled object always sets m_strMouseCur, even an empty one; a disabled object sets a
    // cursor only when it has a non-empty disabled cursor.
    if (!(m_nFlags & EGLevObjFlags_ChangeMouseCursor) || !m_pFrame) return false;
    if (IsEnabled()) {
        m_pFrame->SetMouseCursor(m_strMouseCur.GetText());
        return true;
    }
    if (m_strMouseCurDisable.GetLength() == 0) return false;
    m_pFrame->SetMouseCursor(m_strMouseCurDisable.GetText());
    return true;
}

// ---- Update ----

int32_t CGLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A repeated tick id returns 1 and does nothing, so an object reached twice in one tick
    // updates once.
    if (tickId == m_nLastTickID) return 1;
    m_nLastTickID = tickId;

    // The vibration time counts down with dt and may end slightly below zero.
    if (m_fVibroTime > 0.0f) m_fVibroTime -= dt;

    if ((m_nFlags & EGLevObjFlags_MouseAttach) && m_pFrame) {
        TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(m_pFrame->GetRenderer());
        CGVec2 mouse;
        if (renderer && renderer->GetMousePos(&mouse)) {
            CGVec3 pos;
            GetPos(pos);
            // Mouse attach moves x and y to the mouse and keeps the object's own z.
            SetPos(mouse.x, mouse.y, pos.z);
        }
    }

    // Alpha fade-out waits while a scale fade-out runs. Ending it goes through ChangeFlags, so
    // OnFlagsChanged sees the cleared bit.
    if ((m_nFlags & EGLevObjFlags_AlphaFadeOut) && !(m_nFlags & EGLevObjFlags_ScaleFadeOut)) {
        m_fFadeAlpha -= dt * m_fFadeAlphaSpeedOut;
        if (m_fFadeAlpha < m_fMinAlphaValue) {
            m_fFadeAlpha = m_fMinAlphaValue;
            ChangeFlags(0, EGLevObjFlags_AlphaFadeOut);
        }
    }
    if (m_nFlags & EGLevObjFlags_AlphaFadeIn) {
        m_fFadeAlpha += dt * m_fFadeAlphaSpeedIn;
        if (m_fFadeAlpha > m_fMaxAlphaValue) {
            m_fFadeAlpha = m_fMaxAlphaValue;
            ChangeFlags(0, EGLevObjFlags_AlphaFadeIn);
        }
    }

    // The scale pulse on showing waits until the alpha fade-in has finished.
    const bool pulseIn = (m_nFlags & EGLevObjFlags_ScaleFadeIn) && !(m_nFlags & EGLevObjFlags_AlphaFadeIn);
    const bool pulseOut = (m_nFlags & EGLevObjFlags_ScaleFadeOut) != 0;
    if (pulseIn || pulseOut) {
        // An odd count shrinks the scale toward 1.0 at the out speed, and an even count grows it
        // toward 1.2 at the in speed.
        if (m_nPulseCount & 1) {
            m_fPulseScale -= dt * m_fFadeScaleSpeedOut;
            if (m_fPulseScale <= 1.0f) {
                m_fPulseScale = 1.0f;
                --m_nPulseCount;
            }
        } else {
            m_fPulseScale += dt * m_fFadeScaleSpeedIn;
            if (m_fPulseScale >= 1.2f) {
                m_fPulseScale = 1.2f;
                --m_nPulseCount;
            }
        }
        // After a pulse on hiding, the alpha fade-out starts (if that flag is available); both
        // pulse flags end cleared.
        if (m_nPulseCount < 1) {
            m_fPulseScale = 1.0f;
            m_nPulseCount = 0;
            if (pulseOut) ChangeFlags(EGLevObjFlags_AlphaFadeOut, EGLevObjFlags_ScaleFadeOut);
            if (m_nFlags & EGLevObjFlags_ScaleFadeIn) ChangeFlags(0, EGLevObjFlags_ScaleFadeIn);
        }
    }

    if (m_pAttachedObject) {
        // Held for the call: the attached object's update may detach it.
        TRefPtr<CGLevelObject> attached(m_pAttachedObject);
        attached->OnTimeUpdate(tickId, dt);
        // Checking that the slot still holds the same object keeps a replacement attached during
        // the update from being dropped.
        if (!attached->IsAlive() && m_pAttachedObject.Get() == attached.Get()) m_pAttachedObject.Reset();
    }
    return 0;
}

// ---- Events ----

bool CGLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    switch (event->GetEventID()) {
        case EGLEID_LogicEvent:
        case EGLEID_AppearLOEvent: {
            auto* logic = static_cast<CGLogicEvent*>(event);
            // The available bits change first and the set flags are cut to them, so a bit made
            // available by this event can be switched on by the same event.
            m_nAvailableFlags = (m_nAvailableFlags | static_cast<uint32_t>(logic->m_nAvailableOn)) &
                                ~static_cast<uint32_t>(logic->m_nAvailableOff);
            m_nFlags &= m_nAvailableFlags;
            ChangeFlags(static_cast<uint32_t>(logic->m_nOn), static_cast<uint32_t>(logic->m_nOff));
            if (event->GetEventID() == EGLEID_AppearLOEvent) {
                TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
                if (vm) {
                    // The level's appear effect dresses the showing or hiding object.
                    TRefPtr<CGLevelObject> effect = TRefPtr<CGLevelObject>::Adopt(
                        vm->FindSystemObject(EGLevObjCLSID_AppearEffect, 0, u"appear_default"));
                    // The class id is checked before the cast, since the VM's search result may be
                    // any object.
                    if (effect && effect->GetCLSID() == EGLevObjCLSID_AppearEffect) {
                        // Root-frame listeners are notified before the effect runs.
                        if (vm->IsRootFrame(m_pFrame.Get())) vm->NotifyRootFrameListeners();
                        static_cast<CGAppearEffectLevelObject*>(effect.Get())
                            ->RunEvents(this, static_cast<CGAppearLOEvent*>(event)->m_blAppear);
                    }
                }
            }
            event->SetProcessed(true);
            return true;
        }
        case EGLEID_MoveEvent: {
            auto* move = static_cast<CGMoveEvent*>(event);
            // Only OpSet and OpAdd change fields. Adding a position of (10, 0, 0) to (5, 5, 1)
            // gives (15, 5, 1); any other command only reaches the sort below.
            const bool add = move->m_nCmdID == CGMoveEvent::OpAdd;
            if (move->m_nCmdID == CGMoveEvent::OpSet || add) {
                if (move->m_nFieldMask & EGMF_Pos) {
                    CGVec3 v = move->m_vPos;
                    if (add) {
                        CGVec3 cur;
                        GetPos(cur);
                        v = CGVec3{cur.x + v.x, cur.y + v.y, cur.z + v.z};
                    }
                    SetPos(v.x, v.y, v.z);
                }
                if (move->m_nFieldMask & EGMF_Scale) {
                    CGVec3 v = move->m_vScale;
                    if (add) {
                        CGVec3 cur;
                        GetScale(cur);
                        v = CGVec3{cur.x + v.x, cur.y + v.y, cur.z + v.z};
                    }
                    SetScale(v.x, v.y, v.z);
                }
                if (move->m_nFieldMask & EGMF_AngleZ)
                    SetAngleZ(add ? GetAngleZ() + move->m_fAngleZ : move->m_fAngleZ);
                if (move->m_nFieldMask & EGMF_VibroTime) {
                    m_fVibroTime = add ? m_fVibroTime + move->m_fVibroTime : move->m_fVibroTime;
                }
            }
            // The parent re-sorts its children whatever the command was.
            if (move->m_blSortByZ) {
                TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
                if (parent) parent->SortChildren(false);
            }
            event->SetProcessed(true);
            return true;
        }
        case EGLEID_ChangePropertyEvent: {
            auto* change = static_cast<CGChangePropertyEvent*>(event);
            const int32_t cmd = change->m_nCmdID;
            const uint32_t mask = static_cast<uint32_t>(change->m_nFieldMask);
            struct SField {
                uint32_t bit;
                CGString* target;
                const CGString* source;
            };
            const SField fields[] = {
                {EGCPF_MouseCur, &m_strMouseCur, &change->m_strMouseCur},
                {EGCPF_MouseCurDisable, &m_strMouseCurDisable, &change->m_strMouseCurDisable},
                {EGCPF_DisableModalDialog, &m_strDisableModalDialog, &change->m_strDisableModalDialog},
                {EGCPF_EnableModalDialog, &m_strEnableModalDialog, &change->m_strEnableModalDialog},
                {EGCPF_EnableModalDlgOnCloseVar, &m_strEnableModalDlgOnCloseVarName,
                 &change->m_strEnableModalDlgOnCloseVarName},
                {EGCPF_DisableModalDlgOnCloseVar, &m_strDisableModalDlgOnCloseVarName,
                 &change->m_strDisableModalDlgOnCloseVarName},
                {EGCPF_DisableSound, &m_strDisableSound, &change->m_strDisableSound},
                {EGCPF_EnableSound, &m_strEnableSound, &change->m_strEnableSound},
            };
            for (const SField& f : fields) {
                if (!(mask & f.bit)) continue;
                // With OpSetIfEmpty, only strings still empty take the event's value; any other
                // command leaves all strings as they are.
                if (cmd == CGChangePropertyEvent::OpSet ||
                    (cmd == CGChangePropertyEvent::OpSetIfEmpty && f.target->GetLength() == 0)) {
                    f.target->Assign(*f.source);
                }
            }
            // The category is stored directly rather than through SetInventoryCategory, so no
            // initial position is recorded, and it is taken whatever the command.
            if (mask & EGCPF_InventoryCategory) m_nInventoryCategory = change->m_nInventoryCategory;
            event->SetProcessed(true);
            return true;
        }
        default:
            return false;
    }
}

bool CGLevelObject::ExecEvents(CGEventArray* events) {
    // No frame or no VM gives false; a null array gives true with nothing sent.
    if (!m_pFrame) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(m_pFrame->GetLogicVM());
    if (!vm) return false;
    if (!events) return true;
    // Each event is held for its send, so receivers may change the array.
    for (int32_t i = 0; i < events->GetCount(); ++i) {
        TRefPtr<CGEvent> event(events->GetAt(i));
        if (!event) continue;
        // Events addressed to the current object get this object's ID written into them, which
        // changes the event in the array itself.
        if (event->GetEventHandler() == EGEH_CurrentObject) event->SetLOID(GetID());
        vm->SendEvent(event.Get(), m_pFrame.Get());
    }
    return true;
}

// ---- Drawing ----

void CGLevelObject::RenderAttached(CGERenderer* renderer) {
    // Only a translation to the world position is applied, so the attached object is drawn there
    // without this object's rotation or scale; the push and pop restore the world matrix.
    if (!renderer || !m_pAttachedObject) return;
    CGVec3 pos;
    GetWorldPos(pos);
    CGMatrix translation;
    translation.SetTranslation(pos.x, pos.y, pos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(translation);
    m_pAttachedObject->Render(renderer);
    renderer->PopWorldMatrix();
}

// ---- Copying ----

void CGLevelObject::CopyFrom(CGLevelObject* source) {
    // Null or self is ignored. The ID, parent, frame and attached object are not copied.
    if (!source || source == this) return;
    m_nFlags = source->m_nFlags;
    m_nAvailableFlags = source->m_nAvailableFlags;
    m_fFadeAlpha = source->m_fFadeAlpha;
    m_fFadeAlphaSpeedIn = source->m_fFadeAlphaSpeedIn;
    m_fFadeAlphaSpeedOut = source->m_fFadeAlphaSpeedOut;
    m_fPulseScale = source->m_fPulseScale;
    m_fFadeScaleSpeedIn = source->m_fFadeScaleSpeedIn;
    m_fFadeScaleSpeedOut = source->m_fFadeScaleSpeedOut;
    m_nPulseCount = source->m_nPulseCount;
    m_fMaxAlphaValue = source->m_fMaxAlphaValue;
    m_fMinAlphaValue = source->m_fMinAlphaValue;
    m_fVibroTime = source->m_fVibroTime;
    m_nInventoryCategory = source->m_nInventoryCategory;

    m_strMouseCur.Assign(source->m_strMouseCur);
    m_strMouseCurDisable.Assign(source->m_strMouseCurDisable);
    m_strDisableModalDialog.Assign(source->m_strDisableModalDialog);
    m_strEnableModalDialog.Assign(source->m_strEnableModalDialog);
    m_strEnableModalDlgOnCloseVarName.Assign(source->m_strEnableModalDlgOnCloseVarName);
    m_strDisableModalDlgOnCloseVarName.Assign(source->m_strDisableModalDlgOnCloseVarName);
    m_strEnableSound.Assign(source->m_strEnableSound);
    m_strDisableSound.Assign(source->m_strDisableSound);

    m_nViewMode = source->m_nViewMode;
    m_vHintPos = source->m_vHintPos;
    m_blHintPosEnable = source->m_blHintPosEnable;
    m_vDragPosDelta = source->m_vDragPosDelta;
    m_vInitialPos = source->m_vInitialPos;
    m_strInitialPosFramePath.Assign(source->m_strInitialPosFramePath);
    m_nVisibilityMode = source->m_nVisibilityMode;

    TRefPtr<CGEventArray> CGLevelObject::*const arrays[] = {&CGLevelObject::m_pArrOnClickEvents,
                                                            &CGLevelObject::m_pArrOnSetToCursorEvents,
                                                            &CGLevelObject::m_pArrOnDropFromCursorEvents};
    for (TRefPtr<CGEventArray> CGLevelObject::*member : arrays) {
        CGEventArray* from = (source->*member).Get();
        if (!from) continue;
        // Each event array is copied, not shared. When the source has none or the copy fails, the
        // target keeps its own array; otherwise the old one is emptied before it is replaced.
        TRefPtr<CGEventArray> copy = TRefPtr<CGEventArray>::Adopt(CGEventArray::CreateCopy(from));
        if (!copy) continue;
        if (this->*member) (this->*member)->Clear();
        this->*member = std::move(copy);
    }
}

bool HitTestRectAt(const CGRect& rc, const CGVec3& pos, float x, float y, float* depth) {
    CGRect moved = rc;
    // The box is shifted by the position before the containment test, and its shifted z is the
    // depth reported.
    moved.OffsetVec3(pos);
    if (!moved.Contains(x, y)) return false;
    if (depth) *depth = moved.z;
    return true;
}

bool GetRectBoundsAt(CGLevelObject* object, const CGRect& rc, const CGVec3& pos, bool world, CGRect* out) {
    if (!out) return false;
    CGVec3 offset = pos;
    // With world set, the offset becomes the object's world position rather than being added to
    // pos.
    if (world) object->GetWorldPos(offset);
    *out = rc;
    out->OffsetVec3(offset);
    return true;
}

void TakeOwnedChild(CGLevelObject* owner, TRefPtr<CGLevelObject>& slot, CGLevelObject* child) {
    // The frame is passed on only when the owner has one; the parent link is always set.
    if (owner->PeekFrame()) child->SetFrame(owner->PeekFrame());
    child->SetParent(owner);
    slot.Reset(child);
}

void DropOwnedChild(CGLevelObject* owner, TRefPtr<CGLevelObject>& slot, bool cleanUp) {
    // The slot's reference is taken over.
    const auto child = TRefPtr<CGLevelObject>::Adopt(slot.Detach());
    if (!child) return;
    // A child whose parent is now another object keeps its links untouched.
    if (child->PeekParent() == owner) {
        // The child holds its parent and frame (and its own children hold it): the links go, or
        // the objects keep each other alive.
        if (cleanUp) {
            child->CleanUp();
        } else {
            child->SetParent(nullptr);
            child->SetFrame(nullptr);
        }
    }
}

CGLevelObject* GetOwnedChild(const TRefPtr<CGLevelObject>& slot, int32_t index) {
    // Only index 0 holds the child, with a new reference; an empty slot gives null.
    return index == 0 ? slot.NewRef() : nullptr;
}

void AssignObjectID(CGString& id, const char16_t* text) {
    id.Assign(text);
    // Each ID change assigned through here is followed by NoteNameChange.
    NoteNameChange();
}

void AssignCloneID(CGString& id, const CGString& source) {
    id.Assign(source);
    // "door" becomes "door_clone".
    id.Append(u"_clone");
}

} // namespace DI20
