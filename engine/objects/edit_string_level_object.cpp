// The edit-string level object.
#include "engine/objects/edit_string_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_flags.h"

#include <type_traits>

namespace DI20 {

namespace {

// Version that Save writes. Load reads the maximum length only from version 2 on, so an older
// record keeps m_nMaxStrLen at its default of -1, which means no limit.
constexpr int32_t kEditStringVersion = 2;
// Version that SaveState writes. LoadState skips past it and always reads the maximum length.
constexpr int32_t kEditStringStateVersion = 1;
// FinishValue takes its logic bits from this mask through m_nAvailableFlags &
// EGLevObjFlags_LogicMask, so a match can raise only the flags listed here that also fall inside
// the logic mask.
constexpr uint32_t kEditStringAvailable = EGLevObjFlags_Enable | EGLevObjFlags_Visible |
                                          EGLevObjFlags_AutoLogic | EGLevObjFlags_UILogicClick |
                                          EGLevObjFlags_UILogicDrag;
// Help text that the read-only str_object_help row shows. It describes the two command forms that
// HandleEvent accepts.
constexpr const char16_t* kHelpText = u"CmdStringEvent:\r\n"
                                      u"CmdID = <добавляемое значение>\r\n"
                                      u"Очистить содержимое строки: CmdID = cmd_clean";

} // namespace

CGEditStringLevelObject::CGEditStringLevelObject() : CGFontTextLevelObject(3) {
    m_nCLSID = EGLevObjCLSID_EditString;
    m_strID.Assign(u"edit_string_");
    m_strHelp.Assign(kHelpText);
    // The object starts visible and enabled with its logic bits clear. They are set only once
    // FinishValue finds a match.
    m_nFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    m_nAvailableFlags = kEditStringAvailable;
}

CGEditStringLevelObject::~CGEditStringLevelObject() = default;

void CGEditStringLevelObject::CleanUp() {
    // Drops the font reference. The colour, with every bit set, and the text parameters go back to
    // the values a new object starts from before the base cleanup runs.
    m_pFont = nullptr;
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
    CGLevelObject::CleanUp();
}

// ---- The value ----

void CGEditStringLevelObject::RebuildText() {
    // Without a frame there is no font to take, so nothing is laid out or matched. Load and the
    // font-name setter call this before the object may sit in a frame.
    if (!m_pFrame) return;
    TakeFrameFont();
    // The value is copied first because AssignValue writes m_strValue from the pointer it is
    // given. Passing m_strValue's own text would make it read the buffer it is rewriting.
    CGString value;
    value.Assign(m_strValue);
    AssignValue(value.GetText());
}

void CGEditStringLevelObject::AssignValue(const char16_t* text) {
    m_strValue.Assign(text ? text : u"");
    FinishValue();
}

void CGEditStringLevelObject::AppendValue(const char16_t* text) {
    m_strValue.Append(text ? text : u"");
    FinishValue();
}

void CGEditStringLevelObject::FinishValue() {
    // A maximum of 0 or below means no limit. With a maximum of 4, appending "cde" to "ab" leaves
    // "abcd".
    if (m_nMaxStrLen > 0) m_strValue.Truncate(m_nMaxStrLen);
    // Without a font the previous text rectangle stays as it was.
    if (m_pFont) m_rcText = CenteredLineRect(*m_pFont, m_strValue);
    const uint32_t bits = m_nAvailableFlags & EGLevObjFlags_LogicMask;
    // A snapshot of the flags taken before the change, so OnFlagsChanged reports only the bits
    // that actually flip.
    const uint32_t before = m_nFlags;
    // An empty value never matches; a true value that never held text matches any other.
    const bool match = m_strValue.HasText() && m_strTrueValue.Compare(m_strValue.GetText()) == 0;
    if (match) {
        m_nFlags |= bits;
        // Reports only the logic bits that were clear before. If all of them were already set, the
        // set mask is 0.
        OnFlagsChanged(m_nFlags & ~before, 0);
    } else {
        m_nFlags &= ~bits;
        // Reports only the logic bits that were set before. For example, logic bits 0x30 with 0x10
        // set before report 0x10 as cleared.
        OnFlagsChanged(0, before & bits);
    }
}

bool CGEditStringLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    if (event->GetEventID() != EGLEID_CmdStringEvent) return CGLevelObject::HandleEvent(event);
    // The event is marked processed for every command string, before the command is applied.
    event->SetProcessed(true);
    const CGString& cmd = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
    // Only an exact "cmd_clean" empties the value. Any other ID is appended. An empty ID adds
    // nothing, but the value is still cut and matched again.
    if (cmd.Compare(u"cmd_clean") == 0)
        AssignValue(nullptr);
    else
        AppendValue(cmd.GetText());
    return true;
}

// ---- Geometry and drawing ----

bool CGEditStringLevelObject::Render(CGERenderer* renderer) {
    // With no font the field draws nothing and reports false. A font name that does not resolve
    // therefore leaves the field invisible.
    if (!renderer || !m_pFont) return false;
    // The depth test goes back to what it was for everything drawn later.
    const CGTextDrawScope textScope(renderer, m_vPos, m_fPulseScale, m_fVibroTime);
    // The font colour's alpha is scaled by the inherited alpha times this object's own m_fAlpha.
    const uint32_t colour = MultiplyColorAlpha(m_dwFontColor, GetAlpha() * m_fAlpha);
    // Drawn at the origin, because the text scope has already placed it at m_vPos with pulse and
    // vibration.
    m_pFont->DrawText(renderer, m_strValue.GetText(), m_strValue.GetLength(), 0.0f, 0.0f, 0.0f, colour,
                      static_cast<int32_t>(m_dwFontTextParams));
    return true;
}

CGEditStringLevelObject* CGEditStringLevelObject::Clone() {
    auto* clone = new CGEditStringLevelObject;
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_fAlpha = m_fAlpha;
    // The clone shares the same font object. Nothing is laid out or matched again, so its flags
    // come from CopyFrom.
    clone->m_pFont = m_pFont;
    clone->m_strFontName.Assign(m_strFontName);
    clone->m_strValue.Assign(m_strValue);
    clone->m_strTrueValue.Assign(m_strTrueValue);
    clone->m_rcText = m_rcText;
    clone->m_dwFontColor = m_dwFontColor;
    clone->m_dwFontTextParams = m_dwFontTextParams;
    clone->m_nMaxStrLen = m_nMaxStrLen;
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGEditStringLevelObject::WriteFields(CGRecordWriter& w) {
    // Save and SaveState share this field order, and ReadFields must read the fields back in
    // exactly the same order.
    w.WriteVec3(m_vPos);
    w.WriteFloat(m_fAlpha);
    w.WriteString(m_strFontName);
    w.WriteString(m_strID);
    w.WriteString(m_strValue);
    w.WriteString(m_strTrueValue);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteInt32(m_nMaxStrLen);
}

void CGEditStringLevelObject::ReadFields(CGRecordReader& r, bool withMaxLength) {
    m_vPos = r.ReadVec3();
    m_fAlpha = r.ReadFloat();
    r.ReadString(m_strFontName);
    r.ReadString(m_strID);
    // The name change is reported as soon as the ID is read, before the remaining fields.
    NoteNameChange();
    r.ReadString(m_strValue);
    r.ReadString(m_strTrueValue);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    if (withMaxLength) m_nMaxStrLen = r.ReadInt32();
}

bool CGEditStringLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGEditStringLevelObject::Save");
    w.WriteInt32(kEditStringVersion);
    WriteFields(w);
    return w.Ok();
}

bool CGEditStringLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGEditStringLevelObject::Load");
    const int32_t version = r.ReadVersion(kEditStringVersion);
    ReadFields(r, version >= 2);
    if (!r.Ok()) return false;
    // After the fields are read, the font is taken again and the value is cut, laid out and
    // matched.
    RebuildText();
    return true;
}

bool CGEditStringLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGEditStringLevelObject::SaveState");
    w.WriteInt32(kEditStringStateVersion);
    WriteFields(w);
    // Writes a header into the second stream with the tag 1. LoadState skips it with the same tag.
    WriteSecondHeader(w, second, u"CGEditStringLevelObject::SaveState", {1});
    return w.Ok();
}

bool CGEditStringLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGEditStringLevelObject::LoadState");
    // The state version is not checked, so every state record must carry the maximum length.
    r.ReadInt32(); // version
    ReadFields(r, true);
    // Checked before the header is skipped. The text is rebuilt only when a second stream was
    // open.
    const bool withSecond = second && second->IsOpen();
    SkipSecondHeader(r, second, u"CGEditStringLevelObject::LoadState", 1);
    if (!r.Ok()) return false;
    if (withSecond) RebuildText();
    return true;
}

// ---- Properties ----

namespace {

using CGEditString = CGEditStringLevelObject;

// Stores the member, then applies the current value again.
template <auto M, class P>
bool StoreAndReapply(CEditParams* self, const void* value) {
    // Each setter stores its member first, then applies the current value again. This way a new
    // maximum length cuts the value, and a new true value changes the logic bits at once.
    auto* edit = static_cast<CGEditString*>(self);
    if constexpr (std::is_same_v<P, CGString>)
        (edit->*M).Assign(*static_cast<const CGString*>(value));
    else
        edit->*M = *static_cast<const P*>(value);
    // The value is copied for the same reason as in RebuildText: AssignValue must not read from
    // m_strValue while writing it.
    CGString current;
    current.Assign(edit->m_strValue);
    edit->AssignValue(current.GetText());
    return true;
}

} // namespace

const CGParamTable* CGEditStringLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGEditStringLevelObject::s_paramRows[] = {
    ParamSection(u"String Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGEditString::m_vPos>().Controllable(),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGEditString::m_fAlpha>().Controllable(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGEditString::m_strFontName>()
        .Set(&StoreAndRebuildText<CGEditString, &CGEditString::m_strFontName, CGString>),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGEditString::m_dwFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<&CGEditString::m_dwFontTextParams>()
        .Flags(kTextFlagNames, kTextFlagValues)
        .Set(&StoreAndRebuildText<CGEditString, &CGEditString::m_dwFontTextParams, int32_t>),
    ParamRow(u"m_strValue", EPT_STRING, u"Value")
        .Member<&CGEditString::m_strValue>()
        .Set([](CEditParams* self, const void* value) -> bool {
            CGString text;
            // The incoming string is copied before AssignValue, so it does not read from
            // m_strValue while overwriting it if the value points at that member.
            text.Assign(*static_cast<const CGString*>(value));
            static_cast<CGEditString*>(self)->AssignValue(text.GetText());
            return true;
        }),
    ParamRow(u"m_strTrueValue", EPT_STRING, u"True Value")
        .Member<&CGEditString::m_strTrueValue>()
        .Set(&StoreAndReapply<&CGEditString::m_strTrueValue, CGString>),
    ParamRow(u"m_nMaxStrLen", EPT_INT, u"Max Text Length")
        .Member<&CGEditString::m_nMaxStrLen>()
        .Set(&StoreAndReapply<&CGEditString::m_nMaxStrLen, int32_t>),
    ParamRow(u"str_object_help", EPT_HELP_TEXT, u"Help").Member<&CGEditString::m_strHelp>().ReadOnly(),
    ParamSectionEnd(u"__String Level Object"),
};
// Links the level-object table as the parent of these rows.
constinit const CGParamTable CGEditStringLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
