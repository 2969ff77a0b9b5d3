/*
 * Implements the base GUI control: its editable property table, the parent links that manager,
 * font and string lookups climb, local and world transforms, fade and scale animations, a delayed
 * tooltip balloon, default mouse answers, alignment to the screen or parent rectangle, lookup by
 * name or backslash path, and message delivery. A message is tried first by HandleMessage, then by
 * the attached handler, then passed up the parent chain and at the root to the manager. Posted
 * messages may wait in a per-control queue that Update drains one at a time. The update, render
 * and message paths that call out to handlers hold a reference to the control and compare
 * m_nClearCount before and after, stopping when Clear ran meanwhile.
 */
#include "engine/gui/gui_control.h"

#include "engine/core/param_rows.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_handler.h"
#include "engine/gui/gui_manager.h"

#include <utility>

namespace DI20 {

namespace {

// Control class ID passed to CreateGUIControl whenever a tooltip balloon is made, in EnableTooltip
// and CopyFrom.
constexpr int32_t kTooltipBalloonClass = 16;
// Conversion factors for the AngleZ property row: the editor reads and writes degrees while
// m_fAngleZ holds radians.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Exact comparison of a control ID with a text (a null text equals nothing).
bool TextEquals(const char16_t* a, const char16_t* b) {
    // A null on either side compares unequal, so two null texts are unequal as well.
    if (!a || !b) return false;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Exact comparison of the first n units of text with a whole ID.
bool PrefixEquals(const char16_t* text, int32_t n, const CGString& id) {
    // Lengths must match exactly: the segment "Pan" against the ID "Panel" fails here before any
    // unit is compared.
    if (id.GetLength() != n) return false;
    const char16_t* s = id.GetText();
    for (int32_t i = 0; i < n; ++i) {
        if (text[i] != s[i]) return false;
    }
    return true;
}

// The system commands every control acts on by changing one flag word: (clear, set).
struct SFlagCommand {
    int32_t nSysCmd;
    bool blState; // the state flags, else the GUI flags
    int32_t nClear;
    int32_t nSet;
};
// Searched by HandleMessage for c_nGUIMsg3_Command; a matching row changes the state word when
// blState is set, else the GUI word, e.g. GUISC_Disable sets GUI_STATE_DISABLED in the state
// flags.
constexpr SFlagCommand kFlagCommands[] = {
    {GUISC_Show, false, 0, GUI_FLAG_VISIBLE},     {GUISC_Hide, false, GUI_FLAG_VISIBLE, 0},
    {GUISC_Enable, true, GUI_STATE_DISABLED, 0},  {GUISC_Disable, true, 0, GUI_STATE_DISABLED},
    {GUISC_WantUIOn, false, 0, GUI_FLAG_WANT_UI}, {GUISC_WantUIOff, false, GUI_FLAG_WANT_UI, 0},
    {GUISC_WantTUOn, false, 0, GUI_FLAG_WANT_TU}, {GUISC_WantTUOff, false, GUI_FLAG_WANT_TU, 0},
};

// Moves an animation factor by delta up towards 1 (rising) or down towards 0; true, with the factor
// at its end, when it got there (a NaN factor ends at once).
bool StepFactor(float& factor, float delta, bool rising) {
    factor += rising ? delta : -delta;
    // Example: rising from 0.9 by 0.25 gives 1.15, which is not below 1, so the factor is clamped
    // to 1 and true returned; from 0.5 it stops at 0.75 and answers false.
    if (rising ? factor < 1.0f : factor > 0.0f) return false;
    factor = rising ? 1.0f : 0.0f;
    return true;
}

void FillRecord(CGUIMessageRecord& rec, const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                const char16_t* userCmd, int32_t flags) {
    rec.m_nMsgID = msgId;
    rec.m_nSysCmdID = sysCmd;
    rec.m_nFlags = flags;
    rec.m_strCtrlID.Assign(ctrlId);
    rec.m_strUserCmdID.Assign(userCmd);
}

// Names shown by the editor for the flag and enum rows; each name pairs with the value at the same
// index in the array that follows it.
constexpr const char16_t* kStateFlagNames[] = {u"Normal", u"MouseOver", u"MousePressed", u"Disabled",
                                               u"Checked"};
constexpr uint32_t kStateFlagValues[] = {0x1, 0x2, 0x4, 0x8, 0x80000000u};
constexpr const char16_t* kGUIFlagNames[] = {u"Visible", u"WantTU",          u"WantUI",
                                             u"Group",   u"Save Data Block", u"Convert LBtnDown to Post Cmd ",
                                             u"CatchUI"};
constexpr uint32_t kGUIFlagValues[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40};
constexpr const char16_t* kMsgEventFlagNames[] = {u"NeedMouseClick"};
constexpr uint32_t kMsgEventFlagValues[] = {0x1};
constexpr const char16_t* kAlignFlagNames[] = {u"MoveVTop", u"MoveVBottom", u"MoveHLeft", u"MoveHRight",
                                               u"SizeVTop", u"SizeVBottom", u"SizeHLeft", u"SizeHRight"};
constexpr uint32_t kAlignFlagValues[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80};
constexpr const char16_t* kAlignTypeNames[] = {u"Not Align", u"Align By Screen", u"Align By ParentCtrl"};
constexpr int32_t kAlignTypeValues[] = {0, 1, 2};

// The alignment flags of one axis: move to the low or high edge, size to the low or high edge.
struct SGUIAxisAlignFlags {
    int32_t moveLow, moveHigh, sizeLow, sizeHigh;
};
// The horizontal table picks the left/right flags and the vertical table the top/bottom flags, so
// one AlignGUIAxis serves both axes.
constexpr SGUIAxisAlignFlags kHorizontalAlignFlags{GUI_ALIGN_MOVE_H_LEFT, GUI_ALIGN_MOVE_H_RIGHT,
                                                   GUI_ALIGN_SIZE_H_LEFT, GUI_ALIGN_SIZE_H_RIGHT};
constexpr SGUIAxisAlignFlags kVerticalAlignFlags{GUI_ALIGN_MOVE_V_TOP, GUI_ALIGN_MOVE_V_BOTTOM,
                                                 GUI_ALIGN_SIZE_V_TOP, GUI_ALIGN_SIZE_V_BOTTOM};

// Aligns one axis of a rectangle (edges low..high) to the reference's edges: a move keeps the size
// at the shift from one edge; a size sets one edge at its shift and keeps at least the minimum
// size (when positive) by pushing that same edge back.
void AlignGUIAxis(float& low, float& high, float refLow, float refHigh, float shiftLow, float shiftHigh,
                  float minSize, int32_t flags, const SGUIAxisAlignFlags& axis) {
    // Example: edges 10..50, reference 0..200, shiftLow 5 and moveLow give edges 5..45; with
    // sizeHigh and shiftHigh 20 as well, high then becomes 180.
    const float size = high - low;
    if (flags & axis.moveLow) {
        low = refLow + shiftLow;
        high = low + size;
    } else if (flags & axis.moveHigh) {
        high = refHigh - shiftHigh;
        low = high - size;
    }
    // The size steps run after the move, so with both kinds of flag the size result wins at that
    // edge.
    if (flags & axis.sizeLow) {
        low = refLow + shiftLow;
        // Example: high 30, refLow + shiftLow = 25, minSize 10: 30 − 25 is below 10, so low is
        // pushed back to 20.
        if (minSize > 0.0f && high - low < minSize) low = high - minSize;
    }
    if (flags & axis.sizeHigh) {
        high = refHigh - shiftHigh;
        if (minSize > 0.0f && high - low < minSize) high = low + minSize;
    }
}

} // namespace

// Copies all five fields of a record; used for queue pushes and for the local copy taken in
// DeliverPostedMessage.
void CopyMessageRecord(CGUIMessageRecord& dst, const CGUIMessageRecord& src) {
    dst.m_nMsgID = src.m_nMsgID;
    dst.m_nSysCmdID = src.m_nSysCmdID;
    dst.m_nFlags = src.m_nFlags;
    dst.m_strCtrlID.Assign(src.m_strCtrlID);
    dst.m_strUserCmdID.Assign(src.m_strUserCmdID);
}

// ---- CGUIMessageQueue ----

CGUIMessageQueue::CGUIMessageQueue() {
    m_arrMessages.SetGrowStep(8);
}

CGUIMessageQueue::~CGUIMessageQueue() {
    // The queue owns every record it holds, so they are all freed with it.
    m_arrMessages.DeleteAll();
}

bool CGUIMessageQueue::Push(const CGUIMessageRecord& message) {
    // Each push stores a heap copy; when AddPointer fails the copy is freed and false returned,
    // leaving the queue unchanged.
    auto* copy = new CGUIMessageRecord;
    CopyMessageRecord(*copy, message);
    if (m_arrMessages.AddPointer(copy)) return true;
    delete copy;
    return false;
}

CGUIMessageRecord* CGUIMessageQueue::Pop() {
    CGUIMessageRecord* first = m_arrMessages.GetAt(0);
    if (!first) return nullptr;
    // The record leaves the array before its fields are taken and is then deleted; the pointer
    // returned is m_lastMessage, which the next Pop overwrites.
    m_arrMessages.EraseAt(0);
    // Moved, so that a target that never held text stays without one.
    m_lastMessage.m_nMsgID = first->m_nMsgID;
    m_lastMessage.m_nSysCmdID = first->m_nSysCmdID;
    m_lastMessage.m_nFlags = first->m_nFlags;
    m_lastMessage.m_strCtrlID = std::move(first->m_strCtrlID);
    m_lastMessage.m_strUserCmdID = std::move(first->m_strUserCmdID);
    delete first;
    return &m_lastMessage;
}

// ---- Properties ----

constinit const CGParamRow CGUIControl3::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nCLSID", EPT_STRING, u"Class ID").Get([](CEditParams* self, void* out) {
        // Shown as the registered class name and given no setter, so the class ID is read-only in
        // the editor.
        static_cast<CGString*>(out)->Assign(GetGUIClassName(static_cast<CGUIControl3*>(self)->m_nCLSID));
    }),
    ParamRow(u"m_strID", EPT_STRING, u"ID").Member<&CGUIControl3::m_strID>(),
    ParamRow(u"m_nCtrlStateFlags", EPT_FLAGS, u"CtrlStateFlags")
        .Member<&CGUIControl3::m_nCtrlStateFlags>()
        .Flags(kStateFlagNames, kStateFlagValues),
    ParamRow(u"m_nGUICtrlFlags", EPT_FLAGS, u"GUICtrlFlags")
        .Member<&CGUIControl3::m_nGUICtrlFlags>()
        .Flags(kGUIFlagNames, kGUIFlagValues),
    ParamRow(u"m_nMsgEventFlags", EPT_FLAGS, u"MsgEventFlags")
        .Member<&CGUIControl3::m_nMsgEventFlags>()
        .Flags(kMsgEventFlagNames, kMsgEventFlagValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"vPos").Member<&CGUIControl3::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"vScale").Member<&CGUIControl3::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGUIControl3*>(self)->m_fAngleZ * kDegreesPerRadian;
        })
        .Set([](CEditParams* self, const void* value) {
            // Example: entering 90 stores 90 × 0.017453292 ≈ 1.5708 radians; reading multiplies
            // back by 57.29578.
            static_cast<CGUIControl3*>(self)->m_fAngleZ =
                *static_cast<const float*>(value) * kRadiansPerDegree;
            return true;
        }),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGUIControl3::m_fAlpha>(),
    ParamRow(u"m_pMsgQueue", EPT_BOOL, u"Message queue")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<CGUIControl3*>(self)->HasMessageQueue();
        })
        .Set([](CEditParams* self, const void* value) {
            auto* control = static_cast<CGUIControl3*>(self);
            // Checking the box creates the queue, which also sets WantTU; unchecking destroys it
            // together with any messages still queued.
            if (*static_cast<const bool*>(value)) return control->CreateMessageQueue();
            control->DestroyMessageQueue();
            return true;
        }),
    ParamRow(u"m_strMouseCurID", EPT_STRING, u"Mouse CursorID").Member<&CGUIControl3::m_strMouseCurID>(),
    ParamRow(u"m_nAligmentType", EPT_ENUM, u"AligmentType")
        .Member<&CGUIControl3::m_nAligmentType>()
        .Enum(kAlignTypeNames, kAlignTypeValues),
    ParamRow(u"m_nCtrlAligmentFlags", EPT_FLAGS, u"AligmentFlags")
        .Member<&CGUIControl3::m_nCtrlAligmentFlags>()
        .Flags(kAlignFlagNames, kAlignFlagValues),
    ParamRow(u"m_fAlignmentShiftLeft", EPT_FLOAT, u"AlignmentShiftLeft")
        .Member<&CGUIControl3::m_fAlignmentShiftLeft>(),
    ParamRow(u"m_fAlignmentShiftRight", EPT_FLOAT, u"AlignmentShiftRight")
        .Member<&CGUIControl3::m_fAlignmentShiftRight>(),
    ParamRow(u"m_fAlignmentShiftTop", EPT_FLOAT, u"AlignmentShiftTop")
        .Member<&CGUIControl3::m_fAlignmentShiftTop>(),
    ParamRow(u"m_fAlignmentShiftBottom", EPT_FLOAT, u"AlignmentShiftBottom")
        .Member<&CGUIControl3::m_fAlignmentShiftBottom>(),
    ParamRow(u"cmd_init_aligment_shift", EPT_COMMAND, u"Init Aligment Shift")
        .Set(
            [](CEditParams* self, const void*) { return static_cast<CGUIControl3*>(self)->InitAlignment(); }),
    ParamRow(u"m_fMinCtrlWidth", EPT_FLOAT, u"MinCtrlWidth").Member<&CGUIControl3::m_fMinCtrlWidth>(),
    ParamRow(u"m_fMinCtrlHeight", EPT_FLOAT, u"MinCtrlHeight").Member<&CGUIControl3::m_fMinCtrlHeight>(),
    ParamSection(u"SysToolTip"),
    ParamRow(u"SysToolTip_Load", EPT_COMMAND, u"Load from file").Set([](CEditParams* self, const void*) {
        // Both tooltip commands use the fixed file name tooltip_template.guidat and answer with
        // the template call's result.
        return static_cast<CGUIControl3*>(self)->LoadTooltipTemplate(u"tooltip_template.guidat");
    }),
    ParamRow(u"SysToolTip_Save", EPT_COMMAND, u"Save to file").Set([](CEditParams* self, const void*) {
        return static_cast<CGUIControl3*>(self)->SaveTooltipTemplate(u"tooltip_template.guidat");
    }),
    ParamRow(u"m_blSysToolTipEnable", EPT_BOOL, u"Enable")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<CGUIControl3*>(self)->m_blSysToolTipEnable;
        })
        .Set([](CEditParams* self, const void* value) {
            // Goes through EnableTooltip, so switching on creates the balloon and switching off
            // clears and drops it.
            return static_cast<CGUIControl3*>(self)->EnableTooltip(*static_cast<const bool*>(value));
        }),
    ParamRow(u"m_fSysToolTipDelay", EPT_FLOAT, u"Show Delay").Member<&CGUIControl3::m_fSysToolTipDelay>(),
    ParamRow(u"m_vSysToolTipPlacement", EPT_VEC2, u"ToolTip Pos")
        .Member<&CGUIControl3::m_vSysToolTipPlacement>(),
    ParamRow(u"m_pSysToolTipBalon", EPT_OBJECT, u"Balon").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGUIControl3*>(self)->m_pSysToolTipBalon;
    }),
    ParamSectionEnd(u"__SysToolTip"),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGUIControl3::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Life ----

CGUIControl3::CGUIControl3() = default;

CGUIControl3::~CGUIControl3() {
    // Qualified so this class's Clear runs; in a destructor a derived override would not be
    // reached anyway.
    CGUIControl3::Clear();
}

void CGUIControl3::Clear() {
    // Bumped first, so every caller that saved m_nClearCount before a callback sees the change and
    // stops touching this control.
    ++m_nClearCount;
    if (m_pSysToolTipBalon) {
        // The member is emptied before the balloon's own Clear runs, so nothing reached from there
        // finds the balloon still attached.
        TRefPtr<CGUIControl3> balloon = std::move(m_pSysToolTipBalon);
        balloon->Clear();
    }
    // Detaching ends the lookups of manager, fonts and strings that go through the parent.
    SetParent(nullptr);
    m_pHandler = nullptr;
    DestroyMessageQueue();
    m_strID.Empty();
    m_strMouseCurID.Empty();
}

// ---- Flags and links ----

int32_t CGUIControl3::ModifyGUIFlags(int32_t clear, int32_t set) {
    // Set bits are added before clear bits are removed, so a bit named in both ends cleared: flags
    // 0x5, set 0x2, clear 0x6 give 0x1.
    m_nGUICtrlFlags = (m_nGUICtrlFlags | set) & ~clear;
    return m_nGUICtrlFlags;
}

int32_t CGUIControl3::ModifyStateFlags(int32_t clear, int32_t set) {
    m_nCtrlStateFlags = (m_nCtrlStateFlags | set) & ~clear;
    return m_nCtrlStateFlags;
}

int32_t CGUIControl3::ModifyMsgEventFlags(int32_t clear, int32_t set) {
    m_nMsgEventFlags = (m_nMsgEventFlags | set) & ~clear;
    return m_nMsgEventFlags;
}

void CGUIControl3::SetParent(CGUIControl3* parent) {
    m_pParent.Reset(parent);
}

CGUIControl3* CGUIControl3::GetParent() const {
    // Hands out a new reference, unlike PeekParent; callers must release it or adopt it into a
    // TRefPtr.
    return m_pParent.NewRef();
}

CGUIManager3* CGUIControl3::GetManager() {
    // Each control asks its parent, so a control with no parent answers null; fonts and localized
    // strings below climb the same way.
    return m_pParent ? m_pParent->GetManager() : nullptr;
}

CGImgFontR* CGUIControl3::GetFont(const char16_t* alias) {
    return m_pParent ? m_pParent->GetFont(alias) : nullptr;
}

const char16_t* CGUIControl3::GetLocString(const char16_t* id) {
    return m_pParent ? m_pParent->GetLocString(id) : nullptr;
}

// ---- Transform ----

void CGUIControl3::GetLocalMatrixUnaligned(CGMatrix& out) const {
    // The animated scale factor multiplies x and y only; the z scale stays as set.
    const CGVec3 scale{m_fScaleFactor * m_vScale.x, m_fScaleFactor * m_vScale.y, m_vScale.z};
    BuildPosScaleAngleMatrix(out, m_vPos, scale, m_fAngleZ);
}

void CGUIControl3::GetLocalMatrix(CGMatrix& out) const {
    GetLocalMatrixUnaligned(out);
    // Row 3 holds the translation; the alignment offset is added there after scale and rotation
    // are built, so it shifts the control without being scaled or rotated.
    out.At(3, 0) = m_vPos.x + m_vAlignmentOffset.x;
    out.At(3, 1) = m_vPos.y + m_vAlignmentOffset.y;
}

CGVec2 CGUIControl3::ParentToLocal(const CGUIControl3* control, float x, float y) {
    CGVec2 p{x, y};
    // With no control or a singular matrix the point comes back unchanged.
    if (!control) return p;
    CGMatrix m;
    control->GetLocalMatrix(m);
    if (!m.Invert()) return p;
    CGVec3 v{x, y, 0.0f};
    v.TransformCoord(m);
    return CGVec2{v.x, v.y};
}

CGRect LocalRectBounds(const CGUIControl3* control, const CGRect& rect) {
    CGRect out = rect;
    CGMatrix local;
    control->GetLocalMatrix(local);
    // Parent-space bounding box of the transformed rect; with rotation the box is larger than the
    // rect, so hits through HitLocalRectBounds are looser than HitLocalRect.
    RectTransformBounds(out, local);
    return out;
}

bool HitLocalRectBounds(const CGUIControl3* control, const CGRect& rect, float x, float y, float* depth,
                        bool visibleOnly) {
    if (visibleOnly && !(control->GetGUIFlags() & GUI_FLAG_VISIBLE)) return false;
    if (!LocalRectBounds(control, rect).Contains(x, y)) return false;
    if (depth) *depth = control->GetPos().z;
    return true;
}

bool CGUIControl3::HitLocalRect(const CGRect& rect, float x, float y, float* depth, bool visibleOnly) const {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    // Exact test: the point is brought into local space rather than the rect taken out of it.
    const CGVec2 p = ParentToLocal(this, x, y);
    if (!rect.Contains(p.x, p.y)) return false;
    // The reported depth is the control's own z position, which callers use to rank overlapping
    // hits.
    if (depth) *depth = m_vPos.z;
    return true;
}

void CGUIControl3::GetWorldTransform(CGMatrix& out) const {
    GetLocalMatrix(out);
    if (m_pParent) {
        CGMatrix parent;
        m_pParent->GetWorldTransform(parent);
        // Local times parent: the local transform applies first, then each ancestor's, out to the
        // root.
        out.Multiply(parent);
    }
}

void CGUIControl3::GetWorldTransformUnaligned(CGMatrix& out) const {
    GetLocalMatrixUnaligned(out);
    if (m_pParent) {
        CGMatrix parent;
        m_pParent->GetWorldTransformUnaligned(parent);
        out.Multiply(parent);
    }
}

float CGUIControl3::GetWorldAlpha() const {
    // Example: alpha 0.5 and fade factor 0.5 under a parent whose world alpha is 0.8 give 0.2.
    const float own = m_fAlpha * m_fFadeFactor;
    return m_pParent ? own * m_pParent->GetWorldAlpha() : own;
}

bool CGUIControl3::IsVisible() const {
    if (!(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    // True only when this control and every ancestor carry GUI_FLAG_VISIBLE.
    return !m_pParent || m_pParent->IsVisible();
}

// ---- Animations ----

void CGUIControl3::StartAnimation(int32_t state, float& factor, float& speedSlot, float speed,
                                  int32_t flags) {
    // A start while another animation runs keeps the flags saved by the first.
    if (m_nFadeState == GUI_FADE_NONE) m_nSavedGUIFlags = m_nGUICtrlFlags;
    m_nFadeState = state;
    // Ins start from 0 and rise, outs start from 1 and fall, matching the direction StepFactor
    // takes in Update.
    factor = (state == GUI_FADE_IN || state == GUI_SCALE_IN) ? 0.0f : 1.0f;
    speedSlot = speed;
    // The flags added here, WantTU always and VISIBLE for a fade out, are undone when Update
    // restores m_nSavedGUIFlags at the end.
    m_nGUICtrlFlags |= flags | GUI_FLAG_WANT_TU;
}

void CGUIControl3::StartFadeIn(float speed) {
    StartAnimation(GUI_FADE_IN, m_fFadeFactor, m_fFadeInSpeed, speed, 0);
}

void CGUIControl3::StartFadeOut(float speed) {
    // A fade out forces the control visible while it fades; Update clears VISIBLE once the factor
    // reaches 0.
    StartAnimation(GUI_FADE_OUT, m_fFadeFactor, m_fFadeOutSpeed, speed, GUI_FLAG_VISIBLE);
}

void CGUIControl3::StartScaleIn(float speed) {
    StartAnimation(GUI_SCALE_IN, m_fScaleFactor, m_fScaleInSpeed, speed, 0);
}

void CGUIControl3::StartScaleOut(float speed) {
    StartAnimation(GUI_SCALE_OUT, m_fScaleFactor, m_fScaleOutSpeed, speed, 0);
}

void CGUIControl3::NotifyAnimDone(int32_t kind) {
    if (m_pHandler) m_pHandler->OnAnimDone(kind);
}

void CGUIControl3::Update(float seconds) {
    // Held so that a handler releasing this control during a callback cannot destroy it mid-call.
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = m_nClearCount;
    int32_t done = -1;
    // Relies on GUI_FADE_IN through GUI_SCALE_OUT being consecutive in that order; any other state
    // skips the animation step.
    if (m_nFadeState >= GUI_FADE_IN && m_nFadeState <= GUI_SCALE_OUT) {
        // Kinds 0 fade in, 1 fade out, 2 scale in, 3 scale out: the ins rise to 1, the outs fall to 0.
        const int32_t kind = m_nFadeState - GUI_FADE_IN;
        const float speeds[] = {m_fFadeInSpeed, m_fFadeOutSpeed, m_fScaleInSpeed, m_fScaleOutSpeed};
        float& factor = kind < 2 ? m_fFadeFactor : m_fScaleFactor;
        if (StepFactor(factor, seconds * speeds[kind], kind % 2 == 0)) done = kind;
    }
    if (done >= 0) {
        // The saved flags return before the notification, so the handler sees the flags from
        // before the animation, with VISIBLE removed after a fade out.
        m_nGUICtrlFlags = m_nSavedGUIFlags;
        m_nFadeState = GUI_FADE_NONE;
        if (done == 1) m_nGUICtrlFlags &= ~GUI_FLAG_VISIBLE;
        NotifyAnimDone(done);
        if (clears != m_nClearCount) return;
    }
    if (m_pHandler && (m_nHandlerFlags & GUI_HANDLER_ON_UPDATE)) {
        m_pHandler->OnUpdate(seconds);
        if (clears != m_nClearCount) return;
    }
    // At most one queued message is delivered per update.
    DeliverPostedMessage();
    if (clears != m_nClearCount) return;
    // The countdown only runs while the timer started by OnMouseMove is on and the tooltip is
    // enabled; it may go below zero and stays there until the next entry resets it.
    if (m_blSysToolTipEnable && m_blToolTipTimerRunning) m_fSysToolTipCountdown -= seconds;
}

// ---- Mouse defaults and tooltip ----

int32_t CGUIControl3::OnMouseBtnDefault(float x, float y, uint32_t keys) {
    (void)keys;
    const bool hit = HitTest(x, y, nullptr, true);
    const bool catches = (m_nGUICtrlFlags & GUI_FLAG_CATCH_UI) != 0;
    // Answers: input enabled and a hit give TAKEN, plus CAUGHT under CatchUI; a hit without input
    // enabled gives CAUGHT only under CatchUI; anything else gives 0.
    if (IsInputEnabled() && hit) return catches ? GUI_HIT_TAKEN | GUI_HIT_CAUGHT : GUI_HIT_TAKEN;
    return catches && hit ? GUI_HIT_CAUGHT : 0;
}

int32_t CGUIControl3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    const int32_t code = OnMouseBtnDefault(x, y, keys);
    // With GUI_FLAG_LBTN_POSTS_COMMAND set, a taken press posts c_nGUIMsg3_Command addressed to
    // this control's own ID with no system command.
    if ((code & GUI_HIT_TAKEN) && (m_nGUICtrlFlags & GUI_FLAG_LBTN_POSTS_COMMAND)) {
        TRefPtr<CGUIControl3> keep(this);
        CGString id;
        // The ID is copied first because a handler reached by the post may Clear this control,
        // which empties m_strID.
        id.Assign(m_strID);
        PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, GUISC_None, nullptr, 0);
    }
    return code;
}

int32_t CGUIControl3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    return OnMouseBtnDefault(x, y, keys);
}

int32_t CGUIControl3::OnMouseRBtnDown(float x, float y, uint32_t keys) {
    return OnMouseBtnDefault(x, y, keys);
}

int32_t CGUIControl3::OnMouseRBtnUp(float x, float y, uint32_t keys) {
    return OnMouseBtnDefault(x, y, keys);
}

int32_t CGUIControl3::OnMouseMove(float x, float y, uint32_t keys) {
    const int32_t code = OnMouseBtnDefault(x, y, keys);
    if (!(code & GUI_HIT_TAKEN)) return code;
    // The delay restarts only on entry, not on every move, so moving inside the control does not
    // postpone the tooltip.
    if (!m_blToolTipTimerRunning) {
        m_blToolTipTimerRunning = true;
        m_fSysToolTipCountdown = m_fSysToolTipDelay;
    }
    if (m_blSysToolTipEnable && m_pSysToolTipBalon) {
        TRefPtr<CGUIControl3> balloon(m_pSysToolTipBalon);
        // The balloon follows the pointer at the placement offset, then is kept inside the screen
        // rect when it implements IGUITooltipBalloon and a manager answers the screen rect.
        balloon->SetPos(CGVec3{x + m_vSysToolTipPlacement.x, y + m_vSysToolTipPlacement.y, 0.0f});
        CGRect screen;
        auto* keeper = dynamic_cast<IGUITooltipBalloon*>(balloon.Get());
        if (keeper && GetScreenRect(screen)) keeper->KeepOnScreen(screen);
    }
    return code;
}

void CGUIControl3::OnMouseLeave(uint32_t keys) {
    (void)keys;
    m_blToolTipTimerRunning = false;
}

void CGUIControl3::OnDeactivate() {
    m_blToolTipTimerRunning = false;
}

int32_t CGUIControl3::UpdateMouseCursor(float x, float y, uint32_t keys) {
    (void)x;
    (void)y;
    (void)keys;
    // Disabled controls and controls without a cursor ID leave the cursor alone and answer 0.
    if ((m_nCtrlStateFlags & GUI_STATE_DISABLED) || !m_strMouseCurID.HasText()) return 0;
    // GetManager returns a new reference, adopted here so it is released on return.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    if (!manager) return 0;
    manager->SetMouseCursor(m_strMouseCurID.GetText());
    return GUI_HIT_CURSOR;
}

bool CGUIControl3::EnableTooltip(bool enable) {
    if (!enable) {
        m_blSysToolTipEnable = false;
        if (m_pSysToolTipBalon) {
            TRefPtr<CGUIControl3> balloon = std::move(m_pSysToolTipBalon);
            balloon->Clear();
        }
        return true;
    }
    // The timer runs with the flag even while no balloon class is registered.
    m_blSysToolTipEnable = true;
    // An existing balloon is kept; false only when the balloon class cannot be created.
    if (m_pSysToolTipBalon) return true;
    m_pSysToolTipBalon = TRefPtr<CGUIControl3>::Adopt(CreateGUIControl(kTooltipBalloonClass));
    if (!m_pSysToolTipBalon) return false;
    // Parented to this control, so the balloon resolves fonts and strings through it.
    m_pSysToolTipBalon->SetParent(this);
    return true;
}

bool CGUIControl3::RenderOverlay(CGERenderer* renderer) {
    if (!renderer) return false;
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = m_nClearCount;
    // The balloon is drawn only once the countdown started in OnMouseMove has run out while the
    // timer still runs.
    if (m_blSysToolTipEnable && m_blToolTipTimerRunning && m_pSysToolTipBalon &&
        m_fSysToolTipCountdown <= 0.0f) {
        TRefPtr<CGUIControl3> balloon(m_pSysToolTipBalon);
        balloon->Render(renderer);
        // If drawing the balloon cleared this control, the handler's render is skipped, but the
        // answer is still true.
        if (clears != m_nClearCount) return true;
    }
    if (m_pHandler && (m_nHandlerFlags & GUI_HANDLER_ON_RENDER)) m_pHandler->OnRender(renderer);
    return true;
}

bool CGUIControl3::SetTooltipText(const char16_t* textId) {
    if (!m_pSysToolTipBalon) return false;
    TRefPtr<CGUIControl3> balloon(m_pSysToolTipBalon);
    // The text ID is resolved through GetLocString up the parent chain before it reaches the
    // balloon.
    return balloon->SetText(GetLocString(textId));
}

const char16_t* CGUIControl3::GetTooltipText() {
    return m_pSysToolTipBalon ? m_pSysToolTipBalon->GetText() : nullptr;
}

// ---- Handler notifications ----

void CGUIControl3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pHandler) m_pHandler->OnRecreateResources(renderer, kind);
}

int32_t CGUIControl3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // Answers 0 without a handler.
    return m_pHandler ? m_pHandler->OnFreeResources(renderer, kind) : 0;
}

void CGUIControl3::OnLocTableChanged() {
    if (m_pHandler) m_pHandler->OnLocTableChanged();
}

bool CGUIControl3::OnChar(uint32_t character, uint32_t repeat, uint32_t flags) {
    (void)character;
    (void)repeat;
    (void)flags;
    // Base controls take no keys; false lets the caller route them elsewhere.
    return false;
}

bool CGUIControl3::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    (void)key;
    (void)repeat;
    (void)flags;
    return false;
}

// ---- Layout and alignment ----

void CGUIControl3::RecalcLayout() {
    CGRect ignored;
    // The base layout step is only a GetRect call; the rectangle it fills is discarded.
    GetRect(ignored);
}

void CGUIControl3::SetAlignmentShifts(float left, float right, float top, float bottom) {
    m_fAlignmentShiftLeft = left;
    m_fAlignmentShiftRight = right;
    m_fAlignmentShiftTop = top;
    m_fAlignmentShiftBottom = bottom;
}

void CGUIControl3::GetAlignmentShifts(float& left, float& right, float& top, float& bottom) const {
    left = m_fAlignmentShiftLeft;
    right = m_fAlignmentShiftRight;
    top = m_fAlignmentShiftTop;
    bottom = m_fAlignmentShiftBottom;
}

bool CGUIControl3::GetScreenRect(CGRect& out) {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // False without a manager, leaving out untouched.
    if (!manager) return false;
    manager->GetScreenRect(out);
    return true;
}

bool CGUIControl3::InitAlignment() {
    // With alignment type None the shifts are left alone and false returned.
    if (m_nAligmentType == GUI_ALIGN_NONE) return false;
    CGRect reference;
    // By-parent alignment measures against the parent's rect; by-screen, or by-parent with no
    // parent, measures against the screen rect.
    if (m_nAligmentType == GUI_ALIGN_BY_PARENT && m_pParent) {
        m_pParent->GetRect(reference);
    } else {
        GetScreenRect(reference);
    }
    CGRect own;
    GetRect(own);
    // For screen alignment the own rect is first taken into screen space through the parent's
    // world transform, identity at the root.
    if (m_nAligmentType == GUI_ALIGN_BY_SCREEN) {
        CGMatrix parentWorld = kIdentityMatrix;
        if (m_pParent) m_pParent->GetWorldTransform(parentWorld);
        RectTransformBounds(own, parentWorld);
    }
    // Shifts grow inwards from each reference edge: reference 0..800 and own 100..300 give left
    // 100 and right 500, which CalcAlignedRect later turns back into edges at ref.left + 100 and
    // ref.right − 500.
    m_fAlignmentShiftLeft = own.left - reference.left;
    m_fAlignmentShiftRight = reference.right - own.right;
    m_fAlignmentShiftTop = own.top - reference.top;
    m_fAlignmentShiftBottom = reference.bottom - own.bottom;
    return true;
}

bool CGUIControl3::CalcAlignedRect(CGRect& out, const CGRect& in) {
    if (m_nAligmentType == GUI_ALIGN_NONE) return false;
    CGRect ref;
    if (m_nAligmentType == GUI_ALIGN_BY_SCREEN) {
        GetScreenRect(ref);
    } else if (m_pParent) {
        m_pParent->GetRect(ref);
    }
    out = in;
    // One flag word serves both axes; each axis table picks its own move and size bits out of it.
    const int32_t f = m_nCtrlAligmentFlags;
    AlignGUIAxis(out.left, out.right, ref.left, ref.right, m_fAlignmentShiftLeft, m_fAlignmentShiftRight,
                 m_fMinCtrlWidth, f, kHorizontalAlignFlags);
    AlignGUIAxis(out.top, out.bottom, ref.top, ref.bottom, m_fAlignmentShiftTop, m_fAlignmentShiftBottom,
                 m_fMinCtrlHeight, f, kVerticalAlignFlags);
    return true;
}

bool CGUIControl3::AlignOwnRect(const CGRect& rect, CGRect& out) {
    if (m_nAligmentType == GUI_ALIGN_NONE) return false;
    CGMatrix m;
    GetLocalMatrix(m);
    // m maps the local rect into the reference space: the parent's space for by-parent, screen
    // space through the parent's world transform for by-screen.
    if (m_nAligmentType == GUI_ALIGN_BY_SCREEN && m_pParent) {
        CGMatrix parentWorld;
        m_pParent->GetWorldTransform(parentWorld);
        m.Multiply(parentWorld);
    }
    CGMatrix inverse = m;
    // A singular matrix could not carry the aligned rect back, so false.
    if (!inverse.Invert()) return false;
    CGRect r = rect;
    r.Transform(m);
    if (!CalcAlignedRect(out, r)) return false;
    // The aligned rect returns to local space through the inverse of the same matrix.
    out.Transform(inverse);
    return true;
}

// ---- Paths and children by name ----

CGUIControl3* CGUIControl3::FindByPath(const char16_t* path, const char16_t* name) {
    if (!path) return nullptr;
    if (!*path) {
        // An empty path matches only when the name equals this control's own ID, answering this
        // control.
        if (!TextEquals(name, m_strID.GetText())) return nullptr;
        return NewRef(this);
    }
    int32_t n = 0;
    // n becomes the length of the first backslash-separated segment, which must equal this
    // control's ID.
    while (path[n] && path[n] != u'\\')
        ++n;
    if (!PrefixEquals(path, n, m_strID)) return nullptr;
    // Example: at Root, path "Root\Panel" with name "OK" matches "Root" and hands "Panel" to each
    // child in index order; at Panel nothing follows, so FindChild("OK") answers. A trailing
    // backslash, as GetFullPath writes, counts as the last segment.
    if (path[n] == u'\\' && path[n + 1]) {
        const char16_t* rest = path + n + 1;
        for (int32_t i = 0; i < GetChildCount(); ++i) {
            TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(GetChild(i));
            if (!child) continue;
            // The first child that answers wins, and its new reference is returned as it is.
            if (CGUIControl3* found = child->FindByPath(rest, name)) return found;
        }
        return nullptr;
    }
    // Without a name the control that the path itself names is the answer.
    if (!name) {
        return NewRef(this);
    }
    return FindChild(name);
}

bool CGUIControl3::GetFullPath(CGString& out) const {
    if (m_pParent) {
        // Built from the root down, each level appending its ID and a backslash, e.g.
        // "Root\Panel\"; the answer is always true.
        m_pParent->GetFullPath(out);
    } else {
        out.Empty();
    }
    out.Append(m_strID);
    out.AppendChar(u'\\');
    return true;
}

bool CGUIControl3::SetChildText(const char16_t* name, const char16_t* text) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(FindChild(name));
    // False when no child has that name or its SetText fails.
    return child && child->SetText(text);
}

const char16_t* CGUIControl3::GetChildText(const char16_t* name) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(FindChild(name));
    return child ? child->GetText() : nullptr;
}

namespace {
// One of the flag words of a found control (a new reference, adopted here) changed; 0 for none.
int32_t ModifyFoundFlags(CGUIControl3* found, int32_t (CGUIControl3::*modify)(int32_t, int32_t), int32_t set,
                         int32_t clear) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(found);
    // The modifier receives (clear, set); 0 when nothing was found, which looks the same as a
    // control whose flags became 0.
    return child ? (child.Get()->*modify)(clear, set) : 0;
}
} // namespace

int32_t CGUIControl3::ModifyChildGUIFlags(const char16_t* name, int32_t set, int32_t clear) {
    return ModifyFoundFlags(FindChild(name), &CGUIControl3::ModifyGUIFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildGUIFlagsByPath(const char16_t* path, int32_t set, int32_t clear) {
    return ModifyFoundFlags(FindByPath(path, nullptr), &CGUIControl3::ModifyGUIFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildStateFlags(const char16_t* name, int32_t set, int32_t clear) {
    return ModifyFoundFlags(FindChild(name), &CGUIControl3::ModifyStateFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildStateFlagsByPath(const char16_t* path, int32_t set, int32_t clear) {
    return ModifyFoundFlags(FindByPath(path, nullptr), &CGUIControl3::ModifyStateFlags, set, clear);
}

int32_t CGUIControl3::ModifyChildMsgEventFlags(const char16_t* name, int32_t set, int32_t clear) {
    return ModifyFoundFlags(FindChild(name), &CGUIControl3::ModifyMsgEventFlags, set, clear);
}

bool CGUIControl3::ShowChild(const char16_t* name, bool show) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(FindChild(name));
    if (!child) return false;
    // Showing only adds VISIBLE and hiding only removes it; the other flags stay.
    child->ModifyGUIFlags(show ? 0 : GUI_FLAG_VISIBLE, show ? GUI_FLAG_VISIBLE : 0);
    return true;
}

bool CGUIControl3::IsChildVisible(const char16_t* name) {
    TRefPtr<CGUIControl3> child = TRefPtr<CGUIControl3>::Adopt(FindChild(name));
    return child && (child->GetGUIFlags() & GUI_FLAG_VISIBLE);
}

void CGUIControl3::CopyFrom(const CGUIControl3* other) {
    // Copying from null or from itself does nothing.
    if (!other || other == this) return;
    m_strID.Assign(other->m_strID);
    // The copy takes the source ID plus "_clone"; parent, handler, message queue, clear count and
    // the alignment settings are not copied.
    m_strID.Append(u"_clone");
    m_nHandlerFlags = other->m_nHandlerFlags;
    m_nCtrlStateFlags = other->m_nCtrlStateFlags;
    m_nGUICtrlFlags = other->m_nGUICtrlFlags;
    m_nMsgEventFlags = other->m_nMsgEventFlags;
    m_vPos = other->m_vPos;
    m_vScale = other->m_vScale;
    m_fAngleZ = other->m_fAngleZ;
    m_fAlpha = other->m_fAlpha;
    m_strMouseCurID.Assign(other->m_strMouseCurID);
    m_nFadeState = other->m_nFadeState;
    m_nSavedGUIFlags = other->m_nSavedGUIFlags;
    m_fFadeFactor = other->m_fFadeFactor;
    m_fFadeInSpeed = other->m_fFadeInSpeed;
    m_fFadeOutSpeed = other->m_fFadeOutSpeed;
    m_fScaleFactor = other->m_fScaleFactor;
    m_fScaleInSpeed = other->m_fScaleInSpeed;
    m_fScaleOutSpeed = other->m_fScaleOutSpeed;
    m_blSysToolTipEnable = other->m_blSysToolTipEnable;
    m_fSysToolTipCountdown = other->m_fSysToolTipCountdown;
    m_fSysToolTipDelay = other->m_fSysToolTipDelay;
    m_vSysToolTipPlacement = other->m_vSysToolTipPlacement;
    m_blToolTipTimerRunning = other->m_blToolTipTimerRunning;
    // The balloon's settings go into this control's own balloon, created here when missing; a
    // source without a balloon leaves any existing one in place.
    if (other->m_pSysToolTipBalon) {
        if (!m_pSysToolTipBalon) {
            m_pSysToolTipBalon = TRefPtr<CGUIControl3>::Adopt(CreateGUIControl(kTooltipBalloonClass));
            if (m_pSysToolTipBalon) m_pSysToolTipBalon->SetParent(this);
        }
        if (m_pSysToolTipBalon) m_pSysToolTipBalon->CopyFrom(other->m_pSysToolTipBalon);
    }
}

// ---- Messages ----

bool CGUIControl3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                 const char16_t* userCmd, int32_t flags) {
    // A control whose ID never held text takes any target.
    if (ctrlId && m_strID.GetBuffer() && !TextEquals(ctrlId, m_strID.GetText())) return false;
    // The text to set travels in userCmd.
    if (msgId == c_nGUIMsg3_SetText) {
        SetText(userCmd);
        return true;
    }
    // Other message IDs are left for the handler and the parent chain.
    if (msgId != c_nGUIMsg3_Command) return false;
    for (const SFlagCommand& c : kFlagCommands) {
        if (c.nSysCmd != sysCmd) continue;
        if (c.blState) {
            ModifyStateFlags(c.nClear, c.nSet);
        } else {
            ModifyGUIFlags(c.nClear, c.nSet);
        }
        return true;
    }
    switch (sysCmd) {
        case GUISC_InvertShowHide:
            m_nGUICtrlFlags ^= GUI_FLAG_VISIBLE;
            return true;
        case GUISC_Visible:
            // flags acts as a bool here: nonzero shows, zero hides.
            ModifyGUIFlags(flags ? 0 : GUI_FLAG_VISIBLE, flags ? GUI_FLAG_VISIBLE : 0);
            return true;
        case GUISC_RecalcLayout:
            // Recomputed, and still travels on as unhandled.
            RecalcLayout();
            return false;
        default:
            return false;
    }
}

bool CGUIControl3::PassOnToParent(bool post, const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                  const char16_t* userCmd, int32_t flags) {
    // Posts and sends keep their kind as they travel up the parent chain.
    if (m_pParent) {
        TRefPtr<CGUIControl3> parent(m_pParent);
        return post ? parent->PostMessage(ctrlId, msgId, sysCmd, userCmd, flags)
                    : parent->SendMessage(ctrlId, msgId, sysCmd, userCmd, flags);
    }
    // At the root both kinds go to the manager's SendToControl; false without a manager.
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    return manager && manager->SendToControl(ctrlId, msgId, sysCmd, userCmd, flags);
}

bool CGUIControl3::SendMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                               int32_t flags) {
    TRefPtr<CGUIControl3> keep(this);
    // Order: own handling, then the handler, then the parent; a control without a handler passes
    // straight up.
    if (HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags)) return true;
    if (!m_pHandler) return PassOnToParent(false, ctrlId, msgId, sysCmd, userCmd, flags);
    // A locked handler turns the send into a post, which is queued or passed on to the parent.
    if (m_nHandlerFlags & GUI_HANDLER_LOCK) return PostMessage(ctrlId, msgId, sysCmd, userCmd, flags);
    CGUIMessageRecord rec;
    FillRecord(rec, ctrlId, msgId, sysCmd, userCmd, flags);
    const uint32_t clears = m_nClearCount;
    // Only an answer of 1 ends the message; otherwise, if this control was not cleared and has a
    // parent, the record's texts go to the parent. With a handler the send answers true either
    // way, and with no parent an unhandled send stops here rather than reaching the manager.
    if (m_pHandler->OnGUIMessage(rec) != 1 && clears == m_nClearCount && m_pParent) {
        PassOnToParent(false, rec.m_strCtrlID.GetBuffer(), msgId, sysCmd, rec.m_strUserCmdID.GetBuffer(),
                       flags);
    }
    return true;
}

bool CGUIControl3::PostMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                               int32_t flags) {
    TRefPtr<CGUIControl3> keep(this);
    if (HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags)) return true;
    CGUIMessageRecord rec;
    FillRecord(rec, ctrlId, msgId, sysCmd, userCmd, flags);
    // With a queue every post not taken by HandleMessage waits there, answering the push result;
    // the handler sees it later through DeliverPostedMessage.
    if (m_pMsgQueue) return m_pMsgQueue->Push(rec);
    // Without a queue an unlocked handler takes the post at once; if it cleared this control the
    // post answers false and goes no further.
    if (m_pHandler && !(m_nHandlerFlags & GUI_HANDLER_LOCK)) {
        const uint32_t clears = m_nClearCount;
        if (m_pHandler->OnGUIMessage(rec) == 1) return true;
        if (clears != m_nClearCount) return false;
    }
    return PassOnToParent(true, rec.m_strCtrlID.GetBuffer(), msgId, sysCmd, rec.m_strUserCmdID.GetBuffer(),
                          flags);
}

bool CGUIControl3::CreateMessageQueue() {
    if (!m_pMsgQueue) {
        m_pMsgQueue = new CGUIMessageQueue;
    }
    // Creating a queue always succeeds and also sets WantTU.
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
    return true;
}

void CGUIControl3::DestroyMessageQueue() {
    // Nulled before the delete, so m_pMsgQueue never points at a freed queue.
    CGUIMessageQueue* queue = m_pMsgQueue;
    m_pMsgQueue = nullptr;
    delete queue;
}

CGUIMessageRecord* CGUIControl3::PopPostedMessage() {
    return m_pMsgQueue ? m_pMsgQueue->Pop() : nullptr;
}

void CGUIControl3::ClearMessageQueue() {
    if (m_pMsgQueue) m_pMsgQueue->Clear();
}

void CGUIControl3::DeliverPostedMessage() {
    // A locked handler leaves the queue untouched until it is unlocked.
    if (!m_pMsgQueue || (m_nHandlerFlags & GUI_HANDLER_LOCK)) return;
    const CGUIMessageRecord* next = m_pMsgQueue->Pop();
    if (!next) return;
    // Delivered from a copy: the handler may destroy the queue.
    CGUIMessageRecord msg;
    CopyMessageRecord(msg, *next);
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = m_nClearCount;
    // An answer of 1 consumes the message; otherwise it is posted on to the parent unless this
    // control was cleared meanwhile.
    if (m_pHandler && m_pHandler->OnGUIMessage(msg) == 1) return;
    if (clears != m_nClearCount) return;
    PassOnToParent(true, msg.m_strCtrlID.GetBuffer(), msg.m_nMsgID, msg.m_nSysCmdID,
                   msg.m_strUserCmdID.GetBuffer(), msg.m_nFlags);
}

void CGUIControl3::ProcessPostedMessages() {
    if (!m_pMsgQueue) return;
    TRefPtr<CGUIControl3> keep(this);
    const uint32_t clears = m_nClearCount;
    // Only what was queued when the call began: a handler that posts back into this queue
    // waits for the next update or call.
    for (int32_t left = m_pMsgQueue->GetCount(); left > 0; --left) {
        // Rechecked on every turn, since a handler may have destroyed the queue or locked itself.
        if (!m_pMsgQueue || (m_nHandlerFlags & GUI_HANDLER_LOCK)) return;
        DeliverPostedMessage();
        if (clears != m_nClearCount) return;
    }
}

// ---- Message arrays ----

bool SendAll(const CGUIMessageArray* messages, CGUIControl3* sender) {
    // A null array or sender answers false, as does a sender without a manager.
    if (!messages || !sender) return false;
    TRefPtr<CGUIControl3> keep(sender);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(sender->GetManager());
    if (!manager) return false;
    bool any = false;
    for (int32_t i = 0; i < messages->GetMessageCount(); ++i) {
        TRefPtr<CGUIMessage3CPI> m(messages->GetMessageObject(i));
        if (!m) continue;
        const CGUIMessageRecord& r = m->m_msg;
        TRefPtr<CGUIControl3> target =
            TRefPtr<CGUIControl3>::Adopt(manager->FindControl(r.m_strCtrlID.GetBuffer(), nullptr));
        if (target) {
            any |= target->SendMessage(target->GetID().GetBuffer(), r.m_nMsgID, r.m_nSysCmdID,
                                       r.m_strUserCmdID.GetBuffer(), r.m_nFlags);
        } else {
            any |= sender->SendMessage(r.m_strCtrlID.GetBuffer(), r.m_nMsgID, r.m_nSysCmdID,
                                       r.m_strUserCmdID.GetBuffer(), r.m_nFlags);
        }
    }
    // True when at least one send answered true.
    return any;
}

bool PostAll(const CGUIMessageArray* messages, CGUIControl3* control) {
    if (!messages || !control) return false;
    TRefPtr<CGUIControl3> keep(control);
    bool any = false;
    for (int32_t i = 0; i < messages->GetMessageCount(); ++i) {
        TRefPtr<CGUIMessage3CPI> m(messages->GetMessageObject(i));
        if (!m) continue;
        const CGUIMessageRecord& r = m->m_msg;
        // Every record is posted through this one control under its own ID, so HandleMessage here
        // acts only on records addressed to this control or on any record when the control's ID
        // never held text; the rest are queued or passed on.
        any |= control->PostMessage(r.m_strCtrlID.GetBuffer(), r.m_nMsgID, r.m_nSysCmdID,
                                    r.m_strUserCmdID.GetBuffer(), r.m_nFlags);
    }
    // True when at least one post answered true.
    return any;
}

} // namespace DI20
