/*
 * Keeps a list control's entries in step with a level's targets, fades them in and out, numbers
 * and wraps their text, and sizes and draws the list. SetLevel seeds the entries from the level.
 * Each Update delivers one posted message and runs SyncEntries to mark new and gone targets. It
 * then advances the fades and compares a sum of ID hashes with m_dwHashCode to decide whether to
 * renumber, post the change command and resize. RebuildLines, SetWidth and AutoSize share the
 * font, m_fTextWidth and each entry's text block, so nothing is laid out until a font has been
 * fetched. Save and Load write and read a versioned record in the same field order.
 */
#include "engine/gui/gui_target_list.h"

#include "engine/core/crc32.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/gui/gui_control_rows.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_media_parts.h"
#include "engine/gui/gui_record_parts.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/scene/level.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/target_string.h"

#include <cmath>
#include <string>

namespace DI20 {

namespace {

// Version written by Save; Load accepts older records and skips the fields added after their
// version.
constexpr int32_t kTargetListVersion = 7;
// Tolerance for Differ: sizes and rect edges closer than this count as equal, so rounding noise
// neither rewraps texts nor posts layout messages.
constexpr float kSizeEpsilon = 0.00001f;

// CRC32 over the ID's UTF-16 code units, two bytes each; Update sums these per entry into the
// content signature.
uint32_t IdHash(const CGString& id) {
    return Crc32(id.GetText(), id.GetLength() * 2);
}

// True only beyond kSizeEpsilon, e.g. 100.0 and 100.000001 count as equal.
bool Differ(float a, float b) {
    return std::fabs(a - b) > kSizeEpsilon;
}

} // namespace

// Editor rows for the list's settings, chained after the base control's table by s_paramTable; the
// two message arrays are reached through PeekChangeArray and PeekRecalcArray rather than by
// member.
constinit const CGParamRow CGUITargetList3::s_paramRows[] = {
    ParamSection(u"TargetList properties"),
    ParamRow(u"m_rcArea", EPT_RECT, u"Target Rect").Member<&CGUITargetList3::m_rcArea>(),
    ParamRow(u"m_blFixedRect", EPT_BOOL, u"Fixed Rect").Member<&CGUITargetList3::m_blFixedRect>(),
    ParamRow(u"m_fMinWidth", EPT_FLOAT, u"Min Width").Member<&CGUITargetList3::m_fMinWidth>(),
    ParamRow(u"m_fMaxWidth", EPT_FLOAT, u"Max Width").Member<&CGUITargetList3::m_fMaxWidth>(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font Name").Member<&CGUITargetList3::m_strFontName>(),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font Color").Member<&CGUITargetList3::m_dwFontColor>(),
    ParamRow(u"m_dwShadowFontColor", EPT_COLOR, u"Shadow Font Color")
        .Member<&CGUITargetList3::m_dwShadowFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Font Text Params")
        .Member<&CGUITargetList3::m_dwFontTextParams>()
        .Flags(g_szGUITextFlagNames, g_nGUITextFlagValues),
    ParamRow(u"m_fFadeInAlphaSpeed", EPT_FLOAT, u"FadeIn Speed")
        .Member<&CGUITargetList3::m_fFadeInAlphaSpeed>(),
    ParamRow(u"m_fFadeOutAlphaSpeed", EPT_FLOAT, u"FadeOut Speed")
        .Member<&CGUITargetList3::m_fFadeOutAlphaSpeed>(),
    ParamRow(u"m_nMaxPriority", EPT_INT, u"Max Priority").Member<&CGUITargetList3::m_nMaxPriority>(),
    ParamRow(u"m_nSysCmdID", EPT_ENUM, u"OnChange Command ID")
        .Member<&CGUITargetList3::m_nSysCmdID>()
        .Enum(g_szGUISysCommandNames, g_nGUISysCommandValues),
    ParamRow(u"m_strUserCmdID", EPT_STRING, u"OnChange User Command ID")
        .Member<&CGUITargetList3::m_strUserCmdID>(),
    GUIMessageArrayRow<&CGUITargetList3::PeekChangeArray>(u"m_pOnChangeCmdMsgArray",
                                                          u"OnChange Command GUIMsg Array"),
    GUIMessageArrayRow<&CGUITargetList3::PeekRecalcArray>(u"m_pOnRecalcLayoutMsgArray",
                                                          u"OnRecalcLayout GUIMsg Array"),
    ParamRow(u"m_nMaxStringCount", EPT_INT, u"MaxStringCount").Member<&CGUITargetList3::m_nMaxStringCount>(),
    ParamSectionEnd(u"__TargetList properties"),
};
constinit const CGParamTable CGUITargetList3::s_paramTable =
    ParamTable(s_paramRows, &CGUIControl3::s_paramTable);

// m_dwHashCode can be read and written by name but stays out of the listed table; the four param
// overrides below search this table first.
constinit const CGParamRow CGUITargetList3::s_unlistedRows[] = {
    ParamRow(u"m_dwHashCode", EPT_INT, u"Hash Code").Member<&CGUITargetList3::m_dwHashCode>(),
};
constinit const CGParamTable CGUITargetList3::s_unlistedTable = ParamTable(s_unlistedRows, nullptr);

// Unlisted row first, else the base control's answer; the next three overrides follow the same
// pattern.
int32_t CGUITargetList3::GetParamType(const char16_t* name) {
    const CGParamRow* row = FindParamRow(&s_unlistedTable, name);
    return row ? row->nType : CGUIControl3::GetParamType(name);
}

const char16_t* CGUITargetList3::GetParamCaption(const char16_t* name) {
    const CGParamRow* row = FindParamRow(&s_unlistedTable, name);
    return row ? row->szCaption : CGUIControl3::GetParamCaption(name);
}

bool CGUITargetList3::SetParam(const char16_t* name, const CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(&s_unlistedTable, name);
    return row ? WriteParamRow(this, *row, value) : CGUIControl3::SetParam(name, value);
}

bool CGUITargetList3::GetParam(const char16_t* name, CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(&s_unlistedTable, name);
    return row ? ReadParamRow(this, *row, value) : CGUIControl3::GetParam(name, value);
}

CGUITargetList3::CGUITargetList3() {
    m_nCLSID = 19;
    m_strID.Append(u"targetlist_");
    m_nGUICtrlFlags |= GUI_FLAG_WANT_TU | GUI_FLAG_WANT_UI;
    m_nCtrlStateFlags |= GUI_STATE_NORMAL;
    // Both arrays start non-null here; after Clear they are null, and PostHeld then posts nothing.
    m_pOnChangeCmdMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
    m_pOnRecalcLayoutMsgArray = TRefPtr<CGUIMessageArray>::Adopt(new CGUIMessageArray);
}

CGUITargetList3::~CGUITargetList3() {
    m_pOnChangeCmdMsgArray = nullptr;
    m_pOnRecalcLayoutMsgArray = nullptr;
    m_pLevel = nullptr;
    m_pFont = nullptr;
}

// Drops the level, font, message arrays and entries before the base part is cleared.
void CGUITargetList3::Clear() {
    m_pOnChangeCmdMsgArray = nullptr;
    m_pOnRecalcLayoutMsgArray = nullptr;
    m_pLevel = nullptr;
    m_pFont = nullptr;
    m_arrEntries.clear();
    CGUIControl3::Clear();
}

CGUIControl3* CGUITargetList3::Clone() {
    return CloneGUIControl(this);
}

void CGUITargetList3::CopyFrom(const CGUIControl3* other) {
    // When the base copy yields null, nothing past the base part is copied; 19 is the same class
    // number the constructor sets.
    const auto* b = CopyGUIBaseFrom<CGUIControl3>(this, other, 19);
    if (!b) return;
    // The level and font become shared references; the entries themselves are not copied here.
    m_pLevel.Reset(b->m_pLevel);
    m_pFont.Reset(b->m_pFont);
    m_rcArea = b->m_rcArea;
    m_strFontName.Assign(b->m_strFontName);
    m_dwFontColor = b->m_dwFontColor;
    m_dwShadowFontColor = b->m_dwShadowFontColor;
    m_dwFontTextParams = b->m_dwFontTextParams;
    m_fFadeInAlphaSpeed = b->m_fFadeInAlphaSpeed;
    m_fFadeOutAlphaSpeed = b->m_fFadeOutAlphaSpeed;
    m_nMaxPriority = b->m_nMaxPriority;
    m_nSysCmdID = b->m_nSysCmdID;
    m_strUserCmdID.Assign(b->m_strUserCmdID);
    CopyGUIMessageArray(m_pOnChangeCmdMsgArray, b->m_pOnChangeCmdMsgArray);
    CopyGUIMessageArray(m_pOnRecalcLayoutMsgArray, b->m_pOnRecalcLayoutMsgArray);
    m_fMinWidth = b->m_fMinWidth;
    m_fMaxWidth = b->m_fMaxWidth;
    m_fTextWidth = b->m_fTextWidth;
}

// Any index outside 0..count-1 gives null.
const CGUITargetListEntry* CGUITargetList3::PeekEntry(int32_t index) const {
    return index >= 0 && index < GetEntryCount() ? m_arrEntries[static_cast<size_t>(index)].get() : nullptr;
}

bool CGUITargetList3::IsShown(const CGUITargetListEntry& entry) const {
    // A negative limit shows every entry; otherwise the priority, taken from the target's age,
    // must not exceed it, e.g. limit 2 shows ages up to 2.
    return m_nMaxPriority < 0 || entry.m_nPriority <= m_nMaxPriority;
}

int32_t CGUITargetList3::LinesOf(const CGUITargetListEntry& entry) const {
    const int32_t lineHeight = m_pFont ? m_pFont->GetLineHeight() : 0;
    // Integer division, e.g. a 30-pixel block in a 16-pixel font counts as one line.
    return lineHeight > 0 ? entry.m_TextBlock.GetTextHeight(m_pFont) / lineHeight : 1;
}

// ---- Level ----

void CGUITargetList3::SetLevel(CGLevel* level) {
    // The level is held even when null, but a null level leaves the current entries untouched.
    m_pLevel.Reset(level);
    if (!level) return;
    m_arrEntries.clear();
    const int32_t count = level->GetTargetCount();
    for (int32_t i = 0; i < count; ++i) {
        // GetTarget's new reference is taken over by Adopt. Entries keep the struct defaults
        // (steady, alpha 1), so a freshly set level shows at once without fading.
        TRefPtr<CGTargetString> target = TRefPtr<CGTargetString>::Adopt(level->GetTarget(i));
        if (!target) continue;
        auto entry = std::make_unique<CGUITargetListEntry>();
        entry->m_strID.Assign(target->GetId());
        entry->m_strText.Assign(target->GetText());
        entry->m_nPriority = target->GetAge();
        m_arrEntries.push_back(std::move(entry));
    }
    // Without a font this does nothing, and the lines stay empty until RebuildLines runs with one.
    RebuildLines();
}

CGLevel* CGUITargetList3::GetLevel() {
    // The caller owns the returned reference.
    return m_pLevel.NewRef();
}

void CGUITargetList3::SetLevelFrame(CGLevelFrame* frame) {
    // A null frame leaves the level as it is.
    if (frame) SetLevel(frame->PeekLevel());
}

// ---- Update ----

void CGUITargetList3::SyncEntries() {
    // Marks each entry present or absent. Entries already fading out count as present so their
    // fade is not restarted. Matched entries refresh their priority, unmatched targets are
    // inserted at the front fading in from 0, and each entry left unmarked starts fading out from
    // 1.
    if (!m_pLevel) return;
    for (auto& entry : m_arrEntries)
        entry->m_blPresent = entry->m_nState == GUI_TARGET_FADE_OUT;
    bool added = false;
    // Targets are walked last to first, and each new one goes to the front, so new targets keep
    // the level's order: new targets 3 and 4 are inserted 4 then 3, leaving 3 above 4.
    for (int32_t t = m_pLevel->GetTargetCount() - 1; t >= 0; --t) {
        TRefPtr<CGTargetString> target = TRefPtr<CGTargetString>::Adopt(m_pLevel->GetTarget(t));
        if (!target) continue;
        CGUITargetListEntry* match = nullptr;
        for (auto& entry : m_arrEntries) {
            if (!entry->m_strID.HasText() || entry->m_strID.Compare(target->GetId().GetText()) == 0) {
                match = entry.get();
                break;
            }
        }
        if (match) {
            match->m_blPresent = true;
            match->m_nPriority = target->GetAge();
            continue;
        }
        auto entry = std::make_unique<CGUITargetListEntry>();
        entry->m_strID.Assign(target->GetId());
        entry->m_strText.Assign(target->GetText());
        entry->m_nPriority = target->GetAge();
        entry->m_blPresent = true;
        entry->m_nState = GUI_TARGET_FADE_IN;
        entry->m_fAlpha = 0.0f;
        m_arrEntries.insert(m_arrEntries.begin(), std::move(entry));
        added = true;
    }
    for (auto& entry : m_arrEntries) {
        if (entry->m_blPresent) continue;
        entry->m_nState = GUI_TARGET_FADE_OUT;
        entry->m_fAlpha = 1.0f;
    }
    // Only additions renumber here; removals are renumbered by Update once the signature changes.
    if (added) RebuildLines();
}

void CGUITargetList3::Update(float seconds) {
    // Holds the list while messages are delivered. The clear count taken before delivery shows
    // whether a handler cleared the list, and if so nothing more is touched.
    TRefPtr<CGUITargetList3> keep(this);
    const uint32_t clears = GetClearCount();
    // Messages posted to the list (its own change command among them) are delivered one per
    // update, as every control's update does; what this update posts waits for the next one.
    DeliverPostedMessage();
    if (clears != GetClearCount()) return;
    if (m_pLevel) {
        // Keeps the level alive while FindTarget runs.
        TRefPtr<CGLevel> level(m_pLevel);
        SyncEntries();
        const bool held = !m_arrEntries.empty();
        uint32_t sum = 0;
        // Walks backwards so that erasing index i leaves the indices still to visit unchanged. The
        // hash is added before the erase, so an entry that finishes fading this frame still counts
        // and leaves the sum on the next update.
        for (size_t i = m_arrEntries.size(); i-- > 0;) {
            CGUITargetListEntry& entry = *m_arrEntries[i];
            sum += IdHash(entry.m_strID);
            if (entry.m_nState == GUI_TARGET_FADE_IN) {
                // With speed 2 and 0.1-second steps, alpha goes 0.2, 0.4, … and reaches 1 after
                // five updates; the matching target then gets state 1.
                entry.m_fAlpha += seconds * m_fFadeInAlphaSpeed;
                if (entry.m_fAlpha >= 1.0f) {
                    entry.m_nState = GUI_TARGET_STEADY;
                    entry.m_fAlpha = 1.0f;
                    TRefPtr<CGTargetString> target =
                        TRefPtr<CGTargetString>::Adopt(level->FindTarget(entry.m_strID.GetText()));
                    if (target) target->SetState(1);
                }
            } else if (entry.m_nState == GUI_TARGET_FADE_OUT) {
                entry.m_fAlpha -= seconds * m_fFadeOutAlphaSpeed;
                if (entry.m_fAlpha <= 0.0f)
                    m_arrEntries.erase(m_arrEntries.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // A sum of hashes ignores order, so it changes when IDs are added or removed but not when
        // entries move.
        if (sum != m_dwHashCode) {
            m_dwHashCode = sum;
            // held reflects the entries after syncing and before fades removed any; with none, the
            // new signature is only stored.
            if (held) {
                RebuildLines();
                PostChange();
                if (clears != GetClearCount()) return;
            }
            // Equal min and max widths turn auto sizing off.
            if (!m_blFixedRect && Differ(m_fMaxWidth, m_fMinWidth)) AutoSize();
        }
    }
}

bool CGUITargetList3::PostHeld(CGUIMessageArray* messages) {
    TRefPtr<CGUITargetList3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    TRefPtr<CGUIMessageArray> held(messages);
    const uint32_t clears = GetClearCount();
    if (held) PostAll(held.Get(), this);
    return clears == GetClearCount();
}

// Posts the list's own command, addressed to its ID with the system command and user command
// string, then the change messages unless that post cleared the list. The ID and user command are
// passed from local copies, not from the members.
void CGUITargetList3::PostChange() {
    TRefPtr<CGUITargetList3> keep(this);
    TRefPtr<CGUIManager3> manager = TRefPtr<CGUIManager3>::Adopt(GetManager());
    const uint32_t clears = GetClearCount();
    CGString id;
    id.Assign(m_strID);
    CGString user;
    user.Assign(m_strUserCmdID);
    PostMessage(id.GetBuffer(), c_nGUIMsg3_Command, m_nSysCmdID, user.GetText(), 0);
    if (clears != GetClearCount()) return;
    PostHeld(m_pOnChangeCmdMsgArray);
}

// ---- Lines and size ----

void CGUITargetList3::RebuildLines() {
    // Numbers entries from 1 in list order and wraps each at the current text width, e.g. text
    // "Find the key" as the third entry becomes "3) Find the key".
    if (!m_pFont) return;
    int32_t n = 1;
    for (auto& entry : m_arrEntries) {
        // The ASCII digits widen one by one into the UTF-16 line.
        const std::string number = std::to_string(n++);
        std::u16string line(number.begin(), number.end());
        line += u") ";
        // A null text leaves just the number prefix.
        line += entry->m_strText.GetText() ? entry->m_strText.GetText() : u"";
        entry->m_strLine.Assign(line.c_str());
        entry->m_TextBlock.m_fWrapWidth = m_fTextWidth;
        entry->m_TextBlock.SetText(entry->m_strLine.GetText(), m_pFont);
    }
    if (!m_blFixedRect) AutoSize();
}

void CGUITargetList3::SetWidth(float width) {
    if (!m_pFont || m_blFixedRect || !Differ(m_fMaxWidth, m_fMinWidth)) return;
    // Clamps into [min, max], e.g. with min 100 and max 300: 50 gives 100, 450 gives 300 and 180
    // stays. Texts are rewrapped only when the clamped width differs from the current one.
    const float w = width > m_fMaxWidth ? m_fMaxWidth : (m_fMinWidth > width ? m_fMinWidth : width);
    if (!Differ(w, m_fTextWidth)) return;
    m_fTextWidth = w;
    for (auto& entry : m_arrEntries) {
        entry->m_TextBlock.m_fWrapWidth = w;
        entry->m_TextBlock.SetText(entry->m_strLine.GetText(), m_pFont);
    }
}

void CGUITargetList3::AutoSize() {
    // A fixed rect keeps its size, also on a language change and after loading.
    if (!m_pFont || !m_pLevel || m_blFixedRect) return;
    TRefPtr<CGImgFontR> font(m_pFont);
    // The widest unwrapped line among entries shown by priority is the requested width, which
    // SetWidth clamps.
    size_t shown = 0;
    int32_t widest = 0;
    for (auto& entry : m_arrEntries) {
        if (!IsShown(*entry)) continue;
        ++shown;
        const int32_t w = font->GetTextWidth(entry->m_strLine.GetText(), 0);
        if (w > widest) widest = w;
    }
    SetWidth(static_cast<float>(widest));
    // The height adds wrapped block heights while the running line total stays within
    // m_nMaxStringCount (0 or less means no limit), e.g. limit 3 with two 2-line blocks counts
    // only the first.
    int64_t lines = 0;
    int64_t height = 0;
    for (size_t i = 0; i < shown && i < m_arrEntries.size(); ++i) {
        const CGUITargetListEntry& entry = *m_arrEntries[i];
        lines += LinesOf(entry);
        if (m_nMaxStringCount < 1 || m_nMaxStringCount >= lines)
            height += entry.m_TextBlock.GetTextHeight(font.Get());
    }
    // The rect is rebuilt around its old centre, so it changes evenly on both sides, e.g. centre x
    // 400 and text width 200 give left 300 and right 500.
    const float cx = (m_rcArea.left + m_rcArea.right) * 0.5f;
    const float cy = (m_rcArea.top + m_rcArea.bottom) * 0.5f;
    const float hw = m_fTextWidth * 0.5f;
    const float hh = static_cast<float>(height) * 0.5f;
    const CGRect old = m_rcArea;
    m_rcArea.left = cx - hw;
    m_rcArea.top = cy - hh;
    m_rcArea.right = cx + hw;
    m_rcArea.bottom = cy + hh;
    // Layout messages go out only when an edge moved by more than kSizeEpsilon.
    if (Differ(old.left, m_rcArea.left) || Differ(old.top, m_rcArea.top) ||
        Differ(old.right, m_rcArea.right) || Differ(old.bottom, m_rcArea.bottom))
        PostHeld(m_pOnRecalcLayoutMsgArray);
}

// ---- Drawing and geometry ----

bool CGUITargetList3::Render(CGERenderer* renderer) {
    // Draws nothing and returns false without a renderer, font, level or entries.
    if (!renderer || !m_pFont || !m_pLevel || m_arrEntries.empty()) return false;
    TRefPtr<CGImgFontR> font(m_pFont);
    const CGUILocalMatrixScope scope(renderer, this);
    renderer->ApplyFixedFunctionTransforms();
    const float alpha = GetWorldAlpha();
    // Entries stack down from the rect top; drawing stops once the next one would start at or
    // below the bottom.
    float y = m_rcArea.top;
    int64_t lines = 0;
    for (auto& entry : m_arrEntries) {
        if (!(y < m_rcArea.bottom)) break;
        // Entries hidden by priority, and all entries once the line limit is reached, are skipped
        // without advancing y. An entry that pushes the total past the limit still takes its
        // height but is not drawn: with limit 3 and 2-line entries, the first is drawn, the second
        // (total 4) is left blank and the third is skipped.
        if ((m_nMaxStringCount >= 1 && lines >= m_nMaxStringCount) || !IsShown(*entry)) continue;
        const float hw = entry->m_TextBlock.m_fWrapWidth * 0.5f;
        const float h = static_cast<float>(entry->m_TextBlock.GetTextHeight(font.Get()));
        CGRect rect;
        // Left-aligned: the centre sits half the wrap width in from the rect's left edge.
        rect.SetFromCenter(CGVec2{m_rcArea.left + hw, y + h * 0.5f}, hw, h * 0.5f, 0.0f);
        lines += LinesOf(*entry);
        if (m_nMaxStringCount < 1 || m_nMaxStringCount >= lines) {
            // The entry's fade times the control's world alpha scales both the text and shadow
            // colours.
            const float a = entry->m_fAlpha * alpha;
            entry->m_TextBlock.Draw(renderer, font.Get(), rect, 2, m_dwFontTextParams,
                                    MultiplyColorAlpha(m_dwFontColor, a),
                                    MultiplyColorAlpha(m_dwShadowFontColor, a));
        }
        y += h;
    }
    return true;
}

bool CGUITargetList3::GetRect(CGRect& out) {
    out = LocalRectBounds(this, m_rcArea);
    return true;
}

bool CGUITargetList3::HitTest(float x, float y, float* depth, bool visibleOnly) {
    return HitLocalRectBounds(this, m_rcArea, x, y, depth, visibleOnly);
}

// ---- Language ----

void CGUITargetList3::FetchFont() {
    // The current font stays when the name is empty or the lookup fails.
    if (!m_strFontName.HasText()) return;
    auto font = TRefPtr<CGImgFontR>::Adopt(GetFont(m_strFontName.GetText()));
    if (!font) return;
    m_pFont = nullptr;
    m_pFont = std::move(font);
}

// Refreshes the text and priority of each entry whose ID matches a level target, then renumbers,
// fetches the font and resizes; entries without a match keep their text.
void CGUITargetList3::OnLocTableChanged() {
    TRefPtr<CGUITargetList3> keep(this);
    if (m_pLevel) {
        TRefPtr<CGLevel> level(m_pLevel);
        for (int32_t t = level->GetTargetCount() - 1; t >= 0; --t) {
            TRefPtr<CGTargetString> target = TRefPtr<CGTargetString>::Adopt(level->GetTarget(t));
            if (!target) continue;
            for (auto& entry : m_arrEntries) {
                if (entry->m_strID.Compare(target->GetId().GetText()) != 0) continue;
                entry->m_strID.Assign(target->GetId());
                entry->m_strText.Assign(target->GetText());
                entry->m_nPriority = target->GetAge();
                break;
            }
        }
    }
    RebuildLines();
    FetchFont();
    AutoSize();
    CGUIControl3::OnLocTableChanged();
}

// ---- Snapshots and records ----

CGUIControlDataBlock* CGUITargetList3::CreateDataBlock() {
    return MakeStoredDataBlock(this, GUI_BLOCK_TARGET_LIST);
}

bool CGUITargetList3::StoreDataBlock(CGUIControlDataBlock* block) {
    // The block carries only the content signature; the entries are not stored.
    return StoreValueDataBlock(this, block, GUI_BLOCK_TARGET_LIST, m_dwHashCode);
}

bool CGUITargetList3::ApplyDataBlock(CGUIControlDataBlock* block) {
    // Restores only m_dwHashCode; the entries come from the level, and the restored signature
    // decides whether the next Update posts a change.
    return ApplyValueDataBlock(this, block, GUI_BLOCK_TARGET_LIST, m_dwHashCode);
}

bool CGUITargetList3::Save(CGFile& file) {
    if (!CGUIControl3::Save(file)) return false;
    CGRecordWriter w(file, u"CGUITargetList3::Save");
    // Field order must match Load; the font colour fills two slots, and Load reads both into
    // m_dwFontColor.
    w.WriteInt32(kTargetListVersion);
    w.WriteRect(m_rcArea);
    w.WriteString(m_strFontName);
    w.WriteUInt32(m_dwFontColor);
    w.WriteInt32(m_dwFontTextParams);
    w.WriteUInt32(m_dwFontColor);
    w.WriteFloat(m_fFadeInAlphaSpeed);
    w.WriteFloat(m_fFadeOutAlphaSpeed);
    w.WriteInt32(m_nMaxPriority);
    w.WriteInt32(static_cast<int32_t>(m_dwHashCode));
    w.WriteBool8(m_blFixedRect);
    w.WriteInt32(m_nSysCmdID);
    w.WriteString(m_strUserCmdID);
    WriteGUIMessageArray(w, file, m_pOnChangeCmdMsgArray);
    w.WriteFloat(m_fMinWidth);
    w.WriteFloat(m_fMaxWidth);
    WriteGUIMessageArray(w, file, m_pOnRecalcLayoutMsgArray);
    w.WriteInt32(m_nMaxStringCount);
    w.WriteUInt32(m_dwShadowFontColor);
    return w.Ok();
}

bool CGUITargetList3::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGUIControl3::Load(file, renderer, sound)) return false;
    CGRecordReader r(file, u"CGUITargetList3::Load");
    // Takes the current version as an argument; a version below 1 fails the reader.
    const int32_t version = r.ReadVersion(kTargetListVersion);
    if (r.Ok() && version < 1) r.Fail(u"version");
    m_rcArea = r.ReadRect();
    r.ReadString(m_strFontName);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadInt32();
    m_dwFontColor = r.ReadUInt32();
    m_fFadeInAlphaSpeed = r.ReadFloat();
    m_fFadeOutAlphaSpeed = r.ReadFloat();
    if (version >= 2) {
        m_nMaxPriority = r.ReadInt32();
        r.ReadInt32(); // the signature is the snapshot's
        m_blFixedRect = r.ReadBool8();
        m_nSysCmdID = r.ReadInt32();
        r.ReadString(m_strUserCmdID);
    }
    // The message arrays are read only while the reader is still good, and they are handed the
    // file as well as the reader.
    if (version >= 3 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnChangeCmdMsgArray);
    if (version >= 4) {
        m_fMinWidth = r.ReadFloat();
        m_fMaxWidth = r.ReadFloat();
    }
    // The wrap width starts as the loaded rect's width, e.g. left 100 and right 340 give 240;
    // AutoSize may clamp it afterwards.
    m_fTextWidth = m_rcArea.right - m_rcArea.left;
    if (version >= 5 && r.Ok()) ReadGUIMessageArray(r, file, m_pOnRecalcLayoutMsgArray);
    if (version >= 6) m_nMaxStringCount = r.ReadInt32();
    if (version >= 7) m_dwShadowFontColor = r.ReadUInt32();
    // On a failed read nothing is fetched or resized, but the fields read so far are already
    // assigned.
    if (!r.Ok()) return false;
    FetchFont();
    AutoSize();
    return true;
}

} // namespace DI20
