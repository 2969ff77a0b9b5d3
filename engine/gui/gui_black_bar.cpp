/*
 * Implements the black bar's editor rows, packet handling, fade states, layout and record block. A
 * command-string packet becomes a text through SetText, which picks the next state; Update then
 * moves the bar from appearing to showing to disappearing to hidden, and GetWorldAlpha turns the
 * fade time into the bar's alpha. RecalcLayout places the text inside the viewport by its margins
 * and anchor, and GetBackBox builds the band around it. Save and Load append the bar's block after
 * the static text's record, in the same field order.
 */
#include "engine/gui/gui_black_bar.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/chanel_data.h"
#include "engine/gui/gui_manager.h"

#include <cmath>
#include <type_traits>

namespace DI20 {

namespace {

// Written ahead of the bar's fields by Save; Load reads the value and does not check it.
constexpr int32_t kBlackBarVersion = 1;
// Parallel to kAnchorValues: the editor shows the name at an index and stores the value at the
// same index in m_nAnchor.
const char16_t* const kAnchorNames[2] = {u"Top", u"Bottom"};
const int32_t kAnchorValues[2] = {GUI_BLACKBAR_ANCHOR_TOP, GUI_BLACKBAR_ANCHOR_BOTTOM};

// Assumes the edited object is a CGUIBlackBar3, as it is for every row of this class's table.
CGUIBlackBar3* Bar(CEditParams* self) {
    return static_cast<CGUIBlackBar3*>(self);
}

// A layout property: stored, then the bar laid out again.
template <auto Member>
constexpr CGParamRow LayoutRow(const char16_t* name, int32_t type, const char16_t* caption) {
    // T is derived from the member's own type, so one template serves both the rect row and the
    // int rows.
    return ParamRow(name, type, caption)
        .template Member<Member>()
        .Set([](CEditParams* self, const void* value) {
            using T = std::remove_reference_t<decltype(Bar(self)->*Member)>;
            Bar(self)->*Member = *static_cast<const T*>(value);
            // Laid out at once so the editor shows a moved area, anchor or margin without waiting
            // for another layout pass.
            Bar(self)->RecalcLayout();
            return true;
        });
}

} // namespace

// The area, anchor and margins go through LayoutRow because they change the text area; the three
// times are plain stores, since Update reads them on each frame.
constinit const CGParamRow CGUIBlackBar3::s_paramRows[] = {
    ParamSection(u"Black Bar properties"),
    LayoutRow<&CGUIBlackBar3::m_rcViewport>(u"m_rcViewport", EPT_RECT, u"Screen Area"),
    LayoutRow<&CGUIBlackBar3::m_nAnchor>(u"m_nAnchor", EPT_ENUM, u"Anchor").Enum(kAnchorNames, kAnchorValues),
    LayoutRow<&CGUIBlackBar3::m_nMarginLeft>(u"m_nMarginLeft", EPT_INT, u"Margin Left"),
    LayoutRow<&CGUIBlackBar3::m_nMarginRight>(u"m_nMarginRight", EPT_INT, u"Margin Right"),
    LayoutRow<&CGUIBlackBar3::m_nMarginTop>(u"m_nMarginTop", EPT_INT, u"Margin Top"),
    LayoutRow<&CGUIBlackBar3::m_nMarginBottom>(u"m_nMarginBottom", EPT_INT, u"Margin Bottom"),
    ParamRow(u"m_fShowTime", EPT_FLOAT, u"Show Time").Member<&CGUIBlackBar3::m_fShowTime>(),
    ParamRow(u"m_fAppearTime", EPT_FLOAT, u"Appear Time").Member<&CGUIBlackBar3::m_fAppearTime>(),
    ParamRow(u"m_fDisappearTime", EPT_FLOAT, u"Disappear Time").Member<&CGUIBlackBar3::m_fDisappearTime>(),
    ParamSectionEnd(u"__Black Bar properties"),
};
// The static text's table is passed as the next table, after this one's rows.
constinit const CGParamTable CGUIBlackBar3::s_paramTable =
    ParamTable(s_paramRows, &CGUIStaticText3::s_paramTable);

// 24 is the same class id that CopyFrom checks; GUI_FLAG_WANT_TU is set from the start, and the
// fade states advance only in Update.
CGUIBlackBar3::CGUIBlackBar3() {
    m_nCLSID = 24;
    m_strID.Assign(u"blackbar_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU;
}

CGUIControl3* CGUIBlackBar3::Clone() {
    return CloneGUIControl(this);
}

void CGUIBlackBar3::CopyFrom(const CGUIControl3* other) {
    // A null result leaves every field of this bar as it was; the state, timers and show-time
    // override are not copied.
    const auto* bar = CopyGUIBaseFrom<CGUIStaticText3>(this, other, 24);
    if (!bar) return;
    m_rcViewport = bar->m_rcViewport;
    m_nAnchor = bar->m_nAnchor;
    m_nMarginLeft = bar->m_nMarginLeft;
    m_nMarginRight = bar->m_nMarginRight;
    m_nMarginTop = bar->m_nMarginTop;
    m_nMarginBottom = bar->m_nMarginBottom;
    m_fShowTime = bar->m_fShowTime;
    m_fAppearTime = bar->m_fAppearTime;
    m_fDisappearTime = bar->m_fDisappearTime;
}

// ---- Text and state ----

bool CGUIBlackBar3::SetText(const char16_t* key) {
    // The layout is redone only when SetLocText answers true, and that answer is also what SetText
    // returns.
    const bool wrapped = SetLocText(key);
    if (wrapped) RecalcLayout();
    // An empty text fades out from the current fade time; from the hidden state the fade time is
    // 0, so the bar fades out over the whole m_fDisappearTime.
    if (!m_strText.HasText()) {
        m_nBarState = GUI_BLACKBAR_DISAPPEARING;
    } else if (m_nBarState == GUI_BLACKBAR_SHOWING) {
        // A new text while showing restarts the show time with no new fade.
        m_fShownTime = 0.0f;
    } else {
        // A text during the fade-out fades in from the fade time reached.
        m_nBarState = GUI_BLACKBAR_APPEARING;
        // Needed because reaching the hidden state clears the visible flag.
        m_nGUICtrlFlags |= GUI_FLAG_VISIBLE;
    }
    return wrapped;
}

bool CGUIBlackBar3::OnChannelData(CGChanelData* packet) {
    // Packets of any other kind are left to the caller, with false.
    if (!packet || packet->GetKind() != EGCDK_CmdString) return false;
    // The bar and the packet are held for the whole call, since SetText can lay out and change the
    // bar.
    TRefPtr<CGUIBlackBar3> keep(this);
    TRefPtr<CGChanelData> held(packet);
    const auto* command = static_cast<const CGCmdStringChanelData*>(packet);
    // Reset on every packet, so a text sent without "showtime=" uses m_fShowTime.
    m_fShowTimeOverride = -1.0f;
    if (command->m_strCmd2.HasText()) {
        // Only a finite number is a show time: "inf" or "nan" would keep the text for ever.
        const float seconds = command->m_strCmd2.ToFloat(u"showtime=%f", -1.0f);
        // For "showtime=2.5" the override is 2.5; Update uses it only when above 0, so a 0 or a
        // negative value falls back to m_fShowTime.
        m_fShowTimeOverride = std::isfinite(seconds) ? seconds : -1.0f;
    }
    // The comparison ignores case; an empty command and "blackbarcmd_clear" both end up clearing
    // the text ID and calling SetText with null.
    if (command->m_strCmd.HasText() && command->m_strCmd.CompareNoCase(u"blackbarcmd_clear") != 0) {
        m_strTextID.Assign(command->m_strCmd);
        CGString key;
        key.Assign(command->m_strCmd);
        return SetText(key.GetBuffer());
    }
    m_strTextID.Empty();
    return SetText(nullptr);
}

// The bar is held and the clear count taken so that a Clear made during the base update ends this
// pass before the state is touched.
void CGUIBlackBar3::Update(float seconds) {
    TRefPtr<CGUIBlackBar3> keep(this);
    const uint32_t clears = GetClearCount();
    CGUIStaticText3::Update(seconds);
    if (clears != GetClearCount()) return;
    // With the default times a text fades in for 0.75 s, shows for 4 s and fades out for 0.5 s.
    // Time beyond a limit is not carried over, since each change of state sets the timers back to
    // 0.
    switch (m_nBarState) {
        case GUI_BLACKBAR_APPEARING:
            m_fFadeTime += seconds;
            if (m_fFadeTime >= m_fAppearTime) {
                m_nBarState = GUI_BLACKBAR_SHOWING;
                m_fShownTime = 0.0f;
                m_fFadeTime = 0.0f;
            }
            break;
        case GUI_BLACKBAR_SHOWING: {
            m_fShownTime += seconds;
            // A positive override from the packet wins over the bar's own show time.
            const float limit = m_fShowTimeOverride > 0.0f ? m_fShowTimeOverride : m_fShowTime;
            if (m_fShownTime >= limit) {
                m_nBarState = GUI_BLACKBAR_DISAPPEARING;
                // Dropped here so the next text uses m_fShowTime unless its own packet gives a
                // time.
                m_fShowTimeOverride = -1.0f;
                m_fShownTime = 0.0f;
                m_fFadeTime = 0.0f;
            }
            break;
        }
        case GUI_BLACKBAR_DISAPPEARING:
            m_fFadeTime += seconds;
            if (m_fFadeTime >= m_fDisappearTime) {
                // The bar hides itself at the end of the fade-out; SetText sets the flag again for
                // the next text.
                m_nGUICtrlFlags &= ~GUI_FLAG_VISIBLE;
                m_nBarState = GUI_BLACKBAR_HIDDEN;
                m_fShownTime = 0.0f;
                m_fFadeTime = 0.0f;
            }
            break;
        default:
            break;
    }
}

float CGUIBlackBar3::GetWorldAlpha() const {
    // Example: appearing with a fade time of 0.375 of 0.75 s gives half of a; once disappearing is
    // past its time the alpha is 0.
    const float a = CGUIControl3::GetWorldAlpha();
    if (m_nBarState == GUI_BLACKBAR_APPEARING) {
        const float f = m_fFadeTime / m_fAppearTime;
        return f <= 1.0f ? a * f : a;
    }
    if (m_nBarState == GUI_BLACKBAR_DISAPPEARING) {
        const float f = m_fFadeTime / m_fDisappearTime;
        return f <= 1.0f ? a * (1.0f - f) : 0.0f;
    }
    return a;
}

// ---- Layout and drawing ----

void CGUIBlackBar3::RecalcLayout() {
    // Only the left and right margins are applied before SetTextArea, so the text height read next
    // is measured at that width.
    CGRect area = m_rcViewport;
    area.left += static_cast<float>(m_nMarginLeft);
    area.right -= static_cast<float>(m_nMarginRight);
    SetTextArea(area);
    const float h = static_cast<float>(GetTextHeight());
    // m_nBackMarginV is added so that the band from GetBackBox starts at the margin: with a top of
    // 0, a top margin of 5 and a back margin of 3, the text starts at 8 and the band at 5. Any
    // other anchor value keeps the top and bottom that SetTextArea gave.
    if (m_nAnchor == GUI_BLACKBAR_ANCHOR_TOP) {
        m_rcTextArea.top =
            m_rcViewport.top + static_cast<float>(m_nMarginTop) + static_cast<float>(m_nBackMarginV);
        m_rcTextArea.bottom = m_rcTextArea.top + h;
    } else if (m_nAnchor == GUI_BLACKBAR_ANCHOR_BOTTOM) {
        m_rcTextArea.bottom =
            m_rcViewport.bottom - static_cast<float>(m_nMarginBottom) - static_cast<float>(m_nBackMarginV);
        m_rcTextArea.top = m_rcTextArea.bottom - h;
    }
    // The base layout runs last, on the text area settled above.
    CGUIStaticText3::RecalcLayout();
}

bool CGUIBlackBar3::ApplyAlignment() {
    // Without an alignment nothing changes and false is returned.
    if (m_nAligmentType == GUI_ALIGN_NONE) return false;
    CGUIStaticText3::ApplyAlignment();
    // Aligned by screen, the viewport takes the screen rect before the layout is redone.
    if (m_nAligmentType == GUI_ALIGN_BY_SCREEN) GetScreenRect(m_rcViewport);
    RecalcLayout();
    return true;
}

CGRect CGUIBlackBar3::GetBackBox() const {
    // A band across the whole area, as high as the text and its vertical margins.
    const float marginV = static_cast<float>(m_nBackMarginV);
    // The z comes from the text area.
    return CGRect{m_rcViewport.left, m_rcTextArea.top - marginV, m_rcViewport.right,
                  m_rcTextArea.bottom + marginV, m_rcTextArea.z};
}

// ---- Records ----

bool CGUIBlackBar3::Save(CGFile& file) {
    // The static text's record comes first; Load reads in the same order.
    if (!CGUIStaticText3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUIBlackBar3::Save");
    // The order of these fields must stay the same as the reads in Load.
    w.WriteInt32(kBlackBarVersion);
    w.WriteRect(m_rcViewport);
    w.WriteInt32(m_nAnchor);
    w.WriteInt32(m_nMarginLeft);
    w.WriteInt32(m_nMarginRight);
    w.WriteInt32(m_nMarginTop);
    w.WriteInt32(m_nMarginBottom);
    w.WriteFloat(m_fShowTime);
    w.WriteFloat(m_fAppearTime);
    w.WriteFloat(m_fDisappearTime);
    return w.Ok();
}

bool CGUIBlackBar3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIStaticText3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUIBlackBar3::Load");
    r.ReadInt32(); // version, any value
    // The fields are read in the order Save writes them, and each one is stored whatever the
    // version read above.
    m_rcViewport = r.ReadRect();
    m_nAnchor = r.ReadInt32();
    m_nMarginLeft = r.ReadInt32();
    m_nMarginRight = r.ReadInt32();
    m_nMarginTop = r.ReadInt32();
    m_nMarginBottom = r.ReadInt32();
    m_fShowTime = r.ReadFloat();
    m_fAppearTime = r.ReadFloat();
    m_fDisappearTime = r.ReadFloat();
    return r.Ok();
}

} // namespace DI20
