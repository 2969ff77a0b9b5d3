/*
 * Implements the push button: four state geometries chosen by the state flags, an optional label,
 * and an active rectangle for hits. The mouse handlers move the state between normal, over and
 * pressed and run the command on release, or on the press when m_blCommandToOnLBtnDown is set. A
 * hover timer, advanced in OnMouseMove and Update, posts the mouse-over messages once for each
 * hover, and leaving posts the mouse-leave messages. Render draws blink and fade overlays with the
 * over geometry. Save writes a version-18 block after the control's record, and Load reads older
 * versions field by field.
 */
#include "engine/gui/gui_button.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_state_value.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

namespace {

// Load reads the fields added after version 1 only when the stored version is high enough; the
// newest ones need 18.
constexpr int32_t kButtonBlockVersion = 18;

// Stores the geometry of a slot (normal, over, press, disable) under the slot's state.
void SetSlotGeometry(CGUIButton3* button, int32_t slot, CGExpSimpleGeometryR* geometry) {
    // The slot must be 0 to 3. The flag chosen here leads back to the same slot through
    // GetStateGeometryIndex: normal to 0, over to 1, press to 2, disable to 3.
    constexpr int32_t kFlags[4] = {GUI_STATE_NORMAL, GUI_STATE_MOUSE_OVER, GUI_STATE_MOUSE_PRESSED,
                                   GUI_STATE_DISABLED};
    button->SetStateGeometry(kFlags[slot], geometry);
}

// A row for one of the four state geometries.
template <int32_t Slot>
constexpr CGParamRow GeometryRow(const char16_t* name, const char16_t* caption) {
    // Binds the row to PeekGeometry for reading and to SetSlotGeometry for writing, with the slot
    // fixed at compile time.
    return GUIGeometryRow<&CGUIButton3::PeekGeometry, &SetSlotGeometry, Slot>(name, caption);
}

} // namespace

// ---- Properties ----

constinit const CGParamRow CGUIButton3::s_paramRows[] = {
    ParamSection(u"Button properties"),
    ParamRow(u"m_blActiveAreaEnable", EPT_BOOL, u"Active Area Enable")
        .Member<&CGUIButton3::m_blActiveAreaEnable>(),
    ParamRow(u"m_blOnlyActiveAreaCollision", EPT_BOOL, u"ONLY Active Area Collizion")
        .Member<&CGUIButton3::m_blOnlyActiveAreaCollision>(),
    ParamRow(u"m_blDrawActiveRect", EPT_BOOL, u"Draw Active Area").Member<&CGUIButton3::m_blDrawActiveRect>(),
    ParamRow(u"m_rcActiveArea", EPT_RECT, u"Active Area").Member<&CGUIButton3::m_rcActiveArea>(),
    DI20_GUI_COMMAND_ID_ROWS(CGUIButton3),
    GeometryRow<0>(u"m_pNormalGeometry", u"Normal Geometry"),
    GeometryRow<1>(u"m_pOverGeometry", u"Over Geometry"),
    GeometryRow<2>(u"m_pPressGeometry", u"Click Geometry"),
    GeometryRow<3>(u"m_pDisableGeometry", u"Disable Geometry"),
    DI20_GUI_STATE_TEXT_COLOR_ROWS(CGUIButton3),
    ParamRow(u"m_vTxtDeltaN", EPT_VEC2, u"TextDelta Normal").Member<&CGUIButton3::m_vTxtDeltaN>(),
    ParamRow(u"m_vTxtDeltaMO", EPT_VEC2, u"TextDelta MouseOver").Member<&CGUIButton3::m_vTxtDeltaMO>(),
    ParamRow(u"m_vTxtDeltaMC", EPT_VEC2, u"TextDelta MouseClick").Member<&CGUIButton3::m_vTxtDeltaMC>(),
    ParamRow(u"m_vTxtDeltaDis", EPT_VEC2, u"TextDelta Disabled").Member<&CGUIButton3::m_vTxtDeltaDis>(),
    GUITextEnableRow<CGUIButtonBase3>(),
    GUITextRow<CGUIButtonBase3>(),
    ParamRow(u"m_strLevelSysCmdID", EPT_STRING, u"Level SysCmdID").Member<&CGUIButton3::m_strLevelSysCmdID>(),
    DI20_GUI_BUTTON_CHANEL_ROWS(CGUIButton3),
    ParamRow(u"m_fOnMouseOverExecCmdDelay", EPT_FLOAT, u"OnMouseOver ExecCmd Delay")
        .Member<&CGUIButton3::m_fOnMouseOverExecCmdDelay>()
        .Set([](CEditParams* self, const void* value) {
            // A changed delay also adds GUI_FLAG_WANT_TU, as ModifyGUIFlags takes the flags to
            // remove first and the flags to add second.
            auto* button = static_cast<CGUIButton3*>(self);
            button->m_fOnMouseOverExecCmdDelay = *static_cast<const float*>(value);
            button->ModifyGUIFlags(0, GUI_FLAG_WANT_TU);
            return true;
        }),
    GUIMessageArrayRow<&CGUIButton3::PeekOnMouseOverArray>(u"m_pOnMouseOverCmdMsgArray",
                                                           u"OnMouseOver GUIMsg Array"),
    GUIMessageArrayRow<&CGUIButton3::PeekOnMouseLeaveArray>(u"m_pOnMouseLeaveCmdMsgArray",
                                                            u"OnMouseLeave GUIMsg Array"),
    ParamRow(u"m_blEnableFadeMouseOver", EPT_BOOL, u"Enable FadeMouseOver")
        .Member<&CGUIButton3::m_blEnableFadeMouseOver>(),
    ParamRow(u"m_fFadeMouseOverTime", EPT_FLOAT, u"FadeMouseOver Time")
        .Member<&CGUIButton3::m_fFadeMouseOverTime>()
        .Set([](CEditParams* self, const void* value) {
            auto* button = static_cast<CGUIButton3*>(self);
            button->m_fFadeMouseOverTime = *static_cast<const float*>(value);
            // The fade time also adds GUI_FLAG_WANT_TU, since the fade counts down in Update.
            button->ModifyGUIFlags(0, GUI_FLAG_WANT_TU);
            return true;
        }),
    ParamRow(u"m_blBlinkMode", EPT_BOOL, u"Blink Mode")
        .Member<&CGUIButton3::m_blBlinkMode>()
        .Set([](CEditParams* self, const void* value) {
            auto* button = static_cast<CGUIButton3*>(self);
            // Goes through SetBlinkMode so that the flag and the blink value change with the mode;
            // the current speed is kept.
            button->SetBlinkMode(*static_cast<const bool*>(value), button->m_fDA);
            return true;
        }),
    ParamRow(u"m_fDA", EPT_FLOAT, u"Blink Speed").Member<&CGUIButton3::m_fDA>(),
    ParamRow(u"m_blCommandToOnLBtnDown", EPT_BOOL, u"Command To LBtnDown")
        .Member<&CGUIButton3::m_blCommandToOnLBtnDown>(),
    ParamSectionEnd(u"__Button properties"),
};
// The control's table is passed as the next table, after the button's rows.
constinit const CGParamTable CGUIButton3::s_paramTable = ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIButton3::CGUIButton3() : CGUIButtonBase3(GUI_BLOCK_BUTTON) {
    // 5 is the class id that CopyFrom checks. The two arrays are created here so that the
    // mouse-over and mouse-leave rows have arrays to edit.
    m_nCLSID = 5;
    m_strID.Append(u"btn_");
    m_pOnMouseOverCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnMouseLeaveCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIButton3::~CGUIButton3() {
    // The qualified call runs this class's Clear during destruction.
    CGUIButton3::Clear();
}

// The button's own references and strings are dropped before the base clears its part.
void CGUIButton3::Clear() {
    m_pOnMouseOverCmdMsgArray = nullptr;
    m_pOnMouseLeaveCmdMsgArray = nullptr;
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        geometry = nullptr;
    m_strLevelSysCmdID.Empty();
    m_strUserCmdID.Empty();
    CGUIButtonBase3::Clear();
}

CGUIControl3* CGUIButton3::Clone() {
    return CloneGUIControl(this);
}

void CGUIButton3::CopyFrom(const CGUIControl3* other) {
    // A null result leaves every field of this button as it was.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 5);
    if (!b) return;
    CopyButtonParts(*b);
    m_vTxtDeltaN = b->m_vTxtDeltaN;
    m_vTxtDeltaMO = b->m_vTxtDeltaMO;
    m_vTxtDeltaMC = b->m_vTxtDeltaMC;
    m_vTxtDeltaDis = b->m_vTxtDeltaDis;
    m_blBlinkMode = b->m_blBlinkMode;
    m_fBlinkValue = b->m_fBlinkValue;
    m_fDA = b->m_fDA;
    m_strLevelSysCmdID.Assign(b->m_strLevelSysCmdID);
    m_fOnMouseOverExecCmdDelay = b->m_fOnMouseOverExecCmdDelay;
    m_blEnableFadeMouseOver = b->m_blEnableFadeMouseOver;
    m_fFadeMouseOverTime = b->m_fFadeMouseOverTime;
    // The run-time fade and blink values are copied along with the settings.
    m_fFadeRemaining = b->m_fFadeRemaining;
    m_blCommandToOnLBtnDown = b->m_blCommandToOnLBtnDown;
    for (int i = 0; i < 4; ++i)
        m_arrGeometry[i].Reset(b->m_arrGeometry[i]);
    CopyGUIMessageArray(m_pOnMouseOverCmdMsgArray, b->m_pOnMouseOverCmdMsgArray);
    CopyGUIMessageArray(m_pOnMouseLeaveCmdMsgArray, b->m_pOnMouseLeaveCmdMsgArray);
}

// ---- Parts ----

void CGUIButton3::SetBlinkMode(bool on, float speed) {
    // Turning blink on adds GUI_FLAG_WANT_TU and turning it off removes it. The value starts at 0
    // when on, so the overlay rises from invisible, and is set to 1 when off.
    ModifyGUIFlags(on ? 0 : GUI_FLAG_WANT_TU, on ? GUI_FLAG_WANT_TU : 0);
    m_blBlinkMode = on;
    m_fDA = speed;
    m_fBlinkValue = on ? 0.0f : 1.0f;
}

int32_t CGUIButton3::GetStateGeometryIndex(int32_t stateFlags) {
    // The checks run in order of priority: flags with both disabled and over give 3. Flags with
    // none of the four bits give -1.
    if (stateFlags & GUI_STATE_DISABLED) return 3;
    if (stateFlags & GUI_STATE_NORMAL) return 0;
    if (stateFlags & GUI_STATE_MOUSE_OVER) return 1;
    if (stateFlags & GUI_STATE_MOUSE_PRESSED) return 2;
    return -1;
}

bool CGUIButton3::SetStateGeometry(int32_t stateFlags, CGExpSimpleGeometryR* geometry) {
    const int32_t index = GetStateGeometryIndex(stateFlags);
    // An unknown state stores nothing. Otherwise the slot takes the geometry, and null empties it
    // and answers false.
    if (index < 0) return false;
    m_arrGeometry[index].Reset(geometry);
    return geometry != nullptr;
}

CGVec2 CGUIButton3::GetStateTextDelta() const {
    return PickGUIStateValue(m_nCtrlStateFlags, m_vTxtDeltaN, m_vTxtDeltaMO, m_vTxtDeltaMC, m_vTxtDeltaDis);
}

void CGUIButton3::ReturnToNormal() {
    // The fade starts only when leaving over or pressed. Update counts m_fFadeRemaining down, and
    // Render draws the over geometry with the part of the fade left.
    if (m_blEnableFadeMouseOver && (m_nCtrlStateFlags & (GUI_STATE_MOUSE_OVER | GUI_STATE_MOUSE_PRESSED)))
        m_fFadeRemaining = m_fFadeMouseOverTime;
    SetStateFlags(GUI_STATE_NORMAL);
}

// ---- Commands ----

void CGUIButton3::DoCommand(uint32_t keys) {
    // The button and its manager are held because a command handler may close the window.
    TRefPtr<CGUIButton3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // When RunGUICommand answers false, the level system command is not run either.
    if (!RunGUICommand(this, m_nSysCmdID, m_strUserCmdID, m_pOnCmdMsgArray, m_pChanelCmd, m_strChanelID,
                       keys))
        return;
    if (m_strLevelSysCmdID.HasText() && manager) {
        CGString command;
        command.Assign(m_strLevelSysCmdID);
        manager->ExecLevelSysCommand(command.GetText());
    }
}

void CGUIButton3::OnMouseOverCommand(uint32_t keys) {
    (void)keys;
    TRefPtr<CGUIButton3> keep(this);
    // A local reference keeps the array alive if a handler clears the button, since Clear drops
    // the member.
    TRefPtr<CGUIMessageArray> messages(m_pOnMouseOverCmdMsgArray);
    PostAll(messages.Get(), this);
}

bool CGUIButton3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                const char16_t* userCmd, int32_t flags) {
    // A null control ID matches any button; otherwise the ID must match exactly.
    if (ctrlId && !(m_strID.Compare(ctrlId) == 0)) return false;
    if (msgId == c_nGUIMsg3_Command) {
        switch (sysCmd) {
            case GUISC_BlinkModeOn:
                SetBlinkMode(true, m_fDA);
                return true;
            case GUISC_BlinkModeOff:
                SetBlinkMode(false, m_fDA);
                return true;
            // Both command codes run the command, with the message flags passed as the keys.
            case GUISC_CommandOn:
            case GUISC_CommandOff:
                DoCommand(static_cast<uint32_t>(flags));
                return true;
            default:
                break;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

void CGUIButton3::ShowForSysCommand(const char16_t* commandId, bool enabled) {
    // Only a command ID equal to m_strLevelSysCmdID applies. Enabling shows the button and clears
    // its disabled state; disabling hides it and disables it.
    if (!m_strLevelSysCmdID.HasText() || !commandId || m_strLevelSysCmdID.Compare(commandId) != 0) return;
    ModifyGUIFlags(enabled ? 0 : GUI_FLAG_VISIBLE, enabled ? GUI_FLAG_VISIBLE : 0);
    ModifyStateFlags(enabled ? GUI_STATE_DISABLED : 0, enabled ? 0 : GUI_STATE_DISABLED);
}

void CGUIButton3::OnSysCommandEnabled(const char16_t* commandId) {
    ShowForSysCommand(commandId, true);
}

void CGUIButton3::OnSysCommandDisabled(const char16_t* commandId) {
    ShowForSysCommand(commandId, false);
}

// ---- Mouse ----

int32_t CGUIButton3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    const bool enabled = IsInputEnabled();
    if (code & GUI_HIT_TAKEN) {
        // m_blPressed records that the press began on this button, and the release runs the
        // command only then. The hover state is set to done so that no mouse-over command fires
        // during the press.
        m_blPressed = true;
        m_nMouseOverState = GUI_MOUSEOVER_DONE;
        SetStateFlags(GUI_STATE_MOUSE_PRESSED);
        code |= GUI_HIT_CAUGHT;
        if (m_blCommandToOnLBtnDown) {
            // Cleared before the command so that the release does not run it a second time.
            m_blPressed = false;
            DoCommand(keys);
        }
    } else {
        // A press elsewhere ends any press here, but the state goes back to normal only while
        // input is enabled.
        m_blPressed = false;
        if (enabled) {
            ReturnToNormal();
        }
    }
    UpdateTextColor();
    return code;
}

int32_t CGUIButton3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseLBtnUp(x, y, keys);
    // Read before the command, which may change the state flags.
    const bool disabled = (m_nCtrlStateFlags & GUI_STATE_DISABLED) != 0;
    if (code & GUI_HIT_TAKEN) {
        // The command runs only when the button is shown pressed, the press began here and the
        // command was not already run on the press.
        if ((m_nCtrlStateFlags & GUI_STATE_MOUSE_PRESSED) && m_blPressed && !m_blCommandToOnLBtnDown) {
            const uint32_t clears = GetClearCount();
            DoCommand(keys);
            // If the command cleared the button, the handler returns without touching its state.
            if (GetClearCount() != clears) return code | GUI_HIT_CAUGHT;
        }
        m_blPressed = false;
        // Checked again, because the command may have disabled the button.
        if (!(m_nCtrlStateFlags & GUI_STATE_DISABLED)) SetStateFlags(GUI_STATE_MOUSE_OVER);
        code |= GUI_HIT_CAUGHT;
    } else if ((m_nGUICtrlFlags & GUI_FLAG_WANT_UI) && !disabled) {
        ReturnToNormal();
    }
    UpdateTextColor();
    return code;
}

int32_t CGUIButton3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if (code & GUI_HIT_TAKEN) {
        code |= GUI_HIT_CAUGHT;
        // With key bit 0x1 set the button is shown pressed, and the hover state goes back to idle
        // so that timing starts again after the release.
        if (keys & 0x1u) {
            m_nMouseOverState = GUI_MOUSEOVER_IDLE;
            SetStateFlags(GUI_STATE_MOUSE_PRESSED);
        } else {
            SetStateFlags(GUI_STATE_MOUSE_OVER);
            // The first move over the button starts the hover timer. With a delay of 0 the command
            // fires on that same move; a longer delay is reached in Update. Once done, the command
            // does not fire again until a miss or a leave sets the state back to idle.
            if (m_nMouseOverState == GUI_MOUSEOVER_IDLE) {
                m_nMouseOverState = GUI_MOUSEOVER_TIMING;
                m_fMouseOverTimer = 0.0f;
            }
            if (m_nMouseOverState == GUI_MOUSEOVER_TIMING &&
                m_fOnMouseOverExecCmdDelay <= m_fMouseOverTimer) {
                m_nMouseOverState = GUI_MOUSEOVER_DONE;
                OnMouseOverCommand(keys);
            }
        }
    } else if (IsInputEnabled()) {
        // Moving off the button resets the hover timing and, while input is enabled, the state.
        m_nMouseOverState = GUI_MOUSEOVER_IDLE;
        ReturnToNormal();
    }
    UpdateTextColor();
    return code;
}

void CGUIButton3::OnMouseLeave(uint32_t keys) {
    TRefPtr<CGUIButton3> keep(this);
    // The hover state is reset before the base handler, and the leave messages are posted last,
    // through a local reference to the array.
    m_nMouseOverState = GUI_MOUSEOVER_IDLE;
    CGUIControl3::OnMouseLeave(keys);
    if (IsInputEnabled()) {
        ReturnToNormal();
    }
    UpdateTextColor();
    m_blPressed = false;
    TRefPtr<CGUIMessageArray> messages(m_pOnMouseLeaveCmdMsgArray);
    PostAll(messages.Get(), this);
}

// ---- Time ----

void CGUIButton3::Update(float seconds) {
    TRefPtr<CGUIButton3> keep(this);
    // The button is held and the clear count compared so that a Clear made during the base update
    // stops this pass.
    const uint32_t clears = GetClearCount();
    CGUIControl3::Update(seconds);
    if (GetClearCount() != clears) return;
    if (m_blBlinkMode) {
        // The value bounces between 0 and 1 by reversing the speed at each end: at a speed of 2 it
        // rises from 0 to 1 in 0.5 s and falls back in the next 0.5 s.
        m_fBlinkValue += seconds * m_fDA;
        if (m_fBlinkValue >= 1.0f) {
            m_fBlinkValue = 1.0f;
            m_fDA = -m_fDA;
        }
        if (m_fBlinkValue <= 0.0f) {
            m_fBlinkValue = 0.0f;
            m_fDA = -m_fDA;
        }
    }
    // The count goes below 0 by at most one frame and then stops; GetFadeOverlayAlpha treats any
    // value that is not above 0 as no fade.
    if (m_blEnableFadeMouseOver && m_fFadeRemaining >= 0.0f) m_fFadeRemaining -= seconds;
    if (m_nMouseOverState == GUI_MOUSEOVER_TIMING) {
        m_fMouseOverTimer += seconds;
        // The delayed command fires only while the button is still in the over state, with the
        // keys given as 0.
        if (m_fOnMouseOverExecCmdDelay <= m_fMouseOverTimer && (m_nCtrlStateFlags & GUI_STATE_MOUSE_OVER)) {
            m_nMouseOverState = GUI_MOUSEOVER_DONE;
            OnMouseOverCommand(0);
        }
    }
}

// ---- Drawing and geometry ----

float CGUIButton3::GetFadeOverlayAlpha() const {
    // -1 means that no fade overlay is drawn. A fade time near 0 gives 1 so that nothing is
    // divided by it; otherwise 0.15 s left of 0.3 s gives 0.5.
    if (!m_blEnableFadeMouseOver || !(m_fFadeRemaining > 0.0f)) return -1.0f;
    if (std::fabs(m_fFadeMouseOverTime) <= 0.00001f) return 1.0f;
    return m_fFadeRemaining / m_fFadeMouseOverTime;
}

bool CGUIButton3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    const int32_t index = GetStateGeometryIndex(m_nCtrlStateFlags);
    if (CGExpSimpleGeometryR* geometry = PeekGeometry(index)) {
        geometry->SetAlpha(alpha);
        geometry->Render(renderer);
    }
    // The over geometry is laid on top only while the button is not in the over state; the blink
    // and fade overlays can both be drawn in the same frame.
    CGExpSimpleGeometryR* over = m_arrGeometry[1];
    if (!(m_nCtrlStateFlags & GUI_STATE_MOUSE_OVER) && over) {
        if (m_blBlinkMode) {
            over->SetAlpha(m_fBlinkValue * alpha);
            over->Render(renderer);
        }
        const float fade = GetFadeOverlayAlpha();
        if (fade >= 0.0f) {
            // Full alpha for a fade time of about zero, as the stored screens expect.
            over->SetAlpha(std::fabs(m_fFadeMouseOverTime) <= 0.00001f ? 1.0f : fade * alpha);
            over->Render(renderer);
        }
    }
    if (m_pStaticText) {
        // The label takes the colour of the state and is shifted by the state's text delta. The
        // world matrix is popped only when the push returned a matrix.
        m_pStaticText->m_dwFontColor = GetStateTextColor();
        const bool textPushed = renderer->PushWorldMatrix() != nullptr;
        const CGVec2 delta = GetStateTextDelta();
        CGMatrix move = kIdentityMatrix;
        move.SetTranslation(delta.x, delta.y, 0.0f);
        renderer->MultiplyWorldMatrix(move);
        m_pStaticText->Render(renderer);
        if (textPushed) renderer->PopWorldMatrix();
    }
    if (m_blDrawActiveRect) {
        renderer->ApplyFixedFunctionTransforms();
        // The active frame is drawn in the normal text colour, scaled by the button's alpha.
        renderer->DrawRectFrame(m_rcActiveArea, MultiplyColorAlpha(m_dwTextColorN, alpha));
    }
    return true;
}

bool CGUIButton3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    // When only visible controls count, a hidden button always misses.
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    CGMatrix local;
    GetLocalMatrix(local);
    CGRect area = m_rcActiveArea;
    // The active area is stored in local coordinates and moved into the parent's space as bounds
    // before the test.
    RectTransformBounds(area, local);
    bool hit = m_blActiveAreaEnable && area.Contains(x, y);
    if (!hit) {
        // With the active area as the only collision, a point outside it misses without testing
        // the label or the geometry.
        if (m_blOnlyActiveAreaCollision) return false;
        if (m_pStaticText) {
            // The label is tested in local coordinates; without a label the current state's
            // geometry is tested under the local matrix.
            const CGVec2 p = ParentToLocal(this, x, y);
            hit = m_pStaticText->HitTest(p.x, p.y, nullptr, visibleOnly);
        } else {
            CGExpSimpleGeometryR* geometry = PeekGeometry(GetStateGeometryIndex(m_nCtrlStateFlags));
            hit = geometry && geometry->HitTestUnder(x, y, nullptr, local);
        }
    }
    if (!hit) return false;
    // The depth reported is the button's z position.
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGUIButton3::GetRect(CGRect& out) {
    CGMatrix local;
    GetLocalMatrix(local);
    // Unites every state geometry, the label and the enabled active area; answers false when none
    // of them gave a rect.
    bool any = false;
    for (CGExpSimpleGeometryR* geometry : m_arrGeometry) {
        CGRect part;
        if (geometry && geometry->GetBoundingRectUnder(part, local)) UniteRect(out, any, part);
    }
    CGRect part;
    if (m_pStaticText && m_pStaticText->GetRect(part)) UniteRect(out, any, part.Transform(local));
    if (m_blActiveAreaEnable) {
        part = m_rcActiveArea;
        UniteRect(out, any, RectTransformBounds(part, local));
    }
    return any;
}

// ---- Resources and language ----

void CGUIButton3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The label and geometries are recreated before the control's part; freeing runs in the
    // reverse order.
    RecreateGUIParts(m_pStaticText, m_arrGeometry, 4, renderer, kind);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIButton3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    FreeGUIParts(m_pStaticText, m_arrGeometry, 4, renderer, kind);
    return answer;
}

// ---- Records ----

bool CGUIButton3::Save(CGFile& file) {
    // The control's record comes first, and Load reads the fields back in this same order.
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIButton3::Save");
    w.WriteInt32(kButtonBlockVersion);
    w.WriteUInt32(m_dwTextColorN);
    w.WriteUInt32(m_dwTextColorMO);
    w.WriteUInt32(m_dwTextColorMC);
    w.WriteUInt32(m_dwTextColorDis);
    w.WriteBool8(m_blActiveAreaEnable);
    w.WriteRect(m_rcActiveArea);
    w.WriteInt32(m_nSysCmdID);
    w.WriteString(m_strUserCmdID);
    w.WriteString(m_strChanelID);
    WriteGUIChanelData(w, file, m_pChanelCmd);
    for (CGExpSimpleGeometryR* geometry : m_arrGeometry)
        WriteGUIGeometry(w, file, geometry);
    WriteGUILabel(w, file, m_pStaticText);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    w.WriteBool8(m_blEnableFadeMouseOver);
    w.WriteFloat(m_fFadeMouseOverTime);
    w.WriteBool8(m_blOnlyActiveAreaCollision);
    w.WriteFloat(m_fOnMouseOverExecCmdDelay);
    WriteGUIMessageArray(w, file, m_pOnMouseOverCmdMsgArray);
    WriteGUIMessageArray(w, file, m_pOnMouseLeaveCmdMsgArray);
    w.WriteFloat(m_fDA);
    w.WriteVec2(m_vTxtDeltaN);
    w.WriteVec2(m_vTxtDeltaMO);
    w.WriteVec2(m_vTxtDeltaMC);
    w.WriteVec2(m_vTxtDeltaDis);
    w.WriteBool8(m_blCommandToOnLBtnDown);
    w.WriteString(m_strLevelSysCmdID);
    return w.Ok();
}

bool CGUIButton3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIButton3::Load");
    // A field that an older version lacks keeps the value the button already had.
    const int32_t version = r.ReadInt32();
    m_dwTextColorN = r.ReadUInt32();
    m_dwTextColorMO = r.ReadUInt32();
    m_dwTextColorMC = r.ReadUInt32();
    m_dwTextColorDis = r.ReadUInt32();
    m_blActiveAreaEnable = r.ReadBool8();
    m_rcActiveArea = r.ReadRect();
    if (version >= 2) {
        m_nSysCmdID = r.ReadInt32();
        r.ReadString(m_strUserCmdID);
    }
    if (version >= 3) {
        r.ReadString(m_strChanelID);
        ReadGUIChanelData(r, file, m_pChanelCmd);
    }
    // Each complex part is read only while the reader is still in a good state.
    for (TRefPtr<CGExpSimpleGeometryR>& geometry : m_arrGeometry)
        if (r.Ok()) ReadGUIGeometry(r, file, renderer, geometry);
    if (r.Ok()) ReadGUILabel(r, file, renderer, sound, m_pStaticText, this);
    if (version >= 4 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdMsgArray);
    if (version >= 5) {
        m_blEnableFadeMouseOver = r.ReadBool8();
        m_fFadeMouseOverTime = r.ReadFloat();
    }
    if (version >= 6) m_blOnlyActiveAreaCollision = r.ReadBool8();
    if (version >= 7) {
        m_fOnMouseOverExecCmdDelay = r.ReadFloat();
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnMouseOverCmdMsgArray);
    }
    // Read before m_fDA although it is newer, because Save writes it first; in a version 8 record
    // m_fDA comes right after the mouse-over array.
    if (version >= 9 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnMouseLeaveCmdMsgArray);
    if (version >= 8) m_fDA = r.ReadFloat();
    if (version >= 16) {
        m_vTxtDeltaN = r.ReadVec2();
        m_vTxtDeltaMO = r.ReadVec2();
        m_vTxtDeltaMC = r.ReadVec2();
        m_vTxtDeltaDis = r.ReadVec2();
    }
    if (version >= 17) m_blCommandToOnLBtnDown = r.ReadBool8();
    if (version >= 18) r.ReadString(m_strLevelSysCmdID);
    return r.Ok();
}

} // namespace DI20
