/*
 * Runs the fill button: a click posts the button's command and restarts a timed fill. During the
 * fill the control holds the Disabled state and draws the empty quadrant with a growing slice of
 * the normal quadrant over it. Update adds elapsed seconds through SetFillTime, which clamps
 * progress, switches between Disabled and Normal, and reports the moment the fill became ready so
 * OnFillComplete can post its messages. m_blUsed, m_blOneTime and m_blFreezed decide whether
 * filling goes on. Several handlers compare the clear count before and after posting and stop when
 * the control was cleared meanwhile. Save and Load keep a versioned record after the base
 * control's.
 */
#include "engine/gui/gui_fill_button.h"

#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/gui/gui_static_text.h"
#include "engine/render/render_callback.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {

// Written first in this class's record; Load reads each later field only from the version that
// added it, 2 up to 5.
constexpr int32_t kFillBlockVersion = 5;
// Editor names of the fill modes, paired by index with the values that follow, which equal the
// GUI_FILL constants.
const char16_t* const kFillModeNames[4] = {u"LeftToRight", u"RightToLeft", u"TopToBottom", u"BottomToTop"};
const int32_t kFillModeValues[4] = {0, 1, 2, 3};

// Turns the edit-row target back into the fill button for the setters below.
CGUIFillButton3* Self(CEditParams* self) {
    return static_cast<CGUIFillButton3*>(self);
}

// A width or height of about zero divides as 1.
float SafeExtent(float extent) {
    // Widths strictly between -0.00001 and 0.00001 become 1, so a zero-width rectangle still gives
    // finite coordinates.
    return extent > -0.00001f && extent < 0.00001f ? 1.0f : extent;
}

// One axis of the filled part: the part of low..high (size extent) filled p of the way from the
// low edge (or from the high edge), its far edge whole; the texture coordinate of that edge out
// of 0..half.
void FillAxis(bool fromHigh, float low, float high, float extent, float p, float half, float& partLow,
              float& partHigh, float& t0, float& t1) {
    // From the high edge the near edge moves: with high 32, extent 64 and p 0.5 it becomes 0, and
    // t0 is (1 - 32/64) * half, so the part samples the upper half of the quadrant's range.
    if (fromHigh) {
        partLow = static_cast<float>(TruncToInt32(high - extent * p));
        t0 = (1.0f - (high - partLow) / extent) * half;
    } else {
        // From the low edge: low -32, extent 64 and p 0.3 give -32 + 19.2 = -12.8, truncated
        // toward zero to -12, so t1 is 20/64 * half; with half 0.5 that is 0.15625.
        partHigh = static_cast<float>(TruncToInt32(low + extent * p));
        t1 = (partHigh - low) / extent * half;
    }
}

} // namespace

SGUIFillPart ComputeGUIFillPart(int32_t mode, const CGRect& rect, float p, float u, float v) {
    SGUIFillPart part;
    // The part starts as the whole rectangle with the whole normal quadrant, 0..u/2 by 0..v/2;
    // FillAxis then shrinks one axis and leaves the other whole.
    part.rect = rect;
    const float w = SafeExtent(rect.right - rect.left);
    const float h = SafeExtent(rect.bottom - rect.top);
    const float hu = u * 0.5f;
    const float hv = v * 0.5f;
    part.u1 = hu;
    part.v1 = hv;
    switch (mode) {
        case GUI_FILL_LEFT_TO_RIGHT:
        case GUI_FILL_RIGHT_TO_LEFT:
            FillAxis(mode == GUI_FILL_RIGHT_TO_LEFT, rect.left, rect.right, w, p, hu, part.rect.left,
                     part.rect.right, part.u0, part.u1);
            break;
        case GUI_FILL_TOP_TO_BOTTOM:
        case GUI_FILL_BOTTOM_TO_TOP:
            FillAxis(mode == GUI_FILL_BOTTOM_TO_TOP, rect.top, rect.bottom, h, p, hv, part.rect.top,
                     part.rect.bottom, part.v0, part.v1);
            break;
        // An unknown mode keeps the whole rectangle and quadrant, so Render draws the full normal
        // quadrant over the empty one.
        default:
            break;
    }
    return part;
}

// ---- Properties ----

constinit const CGParamRow CGUIFillButton3::s_paramRows[] = {
    ParamSection(u"FillButton properties"),
    ParamRow(u"m_blActiveAreaEnable", EPT_BOOL, u"Active Area Enable")
        .Member<&CGUIFillButton3::m_blActiveAreaEnable>(),
    ParamRow(u"m_blOnlyActiveAreaCollision", EPT_BOOL, u"ONLY Active Area Collizion")
        .Member<&CGUIFillButton3::m_blOnlyActiveAreaCollision>(),
    ParamRow(u"m_rcActiveArea", EPT_RECT, u"Active Area").Member<&CGUIFillButton3::m_rcActiveArea>(),
    ParamRow(u"m_rcButtonRect", EPT_RECT, u"Button rect").Member<&CGUIFillButton3::m_rcButtonRect>(),
    GUIPictureFileRow<&CGUIFillButton3::m_strTexFilename, &CGUIFillButton3::ReloadTexture>(
        u"m_strTexFilename", u"Tex filename"),
    ParamRow(u"m_fDelayTime", EPT_FLOAT, u"Fill time").Member<&CGUIFillButton3::m_fDelayTime>(),
    ParamRow(u"m_nFillMode", EPT_ENUM, u"Fill mode")
        .Member<&CGUIFillButton3::m_nFillMode>()
        .Enum(kFillModeNames, kFillModeValues),
    ParamRow(u"m_fMinFillPercent", EPT_FLOAT, u"Min Fill Percent")
        .Member<&CGUIFillButton3::m_fMinFillPercent>(),
    ParamRow(u"m_fMaxFillPercent", EPT_FLOAT, u"Max Fill Percent")
        .Member<&CGUIFillButton3::m_fMaxFillPercent>(),
    ParamRow(u"m_fFillAlpha", EPT_FLOAT, u"Fill Alpha").Member<&CGUIFillButton3::m_fFillAlpha>(),
    DI20_GUI_STATE_TEXT_COLOR_ROWS(CGUIFillButton3),
    GUITextEnableRow<CGUIButtonBase3>(),
    GUITextRow<CGUIButtonBase3>(),
    DI20_GUI_COMMAND_ID_ROWS(CGUIFillButton3),
    ParamRow(u"m_blOneTime", EPT_BOOL, u"One Time").Member<&CGUIFillButton3::m_blOneTime>(),
    DI20_GUI_BUTTON_CHANEL_ROWS(CGUIFillButton3),
    GUIMessageArrayRow<&CGUIFillButton3::PeekOnFillCompleteArray>(u"m_pOnFillCompleteMsgArray",
                                                                  u"OnFillComplete GUIMsg Array"),
    ParamRow(u"m_blFreezed", EPT_BOOL, u"Freezed")
        .Member<&CGUIFillButton3::m_blFreezed>()
        .Set([](CEditParams* self, const void* value) {
            // Goes through SetFreezed, so that unfreezing in the editor also clears the used
            // latch.
            Self(self)->SetFreezed(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"btn_reset", EPT_COMMAND, u"Reset").Set([](CEditParams* self, const void*) {
        // The Reset command row restarts the fill through ResetFill.
        Self(self)->ResetFill();
        return false;
    }),
    ParamSectionEnd(u"__FillButton properties"),
};
constinit const CGParamTable CGUIFillButton3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// ---- Life ----

CGUIFillButton3::CGUIFillButton3() : CGUIButtonBase3(GUI_BLOCK_FILL_BUTTON) {
    m_nCLSID = 15;
    // Appends, keeping whatever id the button base already set.
    m_strID.Append(u"fillbtn_");
    m_pOnFillCompleteMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUIFillButton3::~CGUIFillButton3() {
    CGUIFillButton3::Clear();
}

void CGUIFillButton3::Clear() {
    m_pOnFillCompleteMsgArray = nullptr;
    m_pTexture = nullptr;
    // Clear's defaults: a 64 by 64 rectangle centred on the origin, a bottom-to-top fill over 35
    // seconds and no active area.
    m_rcButtonRect = CGRect{-32, -32, 32, 32, 0};
    m_nFillMode = GUI_FILL_BOTTOM_TO_TOP;
    m_fDelayTime = 35.0f;
    m_blActiveAreaEnable = false;
    m_blOnlyActiveAreaCollision = false;
    m_rcActiveArea = CGRect{};
    CGUIButtonBase3::Clear();
}

CGUIControl3* CGUIFillButton3::Clone() {
    return CloneGUIControl(this);
}

void CGUIFillButton3::CopyFrom(const CGUIControl3* other) {
    // A null result skips the rest; otherwise the button parts, fill settings, the shared texture
    // and a copy of the fill-complete array follow. Progress and the used latch are not copied.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 15);
    if (!b) return;
    CopyButtonParts(*b);
    m_blOneTime = b->m_blOneTime;
    m_strTexFilename.Assign(b->m_strTexFilename);
    m_fDelayTime = b->m_fDelayTime;
    m_nFillMode = b->m_nFillMode;
    m_fTexU = b->m_fTexU;
    m_fTexV = b->m_fTexV;
    m_fFillAlpha = b->m_fFillAlpha;
    m_rcButtonRect = b->m_rcButtonRect;
    m_fMinFillPercent = b->m_fMinFillPercent;
    m_fMaxFillPercent = b->m_fMaxFillPercent;
    m_blFreezed = b->m_blFreezed;
    m_pTexture.Reset(b->m_pTexture);
    CopyGUIMessageArray(m_pOnFillCompleteMsgArray, b->m_pOnFillCompleteMsgArray);
}

// ---- Fill ----

bool CGUIFillButton3::SetFillTime(float elapsed, float fillTime) {
    // With fill time 35 and elapsed 7, f is 0.2, below a max of 1, so an enabled button turns
    // Disabled and false returns. With elapsed 35, f is 1: progress is pinned to 35 and a Disabled
    // button turns Normal, returning true. Later calls find it Normal and return false, so
    // readiness is reported once per fill.
    m_fDelayTime = fillTime;
    m_fElapsed = elapsed;
    const float f = elapsed / fillTime;
    // Below the minimum, stored progress is raised to it (a min of 0.25 with 35 gives 8.75), while
    // f stays unclamped for the test against the maximum.
    if (m_fMinFillPercent > f) m_fElapsed = m_fMinFillPercent * fillTime;
    bool ready = false;
    // Reaching m_fMaxFillPercent counts as full even below 1, and the stored progress jumps to the
    // whole fill time.
    if (f >= m_fMaxFillPercent) {
        m_fElapsed = fillTime;
        if (m_nCtrlStateFlags & GUI_STATE_DISABLED) {
            SetStateFlags(GUI_STATE_NORMAL);
            ready = true;
        }
    } else if (!(m_nCtrlStateFlags & GUI_STATE_DISABLED)) {
        SetStateFlags(GUI_STATE_DISABLED);
    }
    UpdateTextColor();
    return ready;
}

void CGUIFillButton3::ResetFill() {
    // Clearing the latch lets Update fill a one-time button again; progress goes to zero or the
    // minimum, and the button turns Disabled.
    m_blUsed = false;
    SetFillTime(0.0f, m_fDelayTime);
}

void CGUIFillButton3::SetFreezed(bool freezed) {
    m_blFreezed = freezed;
    // Only unfreezing clears the used latch, so an unfrozen one-time button starts filling again;
    // freezing leaves the latch alone.
    if (!freezed) m_blUsed = false;
}

void CGUIFillButton3::Update(float seconds) {
    TRefPtr<CGUIFillButton3> keep(this);
    const uint32_t clears = GetClearCount();
    CGUIControl3::Update(seconds);
    // A changed clear count means the base update cleared the control, so no fill step is done.
    if (GetClearCount() != clears) return;
    // Filling stops once a one-time button has been used, while the control is hidden, and while
    // it is frozen.
    if ((m_blOneTime && m_blUsed) || !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE) || m_blFreezed) return;
    // SetFillTime returns true only on the update that made the button ready, so OnFillComplete
    // runs once per fill.
    if (SetFillTime(m_fElapsed + seconds, m_fDelayTime)) OnFillComplete();
}

void CGUIFillButton3::OnFillComplete() {
    TRefPtr<CGUIFillButton3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    const uint32_t clears = GetClearCount();
    CGString id;
    // The id is copied first, so PostMessage gets a buffer that stays valid if posting changes
    // this control.
    id.Assign(m_strID);
    PostMessage(id.GetBuffer(), c_nGUIMsg3_FillComplete, 0, nullptr, 0);
    // If posting the fill-complete message cleared the control, the array is not posted.
    if (GetClearCount() != clears) return;
    // This local reference keeps the array alive while PostAll runs.
    TRefPtr<CGUIMessageArray> messages(m_pOnFillCompleteMsgArray);
    PostAll(messages.Get(), this);
}

void CGUIFillButton3::DoCommand(uint32_t keys) {
    RunGUICommand(this, m_nSysCmdID, m_strUserCmdID, m_pOnCmdMsgArray, m_pChanelCmd, m_strChanelID, keys);
}

bool CGUIFillButton3::HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                                    const char16_t* userCmd, int32_t flags) {
    // Any non-null ctrlId that differs from this control's id is refused, even when the id is
    // empty.
    if (ctrlId && m_strID.Compare(ctrlId) != 0) return false;
    if (msgId == c_nGUIMsg3_Command) {
        switch (sysCmd) {
            // DoFill jumps progress to the full fill time; the message counts as handled and never
            // reaches the base.
            case GUISC_DoFill:
                SetFillPercent(1.0f);
                return true;
            // Reset unfreezes and restarts the fill, then still passes the message to the base
            // handler, as Freeze and UnFreeze do.
            case GUISC_Reset:
                m_blFreezed = false;
                ResetFill();
                break;
            case GUISC_CommandOn:
            case GUISC_CommandOff:
                DoCommand(static_cast<uint32_t>(flags));
                return true;
            case GUISC_Freeze:
                // Freeze only sets the flag; the used latch stays as it was.
                m_blFreezed = true;
                break;
            case GUISC_UnFreeze:
                SetFreezed(false);
                break;
            default:
                break;
        }
    }
    return CGUIControl3::HandleMessage(ctrlId, msgId, sysCmd, userCmd, flags);
}

bool CGUIFillButton3::OnChannelData(CGChanelData* packet) {
    if (!CGUIButtonBase3::OnChannelData(packet)) return false;
    // The cast relies on the base having accepted the packet; its reset flag restarts the fill
    // after the base has handled the rest.
    if (static_cast<CGGUIButtonChanelData*>(packet)->m_nCmdFlags & EGCDF_Reset) ResetFill();
    return true;
}

// ---- Mouse ----

int32_t CGUIFillButton3::OnMouseLBtnDown(float x, float y, uint32_t keys) {
    TRefPtr<CGUIFillButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseLBtnDown(x, y, keys);
    // A frozen button takes no press: the click is disarmed and the state returns to Normal when
    // input is enabled.
    if ((code & GUI_HIT_TAKEN) && !m_blFreezed) {
        m_blPressed = true;
        SetStateFlags(GUI_STATE_MOUSE_PRESSED);
        code |= GUI_HIT_CAUGHT;
    } else {
        m_blPressed = false;
        if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    }
    UpdateTextColor();
    return code;
}

int32_t CGUIFillButton3::OnMouseLBtnUp(float x, float y, uint32_t keys) {
    TRefPtr<CGUIFillButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseLBtnUp(x, y, keys);
    if ((code & GUI_HIT_TAKEN) && !m_blFreezed) {
        // A release after a press on this control runs the command; a release without one only
        // shows mouse over.
        if ((m_nCtrlStateFlags & GUI_STATE_MOUSE_PRESSED) && m_blPressed) {
            const uint32_t clears = GetClearCount();
            DoCommand(keys);
            // The command cleared the control, so neither the fill nor the latch is touched.
            if (GetClearCount() != clears) return code | GUI_HIT_CAUGHT;
            // Each click restarts the fill from zero, which turns the button Disabled, and marks
            // it used for the one-time rule.
            SetFillTime(0.0f, m_fDelayTime);
            m_blUsed = true;
        } else {
            SetStateFlags(GUI_STATE_MOUSE_OVER);
        }
        m_blPressed = false;
        code |= GUI_HIT_CAUGHT;
    } else if (!(code & GUI_HIT_TAKEN) && (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) &&
               !(m_nCtrlStateFlags & GUI_STATE_DISABLED)) {
        SetStateFlags(GUI_STATE_NORMAL);
    }
    UpdateTextColor();
    return code;
}

int32_t CGUIFillButton3::OnMouseMove(float x, float y, uint32_t keys) {
    TRefPtr<CGUIFillButton3> keep(this);
    int32_t code = CGUIControl3::OnMouseMove(x, y, keys);
    if ((code & GUI_HIT_TAKEN) && !m_blFreezed) {
        code |= GUI_HIT_CAUGHT;
        // Moving with bit 0 of keys set arms the click, so a press that slides onto the button can
        // still click on release.
        if (keys & 0x1u) {
            m_blPressed = true;
            SetStateFlags(GUI_STATE_MOUSE_PRESSED);
        } else {
            SetStateFlags(GUI_STATE_MOUSE_OVER);
        }
    } else if (IsInputEnabled()) {
        SetStateFlags(GUI_STATE_NORMAL);
    }
    UpdateTextColor();
    return code;
}

void CGUIFillButton3::OnMouseLeave(uint32_t keys) {
    CGUIControl3::OnMouseLeave(keys);
    if (IsInputEnabled()) SetStateFlags(GUI_STATE_NORMAL);
    UpdateTextColor();
    m_blPressed = false;
}

// ---- Drawing and geometry ----

int32_t CGUIFillButton3::GetStateQuadrant() const {
    const int32_t s = m_nCtrlStateFlags;
    // Disabled wins over pressed and mouse over, so a filling button always draws the empty
    // quadrant.
    if (s & GUI_STATE_DISABLED) return 3;
    if (s & GUI_STATE_MOUSE_PRESSED) return 2;
    if (s & GUI_STATE_MOUSE_OVER) return 1;
    return 0;
}

void CGUIFillButton3::GetQuadrant(int32_t quadrant, float uv[4]) const {
    const float hu = m_fTexU * 0.5f;
    const float hv = m_fTexV * 0.5f;
    // Bit 0 of the quadrant picks the upper half of the u range and bit 1 the upper half of v:
    // with m_fTexU and m_fTexV of 1, quadrant 2 is 0, 0.5, 0.5, 1 and quadrant 3 is 0.5, 0.5, 1,
    // 1.
    uv[0] = (quadrant & 1) ? hu : 0.0f;
    uv[1] = (quadrant & 2) ? hv : 0.0f;
    uv[2] = uv[0] + hu;
    uv[3] = uv[1] + hv;
}

bool CGUIFillButton3::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const CGUILocalMatrixScope scope(renderer, this);
    const float alpha = GetWorldAlpha();
    const uint32_t colour = MultiplyColorAlpha(0xFFFFFFFFu, alpha);
    renderer->ApplyFixedFunctionTransforms();
    if (m_pTexture) {
        float uv[4];
        const int32_t quadrant = GetStateQuadrant();
        GetQuadrant(quadrant, uv);
        renderer->DrawTexturedRect(m_pTexture, m_rcButtonRect, colour, uv[0], uv[1], uv[2], uv[3]);
        // The slice of the normal quadrant is drawn only while Disabled and not yet full, with
        // progress clamped to the min and max fractions and alpha scaled by m_fFillAlpha.
        if (quadrant == 3 && m_fDelayTime > m_fElapsed) {
            float p = m_fElapsed / m_fDelayTime;
            if (p < m_fMinFillPercent) p = m_fMinFillPercent;
            if (p > m_fMaxFillPercent) p = m_fMaxFillPercent;
            const SGUIFillPart part = ComputeGUIFillPart(m_nFillMode, m_rcButtonRect, p, m_fTexU, m_fTexV);
            renderer->DrawTexturedRect(m_pTexture, part.rect,
                                       MultiplyColorAlpha(0xFFFFFFFFu, m_fFillAlpha * alpha), part.u0,
                                       part.v0, part.u1, part.v1);
        }
    }
    // The label is drawn last, over both picture layers.
    if (m_pStaticText) m_pStaticText->Render(renderer);
    return true;
}

bool CGUIFillButton3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    if (visibleOnly && !(m_nGUICtrlFlags & GUI_FLAG_VISIBLE)) return false;
    const CGVec2 p = ParentToLocal(this, x, y);
    float z = 0.0f;
    // The enabled active area is tested first and gives its depth; with only-active-area
    // collision, nothing else can hit.
    if (m_blActiveAreaEnable && m_rcActiveArea.Contains(p.x, p.y)) {
        z = m_rcActiveArea.z;
    } else {
        if (m_blOnlyActiveAreaCollision) return false;
        float labelDepth = 0.0f;
        // The label is tested before the button rectangle, so its depth wins where the two
        // overlap.
        if (m_pStaticText && m_pStaticText->HitTest(p.x, p.y, &labelDepth, visibleOnly)) {
            z = labelDepth;
        } else if (m_rcButtonRect.Contains(p.x, p.y)) {
            z = m_rcButtonRect.z;
        } else {
            return false;
        }
    }
    // The reported depth is the hit part's z plus the control's position z, replacing any value
    // passed in.
    if (depth) *depth = z + m_vPos.z;
    return true;
}

bool CGUIFillButton3::GetRect(CGRect& out) {
    CGRect all = m_rcButtonRect;
    bool any = true; // the button's rectangle is the first part
    CGRect part;
    // The label and the enabled active area widen the union before it is mapped through the local
    // matrix.
    if (m_pStaticText && m_pStaticText->GetRect(part)) UniteRect(all, any, part);
    if (m_blActiveAreaEnable) UniteRect(all, any, m_rcActiveArea);
    CGMatrix local;
    GetLocalMatrix(local);
    out = RectTransformBounds(all, local);
    return true;
}

// ---- Resources and language ----

void CGUIFillButton3::LoadTextureFile(CGERenderer* renderer) {
    LoadGUIPicture(renderer, m_strTexFilename, m_pTexture);
    // Without a texture the coordinates span the whole 0..1 range; with one they take its UV
    // scale, halved per quadrant in GetQuadrant.
    m_fTexU = 1.0f;
    m_fTexV = 1.0f;
    if (m_pTexture) {
        const CGVec2 scale = m_pTexture->GetUVScale();
        m_fTexU = scale.x;
        m_fTexV = scale.y;
    }
}

void CGUIFillButton3::ReloadTexture() {
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    // Without a manager the texture is not reloaded, but the text colour is still refreshed.
    if (manager) LoadTextureFile(manager->PeekRenderer());
    UpdateTextColor();
}

void CGUIFillButton3::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The label's resources are recreated before the texture, and the base runs last.
    RecreateGUIParts(m_pStaticText, nullptr, 0, renderer, kind);
    if (kind == nEDXRT_Managed) LoadTextureFile(renderer);
    CGUIControl3::OnRecreateResources(renderer, kind);
}

int32_t CGUIFillButton3::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    // The base frees first; then the label, and the texture is dropped only for the managed kind.
    const int32_t answer = CGUIControl3::OnFreeResources(renderer, kind);
    FreeGUIParts(m_pStaticText, nullptr, 0, renderer, kind);
    if (kind == nEDXRT_Managed) m_pTexture = nullptr;
    return answer;
}

// ---- Records ----

bool CGUIFillButton3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIFillButton3::Save");
    // The field order must match Load; fields added in versions 2 to 5 come after the version 1
    // fields.
    w.WriteInt32(kFillBlockVersion);
    w.WriteBool8(m_blActiveAreaEnable);
    w.WriteRect(m_rcActiveArea);
    w.WriteUInt32(m_dwTextColorN);
    w.WriteUInt32(m_dwTextColorMO);
    w.WriteUInt32(m_dwTextColorMC);
    w.WriteUInt32(m_dwTextColorDis);
    w.WriteRect(m_rcButtonRect);
    w.WriteFloat(m_fDelayTime);
    w.WriteInt32(m_nFillMode);
    w.WriteString(m_strTexFilename);
    w.WriteFloat(m_fMinFillPercent);
    w.WriteFloat(m_fMaxFillPercent);
    WriteGUILabel(w, file, m_pStaticText);
    w.WriteInt32(m_nSysCmdID);
    w.WriteString(m_strUserCmdID);
    w.WriteBool8(m_blOneTime);
    w.WriteFloat(m_fFillAlpha);
    w.WriteString(m_strChanelID);
    WriteGUIChanelData(w, file, m_pChanelCmd);
    WriteGUIMessageArray(w, file, m_pOnCmdMsgArray);
    WriteGUIMessageArray(w, file, m_pOnFillCompleteMsgArray);
    w.WriteBool8(m_blOnlyActiveAreaCollision);
    w.WriteBool8(m_blFreezed);
    return w.Ok();
}

bool CGUIFillButton3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIFillButton3::Load");
    const int32_t version = r.ReadInt32();
    m_blActiveAreaEnable = r.ReadBool8();
    m_rcActiveArea = r.ReadRect();
    m_dwTextColorN = r.ReadUInt32();
    m_dwTextColorMO = r.ReadUInt32();
    m_dwTextColorMC = r.ReadUInt32();
    m_dwTextColorDis = r.ReadUInt32();
    m_rcButtonRect = r.ReadRect();
    m_fDelayTime = r.ReadFloat();
    m_nFillMode = r.ReadInt32();
    r.ReadString(m_strTexFilename);
    m_fMinFillPercent = r.ReadFloat();
    m_fMaxFillPercent = r.ReadFloat();
    // Sub-records such as the label, channel data and message arrays are read only while the
    // reader is still good.
    if (r.Ok()) ReadGUILabel(r, file, renderer, sound, m_pStaticText, this);
    m_nSysCmdID = r.ReadInt32();
    r.ReadString(m_strUserCmdID);
    // Older records stop earlier; fields they lack keep the values the control had before Load.
    if (version >= 2) {
        m_blOneTime = r.ReadBool8();
        m_fFillAlpha = r.ReadFloat();
        r.ReadString(m_strChanelID);
        if (r.Ok()) ReadGUIChanelData(r, file, m_pChanelCmd);
    }
    if (version >= 3) {
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnCmdMsgArray);
        if (r.Ok()) ReadGUIMessageArray(r, file, m_pOnFillCompleteMsgArray);
    }
    if (version >= 4) m_blOnlyActiveAreaCollision = r.ReadBool8();
    if (version >= 5) m_blFreezed = r.ReadBool8();
    if (!r.Ok()) return false;
    // With a renderer the texture loads through it; otherwise ReloadTexture goes through the
    // manager's renderer.
    if (renderer)
        LoadTextureFile(renderer);
    else
        ReloadTexture();
    UpdateTextColor();
    return true;
}

} // namespace DI20
