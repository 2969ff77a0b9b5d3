// The text message level object.
#include "engine/objects/text_message_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/objects/text_message_rows.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_flags.h"

#include <cmath>
#include <type_traits>

namespace DI20 {

namespace {

constexpr int32_t kTxtMsgVersion = 3;
constexpr int32_t kTxtMsgStateVersion = 1;
// The constructor ORs this into the flags on top of the base's; each of its bits is also set in
// kTxtMsgAvailable.
constexpr uint32_t kTxtMsgFlags = 0x60000426u;
constexpr uint32_t kTxtMsgAvailable = 0x600004E6u;
// Every hit reports this depth when the whole screen counts as the message's rectangle.
constexpr float kFullScreenDepth = -1e38f;

} // namespace

// The ID starts as the prefix "msg_".
CGTxtMsgLevelObject::CGTxtMsgLevelObject() {
    m_nCLSID = EGLevObjCLSID_TextMessage;
    m_strID.Assign(u"msg_");
    m_nFlags |= kTxtMsgFlags;
    m_nAvailableFlags |= kTxtMsgAvailable;
}

CGTxtMsgLevelObject::~CGTxtMsgLevelObject() {
    m_pFont = nullptr;
    DropIcon(true);
}

// A delay of -1 means no countdown is running, because OnTimeUpdate only counts down while it is
// at least 0. The font name, colours, vertical and icon margins and the text width are kept.
void CGTxtMsgLevelObject::CleanUp() {
    m_pFont = nullptr;
    DropIcon(true);
    m_fDelayComplete = 0.0f;
    m_fDelayLeft = -1.0f;
    m_vPos = CGVec3{};
    m_fAlpha = 1.0f;
    m_fBorderMarginH = 0.0f;
    m_strID.Empty();
    m_strLocID.Empty();
    m_TextBlock.Clear();
    CGLevelObject::CleanUp();
}

// ---- Text and layout ----

void CGTxtMsgLevelObject::RebuildText() {
    // Both the font and the localized text come from the frame, so nothing happens without one.
    if (!m_pFrame) return;
    // The old font is released before the frame is asked for the new one.
    m_pFont = nullptr;
    m_pFont = TRefPtr<CGImgFontR>::Adopt(m_pFrame->GetFont(m_strFontName.GetText()));
    // The shown text is the localized string for m_strLocID, not a stored text.
    SetText(m_pFrame->GetLocString(m_strLocID.GetText()));
}

void CGTxtMsgLevelObject::SetText(const char16_t* text) {
    m_TextBlock.ClearLines();
    LayoutText(text);
}

// Example: a text width of 200, a horizontal margin of 10, a 40-wide icon and an icon margin of 5
// give w = 265, a frame from -132.5 to 132.5 and a text area from -77.5 to 122.5, which is the
// full 200 wide. The height is the larger of the icon and the text height, plus both vertical
// margins.
void CGTxtMsgLevelObject::LayoutText(const char16_t* text) {
    CGRect icon;
    if (m_pIcon) m_pIcon->GetBoundingRect(&icon, false);
    const float iw = m_pIcon ? icon.right - icon.left : 0.0f;
    const float ih = m_pIcon ? icon.bottom - icon.top : 0.0f;
    // The icon margin only counts when there is an icon with a positive width.
    const float gap = iw > 0.0f ? m_fIconMargin : 0.0f;
    // A width that is not a finite number counts as too narrow.
    if (!std::isfinite(m_fTextWidth) || m_fTextWidth < 100.0f) m_fTextWidth = 100.0f;
    // The clamp is stored back into m_fTextWidth, so it lasts and is what Save writes.
    m_TextBlock.m_fWrapWidth = m_fTextWidth;
    // With null text, nothing is added, and the frame is sized from the lines already in the
    // block.
    if (text) m_TextBlock.AddText(text, m_pFont);
    const float th = static_cast<float>(m_TextBlock.GetTextHeight(m_pFont));
    const float h = ih > th ? ih : th;
    const float w = m_fTextWidth + 2.0f * m_fBorderMarginH + gap + iw;
    const float hh = (h + 2.0f * m_fBorderMarginV) / 2.0f;
    m_rcFrame = CGRect{-w / 2.0f, -hh, w / 2.0f, hh, 0.0f};
    m_rcText = m_rcFrame;
    m_rcText.left = -w / 2.0f + m_fBorderMarginH + iw + gap;
    m_rcText.right = w / 2.0f - m_fBorderMarginH;
    if (!m_pIcon) return;
    // The icon is reset to the origin first, so the box read next gives its own centre offset. It
    // is then moved so its left edge sits at the frame's left plus the horizontal margin and it is
    // centred vertically.
    m_pIcon->SetLocalPos(0.0f, 0.0f, 0.0f);
    m_pIcon->GetBoundingRect(&icon, false);
    const float cx = (icon.left + icon.right) / 2.0f;
    const float cy = (icon.top + icon.bottom) / 2.0f;
    m_pIcon->SetLocalPos(iw / 2.0f - cx - w / 2.0f + m_fBorderMarginH, -cy, 0.0f);
}

bool CGTxtMsgLevelObject::HandleEvent(CGEvent* event) {
    // Only a command-string event is taken here; null and every other event go to the base.
    if (!event || event->GetEventID() != EGLEID_CmdStringEvent) return CGLevelObject::HandleEvent(event);
    m_strLocID.Assign(static_cast<CGCmdStringEvent*>(event)->m_strCmdID);
    event->SetProcessed(true);
    RebuildText();
    return true;
}

// ---- The icon ----

void CGTxtMsgLevelObject::TakeIcon(CGLevelObject* icon) {
    TakeOwnedChild(this, m_pIcon, icon);
}

void CGTxtMsgLevelObject::DropIcon(bool cleanUp) {
    DropOwnedChild(this, m_pIcon, cleanUp);
}

CGLevelObject* CGTxtMsgLevelObject::GetChild(int32_t index) {
    return GetOwnedChild(m_pIcon, index);
}

bool CGTxtMsgLevelObject::AddChild(CGLevelObject* child) {
    const TRefPtr<CGLevelObject> keep(child); // it may be held only by the icon being replaced
    // The old icon is dropped before the new one is taken. The reference above keeps child alive
    // even if it is the icon being dropped.
    DropIcon(false);
    if (!child) {
        // The frame depends on the icon's size, so the text is laid out again even when no icon is
        // left.
        RebuildText();
        return false;
    }
    TakeIcon(child);
    RebuildText();
    return true;
}

bool CGTxtMsgLevelObject::RemoveChildAt(int32_t index) {
    if (index != 0 || !m_pIcon) return false;
    DropIcon(false);
    RebuildText();
    return true;
}

bool CGTxtMsgLevelObject::RemoveChild(CGLevelObject* child) {
    // A null child with no icon counts as success, but a null child while an icon is present
    // fails.
    if (!child && !m_pIcon) {
        RebuildText();
        return true;
    }
    if (!child || child != m_pIcon) return false;
    return RemoveChildAt(0);
}

int32_t CGTxtMsgLevelObject::IndexOfChild(CGLevelObject* child) {
    return child && child == m_pIcon ? 0 : -1;
}

// ---- Place, hits, flags and time ----

void CGTxtMsgLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

bool CGTxtMsgLevelObject::HitTest(float x, float y, float* depth) {
    // In full-screen mode every point hits, whatever the frame.
    if (!m_blFullScreenRect) return HitTestRectAt(m_rcFrame, m_vPos, x, y, depth);
    if (depth) *depth = kFullScreenDepth;
    return true;
}

bool CGTxtMsgLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcFrame, m_vPos, world, out);
}

void CGTxtMsgLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) {
    // Becoming visible restarts the countdown from m_fDelayComplete; a negative delay starts none,
    // while 0 starts one that ends on the next update.
    if (newlySet & EGLevObjFlags_Visible) m_fDelayLeft = m_fDelayComplete;
    if (m_pIcon) {
        const uint32_t available = m_pIcon->m_nAvailableFlags;
        const uint32_t before = m_pIcon->m_nFlags;
        // Only the bits the icon allows are passed on, and the icon is told about the bits that
        // actually changed. Example: icon flags 0101, newly set 0010, available 0011 give 0111,
        // and the icon gets set 0010 and cleared 0.
        m_pIcon->m_nFlags = (before | (newlySet & available)) & ~(newlyCleared & available);
        const uint32_t after = m_pIcon->m_nFlags;
        if (before != after) m_pIcon->OnFlagsChanged(after & ~before, before & ~after);
    }
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
    // While a countdown runs, the logic bits stay cleared, even right after the base has applied
    // the new flags; OnTimeUpdate sets them again when the delay ends.
    if (m_fDelayLeft >= 0.0f) m_nFlags &= ~EGLevObjFlags_LogicMask;
}

int32_t CGTxtMsgLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero result from the base ends this object's update, and the icon and delay are left as
    // they are.
    if (done != 0) return done;
    // The icon is only updated when it has update bits, is vibrating or has an attached object.
    if (m_pIcon && ((m_pIcon->m_nFlags & EGLevObjFlags_UpdateMask) || m_pIcon->m_fVibroTime > 0.0f ||
                    m_pIcon->PeekAttachedObject()))
        m_pIcon->OnTimeUpdate(tickId, dt);
    if (m_fDelayLeft >= 0.0f) {
        m_fDelayLeft -= dt;
        if (m_fDelayLeft <= 0.0f) {
            m_fDelayLeft = -1.0f;
            // The logic bits come back only if SetsLogicBitsAfterDelay says so; the countdown ends
            // either way.
            if (SetsLogicBitsAfterDelay()) ChangeFlags(EGLevObjFlags_LogicMask, 0);
        }
    }
    return 0;
}

// ---- Cloning, drawing and resources ----

CGTxtMsgLevelObject* CGTxtMsgLevelObject::Clone() {
    auto* clone = new CGTxtMsgLevelObject;
    // The message fields are copied before CopyFrom(this) is applied to the clone.
    CopyMessageTo(clone);
    clone->CopyFrom(this);
    return clone;
}

void CGTxtMsgLevelObject::CopyMessageTo(CGTxtMsgLevelObject* clone) {
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_vPos = m_vPos;
    clone->m_fAlpha = m_fAlpha;
    clone->m_fDelayComplete = m_fDelayComplete;
    clone->m_strFontName.Assign(m_strFontName);
    clone->m_TextBlock.Assign(m_TextBlock);
    clone->m_strLocID.Assign(m_strLocID);
    clone->m_fTextWidth = m_fTextWidth;
    clone->m_rcFrame = m_rcFrame;
    clone->m_rcText = m_rcText;
    clone->m_dwFontColor = m_dwFontColor;
    clone->m_dwFontTextParams = m_dwFontTextParams;
    clone->m_dwBackColor = m_dwBackColor;
    clone->m_dwBorderColor = m_dwBorderColor;
    clone->m_fBorderMarginH = m_fBorderMarginH;
    clone->m_fBorderMarginV = m_fBorderMarginV;
    clone->m_fIconMargin = m_fIconMargin;
    clone->m_blFullScreenRect = m_blFullScreenRect;
    // The clone shares the same font object, and the copied rectangles stand in for a new layout.
    clone->m_pFont = m_pFont;
    // The icon's clone is held without parent or frame.
    if (m_pIcon) clone->m_pIcon = TRefPtr<CGLevelObject>::Adopt(m_pIcon->Clone());
}

bool CGTxtMsgLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // Vibration is passed as 0, so a message never shakes. The depth test and matrix are restored
    // when textScope ends, at each return below.
    const CGTextDrawScope textScope(renderer, m_vPos, m_fPulseScale, 0.0f);
    // The object's alpha and m_fAlpha are multiplied together and applied to the background,
    // border and text colours alike.
    const float alpha = GetAlpha() * m_fAlpha;
    renderer->DrawTexturedRect(nullptr, m_rcFrame, MultiplyColorAlpha(m_dwBackColor, alpha), 0.0f, 0.0f, 1.0f,
                               1.0f);
    renderer->DrawRectFrame(m_rcFrame, MultiplyColorAlpha(m_dwBorderColor, alpha));
    // The icon is drawn inside the text matrix, after the frame and before the text.
    if (m_pIcon && m_pIcon->IsDrawable()) m_pIcon->Render(renderer);
    // Without a font, the frame and icon are still drawn, but no text.
    if (m_pFont)
        m_TextBlock.Draw(renderer, m_pFont, m_rcText, 3, static_cast<int32_t>(m_dwFontTextParams),
                         MultiplyColorAlpha(m_dwFontColor, alpha), 0xFF000000u);
    return true;
}

// ---- Records ----

void CGTxtMsgLevelObject::WriteDisplayFields(CGRecordWriter& w) {
    // Save and SaveState both use this field order, and ReadDisplayFields must read the fields
    // back in the same order.
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteFloat(m_fAlpha);
    w.WriteString(m_strFontName);
    w.WriteString(m_strLocID);
    w.WriteFloat(m_fTextWidth);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteUInt32(m_dwBackColor);
    w.WriteUInt32(m_dwBorderColor);
    w.WriteFloat(m_fBorderMarginH);
    w.WriteFloat(m_fBorderMarginV);
    w.WriteFloat(m_fIconMargin);
    w.WriteBool8(m_blFullScreenRect);
}

void CGTxtMsgLevelObject::ReadDisplayFields(CGRecordReader& r) {
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_fAlpha = r.ReadFloat();
    r.ReadString(m_strFontName);
    r.ReadString(m_strLocID);
    m_fTextWidth = r.ReadFloat();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    m_dwBackColor = r.ReadUInt32();
    m_dwBorderColor = r.ReadUInt32();
    m_fBorderMarginH = r.ReadFloat();
    m_fBorderMarginV = r.ReadFloat();
    m_fIconMargin = r.ReadFloat();
    m_blFullScreenRect = r.ReadBool8();
}

// The base record comes first, and Load reads it in the same order.
bool CGTxtMsgLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGTxtMsgLevelObject::Save");
    WriteMessageRecord(w, file, kTxtMsgVersion);
    return w.Ok();
}

bool CGTxtMsgLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    // An icon record may itself be a message with an icon, so the guard stops reading past its
    // nesting limit.
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGTxtMsgLevelObject::Load", u"records nested too deeply")) return false;
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGTxtMsgLevelObject::Load");
    // The delay is read only from version 2 on, so a version 1 record keeps the current
    // m_fDelayComplete.
    const int32_t version = ReadMessageRecord(r, file, renderer, sound, flag, kTxtMsgVersion, 2);
    if (!r.Ok()) return false;
    // Records older than version 3 get the drop-objects flag both set and made available.
    if (version < 3) {
        m_nFlags |= EGLevObjFlags_WantDropObjects;
        m_nAvailableFlags |= EGLevObjFlags_WantDropObjects;
    }
    return true;
}

// The order is version, display fields, icon flag, the icon's own record and then the delay;
// ReadMessageRecord reads them back in that order.
void CGTxtMsgLevelObject::WriteMessageRecord(CGRecordWriter& w, CGFile& file, int32_t version) {
    w.WriteInt32(version);
    WriteDisplayFields(w);
    w.WriteBool32(m_pIcon != nullptr);
    // The icon is only saved while the writer is still good, and a failed icon save marks the
    // whole record as failed.
    if (m_pIcon && w.Ok() && !m_pIcon->Save(file)) w.Fail(u"icon record");
    w.WriteFloat(m_fDelayComplete);
}

int32_t CGTxtMsgLevelObject::ReadMessageRecord(CGRecordReader& r, CGFile& file, CGERenderer* renderer,
                                               CGSndManager* sound, int32_t flag, int32_t newest,
                                               int32_t delayFrom) {
    const int32_t version = r.ReadVersion(newest);
    ReadDisplayFields(r);
    if (r.ReadBool32()) ReadIconRecord(r, file, renderer, sound, flag);
    if (version >= delayFrom) m_fDelayComplete = r.ReadFloat();
    return version;
}

void CGTxtMsgLevelObject::ReadIconRecord(CGRecordReader& r, CGFile& file, CGERenderer* renderer,
                                         CGSndManager* sound, int32_t flag) {
    // Once the reader has failed, no icon is read.
    if (!r.Ok()) return;
    const auto icon = TRefPtr<CGLevelObject>::Adopt(ReadObjectFromFile(file, renderer, sound, flag));
    if (!icon) {
        // Records carry no length: what follows cannot be read.
        r.Fail(u"icon record");
        return;
    }
    // AddChild takes the icon and lays the text out again around it.
    AddChild(icon);
}

void CGTxtMsgLevelObject::ReadIconState(CGRecordReader& r, CGFile* main, CGFile* second,
                                        CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!r.Ok()) return;
    const auto icon =
        TRefPtr<CGLevelObject>::Adopt(ReadObjectStateFromFile(main, second, renderer, sound, flag));
    if (!icon) {
        r.Fail(u"icon state");
        return;
    }
    AddChild(icon);
}

// Unlike Save, the delay comes before the icon flag, and the second-stream header sits between the
// flag and the icon's state; LoadState reads them in this order.
bool CGTxtMsgLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGTxtMsgLevelObject::SaveState");
    w.WriteInt32(kTxtMsgStateVersion);
    WriteDisplayFields(w);
    w.WriteFloat(m_fDelayComplete);
    w.WriteBool32(m_pIcon != nullptr);
    WriteSecondHeader(w, second, u"CGTxtMsgLevelObject::SaveState", {kTxtMsgStateVersion});
    if (m_pIcon && w.Ok() && !m_pIcon->SaveState(main, second)) w.Fail(u"icon state");
    return w.Ok();
}

bool CGTxtMsgLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                    int32_t flag) {
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGTxtMsgLevelObject::LoadState", u"records nested too deeply")) return false;
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGTxtMsgLevelObject::LoadState");
    r.ReadVersion(kTxtMsgStateVersion);
    ReadDisplayFields(r);
    m_fDelayComplete = r.ReadFloat();
    const bool hasIcon = r.ReadBool32();
    ReadSecondVersion(r, second, u"CGTxtMsgLevelObject::LoadState", kTxtMsgStateVersion);
    // The icon's state is read only after the second stream's version, matching the order
    // SaveState writes.
    if (hasIcon) ReadIconState(r, main, second, renderer, sound, flag);
    return r.Ok();
}

// ---- Properties ----

bool CGTxtMsgLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    bool handled = false;
    // Only a plain int for one of this class's own flag or enumeration rows is taken here;
    // anything else goes to the base.
    const bool result = WriteIntAsTypedRow(this, &s_paramTable, name, value, &handled);
    return handled ? result : CGLevelObject::SetParam(name, value);
}

const CGParamTable* CGTxtMsgLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGTxtMsgLevelObject::s_paramRows[] = {
    ParamSection(u"TxtMsg Level Object"),
    DI20_TXTMSG_DISPLAY_ROWS ParamSectionEnd(u"__TxtMsg Level Object"),
};
// The table chains to the base table, which is why WriteIntAsTypedRow checks that a row lies in
// this table's own rows.
constinit const CGParamTable CGTxtMsgLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
