/*
 * Implements a container that slides and fades between a hidden and an active place, with editor
 * properties, records and saved-game blocks. StartShowHide posts the pre-motion message list and
 * sets the show state. Update then moves m_fProgress between 0 and 1 at m_fHideSpeed, blends the
 * position, calls OnShown or OnHidden on arrival, and while shown counts m_fShowDelay down to hide
 * again. Mouse handlers and HandleMessage only start or reverse motions. Each step that posts
 * messages holds a reference to the panel and compares the clear count afterwards, stopping if a
 * message cleared it.
 */
#include "engine/gui/gui_hide_panel.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_record_parts.h"

namespace DI20 {

namespace {

constexpr int32_t kHidePanelVersion = 10;
constexpr int32_t kHidePanelBlockVersion = 1;

// Editor names for the anchor enums; both lists map to the values 0, 1, 2 that AnchorOffset reads.
const char16_t* const kAnchorVNames[3] = {u"Center", u"Top", u"Bottom"};
const char16_t* const kAnchorHNames[3] = {u"Center", u"Left", u"Right"};
const int32_t kAnchorValues[3] = {0, 1, 2};
const char16_t* const kUIMaskNames[3] = {u"OnMouseLBtn_Activate", u"OnMouseLBtn_Invert",
                                         u"OnMouseMove_Activate"};
// Paired by position with kUIMaskNames for the editor's flag list.
const uint32_t kUIMaskValues[3] = {GUI_HIDEPANEL_LBTN_ACTIVATE, GUI_HIDEPANEL_LBTN_INVERT,
                                   GUI_HIDEPANEL_MOVE_ACTIVATE};

CGUIHidePanel3* Panel(CEditParams* self) {
    return static_cast<CGUIHidePanel3*>(self);
}

// Builds one anchor property row for the member Anchor; setting it through the editor recomputes
// the anchor offsets at once, so the next blended position already uses the new anchor.
template <int32_t CGUIHidePanel3::*Anchor>
constexpr CGParamRow AnchorRow(const char16_t* name, const char16_t* caption,
                               const char16_t* const (&names)[3]) {
    return ParamRow(name, EPT_ENUM, caption)
        .template Member<Anchor>()
        .Enum(names, kAnchorValues)
        .Set([](CEditParams* self, const void* value) {
            Panel(self)->*Anchor = *static_cast<const int32_t*>(value);
            Panel(self)->RecalcLayout();
            return true;
        });
}

// The anchor offset along one axis: "Top" / "Left" (1) and "Bottom" / "Right" (2); any other value
// is the centre.
float AnchorOffset(int32_t anchor, float half, float sign) {
    // E.g. a half width of 100 with sign -1 (horizontal): Left gives -100, Right gives +100, and
    // Center gives 0.
    if (anchor == 1) return sign * half;
    if (anchor == 2) return -sign * half;
    return 0.0f;
}

// The list's messages are cleared before this panel drops its reference to it.
void DropArray(TRefPtr<CGUIMessageArray>& slot) {
    if (slot) slot->Clear();
    slot = nullptr;
}

} // namespace

// ---- Data block ----

bool CGUIHidePanelDataBlock::Save(CGFile& file) {
    // The container's block is written first, and Load reads in the same order; both stop on the
    // first failure.
    if (!CGUIContainerDataBlock::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIHidePanelDataBlock::Save");
    w.WriteInt32(kHidePanelBlockVersion);
    w.WriteFloat(m_fProgress);
    w.WriteBool8(m_blFixed);
    w.WriteInt32(m_nShowState);
    w.WriteFloat(m_fCountdown);
    return w.Ok();
}

bool CGUIHidePanelDataBlock::Load(CGFile& file) {
    if (!CGUIContainerDataBlock::Load(file)) return false;
    CGRecordReader r(file, u"CGUIHidePanelDataBlock::Load");
    // Only version 1 exists, so the value is read past and not checked.
    r.ReadInt32(); // version, any value
    m_fProgress = r.ReadFloat();
    m_blFixed = r.ReadBool8();
    m_nShowState = r.ReadInt32();
    m_fCountdown = r.ReadFloat();
    return r.Ok();
}

// ---- Properties ----

constinit const CGParamRow CGUIHidePanel3::s_paramRows[] = {
    ParamSection(u"HidePanel properties"),
    ParamRow(u"m_vPosActive", EPT_VEC3, u"Active position").Member<&CGUIHidePanel3::m_vPosActive>(),
    ParamRow(u"m_vPosHide", EPT_VEC3, u"Hide position").Member<&CGUIHidePanel3::m_vPosHide>(),
    AnchorRow<&CGUIHidePanel3::m_nAnchorActiveV>(u"m_nAnchorActiveV", u"AnchorActiveV", kAnchorVNames),
    AnchorRow<&CGUIHidePanel3::m_nAnchorHideV>(u"m_nAnchorHideV", u"AnchorHideV", kAnchorVNames),
    AnchorRow<&CGUIHidePanel3::m_nAnchorActiveH>(u"m_nAnchorActiveH", u"AnchorActiveH", kAnchorHNames),
    AnchorRow<&CGUIHidePanel3::m_nAnchorHideH>(u"m_nAnchorHideH", u"AnchorHideH", kAnchorHNames),
    ParamRow(u"m_fAlphaActive", EPT_FLOAT, u"Active alpha").Member<&CGUIHidePanel3::m_fAlphaActive>(),
    ParamRow(u"m_fAlphaHide", EPT_FLOAT, u"Hide alpha").Member<&CGUIHidePanel3::m_fAlphaHide>(),
    ParamRow(u"m_fHideSpeed", EPT_FLOAT, u"Hide Speed").Member<&CGUIHidePanel3::m_fHideSpeed>(),
    ParamRow(u"m_fShowDelay", EPT_FLOAT, u"Show Delay").Member<&CGUIHidePanel3::m_fShowDelay>(),
    ParamRow(u"m_blFixed", EPT_BOOL, u"Fixed")
        .Member<&CGUIHidePanel3::m_blFixed>()
        .Set([](CEditParams* self, const void* value) {
            Panel(self)->SetFixed(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_blFirstHide", EPT_BOOL, u"First Hide").Member<&CGUIHidePanel3::m_blFirstHide>(),
    ParamRow(u"m_nOnHideSysCmdID", EPT_ENUM, u"OnHide SysCmdID")
        .Member<&CGUIHidePanel3::m_nOnHideSysCmdID>()
        .Enum(g_szGUISysCommandNames, g_nGUISysCommandValues),
    ParamRow(u"m_strOnHideUserCmdID", EPT_STRING, u"OnHide UserCmdID")
        .Member<&CGUIHidePanel3::m_strOnHideUserCmdID>(),
    GUIMessageArrayRow<&CGUIHidePanel3::PeekOnPreShowArray>(u"m_pOnPreShowCmdMsgArray",
                                                            u"OnPreShow GUIMsg Array"),
    GUIMessageArrayRow<&CGUIHidePanel3::PeekOnPreHideArray>(u"m_pOnPreHideCmdMsgArray",
                                                            u"OnPreHide GUIMsg Array"),
    GUIMessageArrayRow<&CGUIHidePanel3::PeekOnShowArray>(u"m_pOnShowCmdMsgArray", u"OnShow GUIMsg Array"),
    GUIMessageArrayRow<&CGUIHidePanel3::PeekOnHideArray>(u"m_pOnHideCmdMsgArray", u"OnHide GUIMsg Array"),
    ParamRow(u"m_blSendMsgAlways", EPT_BOOL, u"Send Msg Always").Member<&CGUIHidePanel3::m_blSendMsgAlways>(),
    ParamRow(u"m_blWorkLikeContainer", EPT_BOOL, u"Work Like Container")
        .Member<&CGUIHidePanel3::m_blWorkLikeContainer>(),
    ParamRow(u"m_nUIMask", EPT_FLAGS, u"UIMask")
        .Member<&CGUIHidePanel3::m_nUIMask>()
        .Flags(kUIMaskNames, kUIMaskValues)
        .Set([](CEditParams* self, const void* value) {
            Panel(self)->SetUIMask(*static_cast<const int32_t*>(value));
            return true;
        }),
    ParamSectionEnd(u"__HidePanel properties"),
};
constinit const CGParamTable CGUIHidePanel3::s_paramTable =
    ParamTable(s_paramRows, &CGUIContainer3::s_paramTable);

// ---- Life ----

CGUIHidePanel3::CGUIHidePanel3() {
    m_nCLSID = 10;
    m_strID.Assign(u"hidepanel_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    // All four message lists exist from construction, so the editor rows have a list to show and
    // fill.
    m_pOnPreShowCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnPreHideCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnShowCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnHideCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIHidePanel3::~CGUIHidePanel3() {
    // Drops the four message lists, then lets the container clear its own state.
    CGUIHidePanel3::Clear();
}

void CGUIHidePanel3::Clear() {
    DropArray(m_pOnPreShowCmdMsgArray);
    DropArray(m_pOnPreHideCmdMsgArray);
    DropArray(m_pOnShowCmdMsgArray);
    DropArray(m_pOnHideCmdMsgArray);
    CGUIContainer3::Clear();
}

CGUIControl3* CGUIHidePanel3::Clone() {
    return CloneGUIControl(this);
}

void CGUIHidePanel3::CopyFrom(const CGUIControl3* other) {
    // When this yields null, none of the panel's own fields are copied.
    const auto* panel = CopyGUIBaseFrom<CGUIContainer3>(this, other, 10);
    if (!panel) return;
    m_vPosActive = panel->m_vPosActive;
    m_vPosHide = panel->m_vPosHide;
    m_blFixed = panel->m_blFixed;
    m_fHideSpeed = panel->m_fHideSpeed;
    m_fShowDelay = panel->m_fShowDelay;
    m_fAlphaActive = panel->m_fAlphaActive;
    m_fAlphaHide = panel->m_fAlphaHide;
    m_nOnHideSysCmdID = panel->m_nOnHideSysCmdID;
    m_strOnHideUserCmdID.Assign(panel->m_strOnHideUserCmdID);
    m_blFirstHide = panel->m_blFirstHide;
    // The anchor offsets are copied too, so the copy can blend positions before any RecalcLayout;
    // progress, show state and countdown keep the copy's own values.
    m_vActiveOffset = panel->m_vActiveOffset;
    m_vHideOffset = panel->m_vHideOffset;
    m_nAnchorActiveV = panel->m_nAnchorActiveV;
    m_nAnchorHideV = panel->m_nAnchorHideV;
    m_nAnchorActiveH = panel->m_nAnchorActiveH;
    m_nAnchorHideH = panel->m_nAnchorHideH;
    m_blSendMsgAlways = panel->m_blSendMsgAlways;
    m_blWorkLikeContainer = panel->m_blWorkLikeContainer;
    // Each list is copied into this panel's own list rather than shared.
    CopyGUIMessageArray(m_pOnPreShowCmdMsgArray, panel->m_pOnPreShowCmdMsgArray);
    CopyGUIMessageArray(m_pOnPreHideCmdMsgArray, panel->m_pOnPreHideCmdMsgArray);
    CopyGUIMessageArray(m_pOnShowCmdMsgArray, panel->m_pOnShowCmdMsgArray);
    CopyGUIMessageArray(m_pOnHideCmdMsgArray, panel->m_pOnHideCmdMsgArray);
}

void CGUIHidePanel3::SetUIMask(int32_t mask) {
    // E.g. mask 0x3 (activate and invert) is stored as 0x2: invert wins, which matches the mouse
    // handler testing invert first.
    if (mask & GUI_HIDEPANEL_LBTN_INVERT) mask &= ~GUI_HIDEPANEL_LBTN_ACTIVATE;
    m_nUIMask = mask;
}

void CGUIHidePanel3::SetFixed(bool fixed) {
    m_blFixed = fixed;
    // Fixing the panel starts a show; unfixing starts a hide, with the matching pre-motion
    // messages.
    StartShowHide(fixed);
}

// ---- Motion ----

void CGUIHidePanel3::Show() {
    if (m_nShowState != GUI_HIDEPANEL_SHOWN) StartShowHide(true);
}

void CGUIHidePanel3::StartShowHide(bool show) {
    // Held because the pre-motion messages may release the panel elsewhere while they run.
    TRefPtr<CGUIHidePanel3> keep(this);
    const uint32_t clears = GetClearCount();
    TRefPtr<CGUIMessageArray> messages(show ? m_pOnPreShowCmdMsgArray : m_pOnPreHideCmdMsgArray);
    PostAll(messages.Get(), this);
    // A changed clear count means a message cleared the panel, and its motion state is then left
    // alone.
    if (clears != GetClearCount()) return;
    // Cancels any pending auto-hide; Update starts a new countdown when the panel arrives at
    // SHOWN.
    m_fCountdown = -1.0f;
    if (!m_blFixed) {
        m_nShowState = show ? GUI_HIDEPANEL_SHOWING : GUI_HIDEPANEL_HIDING;
    } else if (m_nShowState != GUI_HIDEPANEL_SHOWN) {
        // A fixed panel never hides: a hide request becomes a show, and a panel already SHOWN
        // keeps its state.
        m_nShowState = GUI_HIDEPANEL_SHOWING;
    }
}

void CGUIHidePanel3::Invert() {
    m_fCountdown = -1.0f;
    if (!m_blFixed) {
        // Positive states (showing, shown) turn into hiding and negative ones (hiding, hidden)
        // into showing; RESTING (0) stays as it is.
        if (m_nShowState > 0) {
            m_nShowState = GUI_HIDEPANEL_HIDING;
        } else if (m_nShowState < 0) {
            m_nShowState = GUI_HIDEPANEL_SHOWING;
        }
    } else if (m_nShowState != GUI_HIDEPANEL_SHOWN) {
        m_nShowState = GUI_HIDEPANEL_SHOWING;
    }
}

void CGUIHidePanel3::OnShown() {
    TRefPtr<CGUIMessageArray> messages(m_pOnShowCmdMsgArray);
    PostAll(messages.Get(), this);
}

void CGUIHidePanel3::OnHidden() {
    TRefPtr<CGUIHidePanel3> keep(this);
    const uint32_t clears = GetClearCount();
    if (m_nOnHideSysCmdID != GUISC_None || m_strOnHideUserCmdID.HasText()) {
        CGString user;
        // The user text is copied first, so the post reads a copy rather than the panel's own
        // string while messages run.
        user.Assign(m_strOnHideUserCmdID);
        PostMessage(nullptr, c_nGUIMsg3_Command, m_nOnHideSysCmdID, user.GetBuffer(), 0);
        // If the command cleared the panel, the on-hide list is not posted.
        if (clears != GetClearCount()) return;
    }
    TRefPtr<CGUIMessageArray> messages(m_pOnHideCmdMsgArray);
    PostAll(messages.Get(), this);
}

CGVec3 CGUIHidePanel3::BlendPosition(bool withOffsets) const {
    CGVec3 active = m_vPosActive;
    CGVec3 hide = m_vPosHide;
    // Each end is moved by its anchor offset only when asked; ApplyDataBlock passes false.
    if (withOffsets) {
        active.Set(active.x + m_vActiveOffset.x, active.y + m_vActiveOffset.y, active.z + m_vActiveOffset.z);
        hide.Set(hide.x + m_vHideOffset.x, hide.y + m_vHideOffset.y, hide.z + m_vHideOffset.z);
    }
    return LerpVector3(active, hide, m_fProgress);
}

void CGUIHidePanel3::Update(float seconds) {
    // A panel that works like a container skips all motion and auto-hiding and just updates its
    // children.
    if (m_blWorkLikeContainer) {
        CGUIContainer3::Update(seconds);
        return;
    }
    TRefPtr<CGUIHidePanel3> keep(this);
    const uint32_t clears = GetClearCount();
    // The state before this step decides the blend below, so the frame that reaches SHOWN or
    // HIDDEN still places the panel at the end point.
    const int32_t state = m_nShowState;
    if (state == GUI_HIDEPANEL_SHOWING) {
        // E.g. speed 8 and a 1/60 s step add about 0.133, so a show from 0 takes eight frames; the
        // clamp below keeps progress at most 1.
        m_fProgress += seconds * m_fHideSpeed;
        if (m_fProgress >= 1.0f) {
            m_fProgress = 1.0f;
            m_nShowState = GUI_HIDEPANEL_SHOWN;
            // The auto-hide countdown starts from the show delay on arrival.
            m_fCountdown = m_fShowDelay;
            OnShown();
            if (clears != GetClearCount()) return;
        }
    } else if (state == GUI_HIDEPANEL_HIDING) {
        m_fProgress -= seconds * m_fHideSpeed;
        if (m_fProgress <= 0.0f) {
            m_fProgress = 0.0f;
            m_nShowState = GUI_HIDEPANEL_HIDDEN;
            OnHidden();
            if (clears != GetClearCount()) return;
        }
    }
    // RESTING also gets the blended position on each step.
    if (state == GUI_HIDEPANEL_SHOWING || state == GUI_HIDEPANEL_HIDING || state == GUI_HIDEPANEL_RESTING) {
        m_vPos = BlendPosition(true);
    } else if (!m_blFixed && !m_blHover && m_fCountdown >= 0.0f) {
        // A negative countdown means no auto-hide is pending, and hovering pauses it. E.g. delay
        // 0.8 with 0.5 s steps gives 0.3, then -0.2, which starts the hide.
        m_fCountdown -= seconds;
        if (m_fCountdown <= 0.0f) {
            StartShowHide(false);
            if (clears != GetClearCount()) return;
        }
    }
    CGUIContainer3::Update(seconds);
}

float CGUIHidePanel3::GetWorldAlpha() const {
    // E.g. hide alpha 0, active alpha 1 and progress 0.25 give a factor of 0.25, which then scales
    // the container's world alpha.
    const float factor = (1.0f - m_fProgress) * m_fAlphaHide + m_fProgress * m_fAlphaActive;
    return factor * CGUIContainer3::GetWorldAlpha();
}

void CGUIHidePanel3::RecalcLayout() {
    // The container updates m_rcContainerRect first, and the offsets are then half of its size.
    CGUIContainer3::RecalcLayout();
    const CGRect& r = m_rcContainerRect;
    const float hw = (r.right - r.left) / 2.0f;
    const float hh = (r.bottom - r.top) / 2.0f;
    // Horizontal offsets use sign -1 and vertical ones +1: for a rect 200 wide and 100 high, Left
    // gives -100, Right +100, Top +50 and Bottom -50.
    m_vHideOffset.Set(AnchorOffset(m_nAnchorHideH, hw, -1.0f), AnchorOffset(m_nAnchorHideV, hh, 1.0f), 0.0f);
    m_vActiveOffset.Set(AnchorOffset(m_nAnchorActiveH, hw, -1.0f), AnchorOffset(m_nAnchorActiveV, hh, 1.0f),
                        0.0f);
}

// ---- Messages and mouse ----

bool CGUIHidePanel3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                   const char16_t* userCmd, int32_t flags) {
    if (msgId == c_nGUIMsg3_Command && !m_blWorkLikeContainer) {
        // A command for another control id returns false here and does not reach the container
        // either.
        if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
        switch (sysCmd) {
            case GUISC_FixHidePanel:
                // flags carries the new fixed setting; a fixed panel then shows, and an unfixed
                // one starts hiding.
                m_blFixed = flags != 0;
                StartShowHide(m_blFixed);
                return true;
            case GUISC_Show:
                if (m_nShowState == GUI_HIDEPANEL_SHOWN) {
                    // Already shown: only the countdown restarts, and the on-show messages repeat
                    // when m_blSendMsgAlways is set.
                    m_fCountdown = m_fShowDelay;
                    if (m_blSendMsgAlways) OnShown();
                } else {
                    StartShowHide(true);
                }
                return true;
            case GUISC_Hide:
                if (m_nShowState != GUI_HIDEPANEL_HIDDEN) {
                    StartShowHide(false);
                } else if (m_blSendMsgAlways) {
                    // Already hidden: there is no motion, but the on-hide command and messages
                    // repeat.
                    OnHidden();
                }
                return true;
            case GUISC_InvertShowHide:
                Invert();
                return true;
            default:
                break;
        }
    }
    return CGUIContainer3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

int32_t CGUIHidePanel3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIHidePanel3> keep(this);
    const uint32_t clears = GetClearCount();
    const int32_t code = CGUIContainer3::OnMouseLBtnDown(x, y, keys);
    // If the base call cleared the panel, nothing more of it is touched.
    if (clears != GetClearCount()) return code;
    // Hover follows whether the container took the hit, and it pauses the auto-hide in Update.
    m_blHover = (code & GUI_HIT_TAKEN) != 0;
    if (m_blWorkLikeContainer) return code;
    // Invert is tested first; SetUIMask keeps the editor from setting both left-button flags at
    // once.
    if (m_nUIMask & GUI_HIDEPANEL_LBTN_INVERT) {
        Invert();
    } else if ((m_nUIMask & GUI_HIDEPANEL_LBTN_ACTIVATE) && m_nShowState <= 0) {
        // Only a state of 0 or below (resting, hiding, hidden) starts a show; a panel that is
        // showing or shown is left alone.
        StartShowHide(true);
    }
    return code;
}

int32_t CGUIHidePanel3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIHidePanel3> keep(this);
    const uint32_t clears = GetClearCount();
    const int32_t code = CGUIContainer3::OnMouseMove(x, y, keys);
    if (clears != GetClearCount()) return code;
    m_blHover = (code & GUI_HIT_TAKEN) != 0;
    // Hover activation ignores the left-button flags and only ever starts a show.
    if ((m_nUIMask & GUI_HIDEPANEL_MOVE_ACTIVATE) && !m_blWorkLikeContainer && m_nShowState <= 0)
        StartShowHide(true);
    return code;
}

void CGUIHidePanel3::OnMouseLeave(uint32_t keys) {
    (void)keys;
    // Ending the hover lets the auto-hide countdown resume on the next Update.
    m_blHover = false;
}

// ---- Records ----

bool CGUIHidePanel3::Save(CGFile& file) {
    if (!CGUIContainer3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIHidePanel3::Save");
    // The field order is the record layout. Newer fields come after older ones under a higher
    // version, so Load can stop early for older records.
    w.WriteInt32(kHidePanelVersion);
    w.WriteVec3(m_vPosActive);
    w.WriteVec3(m_vPosHide);
    w.WriteFloat(m_fHideSpeed);
    w.WriteFloat(m_fShowDelay);
    w.WriteBool8(m_blFixed);
    w.WriteFloat(m_fAlphaActive);
    w.WriteFloat(m_fAlphaHide);
    w.WriteInt32(m_nOnHideSysCmdID);
    w.WriteString(m_strOnHideUserCmdID);
    w.WriteBool8(m_blFirstHide);
    w.WriteInt32(m_nUIMask);
    WriteGUIMessageArray(w, file, m_pOnHideCmdMsgArray);
    WriteGUIMessageArray(w, file, m_pOnShowCmdMsgArray);
    w.WriteInt32(m_nAnchorHideV);
    w.WriteInt32(m_nAnchorActiveV);
    w.WriteInt32(m_nAnchorHideH);
    w.WriteInt32(m_nAnchorActiveH);
    w.WriteBool8(m_blSendMsgAlways);
    WriteGUIMessageArray(w, file, m_pOnPreHideCmdMsgArray);
    WriteGUIMessageArray(w, file, m_pOnPreShowCmdMsgArray);
    w.WriteBool8(m_blWorkLikeContainer);
    return w.Ok();
}

bool CGUIHidePanel3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIContainer3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIHidePanel3::Load");
    // Each version adds fields after the older ones; a version 1 record ends after the fixed flag,
    // and the later fields keep their current values.
    const int32_t version = r.ReadInt32();
    m_vPosActive = r.ReadVec3();
    m_vPosHide = r.ReadVec3();
    m_fHideSpeed = r.ReadFloat();
    m_fShowDelay = r.ReadFloat();
    m_blFixed = r.ReadBool8();
    if (version >= 2) {
        m_fAlphaActive = r.ReadFloat();
        m_fAlphaHide = r.ReadFloat();
    }
    if (version >= 3) {
        m_nOnHideSysCmdID = r.ReadInt32();
        r.ReadString(m_strOnHideUserCmdID);
    }
    if (version >= 4) m_blFirstHide = r.ReadBool8();
    if (version >= 5) {
        m_nUIMask = r.ReadInt32();
        // Lists are read only while the reader is still good, so a failed read does not go on into
        // the file.
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnHideCmdMsgArray);
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnShowCmdMsgArray);
    }
    if (version >= 6) {
        m_nAnchorHideV = r.ReadInt32();
        m_nAnchorActiveV = r.ReadInt32();
    }
    if (version >= 7) {
        m_nAnchorHideH = r.ReadInt32();
        m_nAnchorActiveH = r.ReadInt32();
    }
    if (version >= 8) m_blSendMsgAlways = r.ReadBool8();
    if (version >= 9) {
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnPreHideCmdMsgArray);
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnPreShowCmdMsgArray);
    }
    if (version >= 10) m_blWorkLikeContainer = r.ReadBool8();
    if (!r.Ok()) return false;
    // Offsets are recomputed before the first motion. The panel then starts hiding when
    // m_blFirstHide is set, otherwise showing, and either way its pre-motion messages are posted
    // during Load.
    RecalcLayout();
    StartShowHide(!m_blFirstHide);
    return true;
}

// ---- Data blocks ----

CGUIControlDataBlock* CGUIHidePanel3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_HIDE_PANEL);
}

bool CGUIHidePanel3::StoreDataBlock(CGUIControlDataBlock* block) {
    // The block must be of this panel's kind, and the container must first have stored its own
    // part.
    if (!CGUIContainer3::StoreDataBlock(block) || block->GetKind() != GUI_BLOCK_HIDE_PANEL) return false;
    auto* panel = static_cast<CGUIHidePanelDataBlock*>(block);
    panel->m_fProgress = m_fProgress;
    panel->m_blFixed = m_blFixed;
    panel->m_nShowState = m_nShowState;
    panel->m_fCountdown = m_fCountdown;
    return true;
}

bool CGUIHidePanel3::ApplyDataBlock(CGUIControlDataBlock* block) {
    if (!CGUIContainer3::ApplyDataBlock(block) || block->GetKind() != GUI_BLOCK_HIDE_PANEL) return false;
    const auto* panel = static_cast<const CGUIHidePanelDataBlock*>(block);
    // Restores the motion part-way, so Update continues from this progress, state and countdown.
    m_fProgress = panel->m_fProgress;
    m_blFixed = panel->m_blFixed;
    m_nShowState = panel->m_nShowState;
    m_fCountdown = panel->m_fCountdown;
    // The restored place is the blend of the raw positions; the anchors apply from the next motion.
    m_vPos = BlendPosition(false);
    return true;
}

} // namespace DI20
