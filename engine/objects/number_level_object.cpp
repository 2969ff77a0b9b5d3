// The number level object.
#include "engine/objects/number_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/events_objects.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_flags.h"

namespace DI20 {

namespace {

// The number record layout changes at versions 2 and 3; see ReadOwnFields.
constexpr int32_t kNumberVersion = 3;
constexpr int32_t kNumberStateVersion = 1;

} // namespace

// The 64-bit input and range width let callers pass sums and bounds that overflow int32. When
// looped, the value wraps into [low, high]. Example: with the range 0..9 (n 10), 12 gives 2, 10
// gives 0, and -3 gives d -3 and then 10 - 3 = 7.
int32_t FitNumberToRange(int64_t value, int32_t low, int32_t high, bool looped) {
    if (looped && high >= low) {
        const int64_t n = static_cast<int64_t>(high) - low + 1;
        const int64_t d = (value - low) % n;
        // A difference that is a multiple of the width lands exactly on low. This also catches
        // values above high, such as 10 in the range 0..9.
        if (d == 0) return low;
        if (value > high) return static_cast<int32_t>(low + d);
        if (value < low) return static_cast<int32_t>(high + 1 + d);
        return static_cast<int32_t>(value);
    }
    // When not looped, or when high is below low, the value is clamped. With high below low, the
    // second clamp wins: the range 5..2 turns 3 into 5 and then into 2.
    if (value < low) value = low;
    if (value > high) value = high;
    return static_cast<int32_t>(value);
}

CGNumberLevelObject::CGNumberLevelObject() : CGFontTextLevelObject(3) {
    m_nCLSID = EGLevObjCLSID_Number;
    m_strID.Assign(u"number_");
    // Visible and Enable are both set and allowed. The logic bits are allowed but start cleared.
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    m_nAvailableFlags |= EGLevObjFlags_LogicMask | EGLevObjFlags_Visible | EGLevObjFlags_Enable;
}

CGNumberLevelObject::~CGNumberLevelObject() = default;

// The defaults are the range 0..9 with a true value of -1, which no value in that range can match.
// The base cleanup runs last.
void CGNumberLevelObject::CleanUp() {
    m_pFont = nullptr;
    m_nValue = 0;
    m_nMinValue = 0;
    m_nMaxValue = 9;
    m_nTrueValue = -1;
    m_dwFontColor = 0xFFFFFFFFu;
    m_dwFontTextParams = 3;
    m_blValueChecked = false;
    CGLevelObject::CleanUp();
}

void CGNumberLevelObject::SetValue(int32_t value) {
    // The value is fitted to the current range first, and the text and its rectangle are rebuilt
    // from the fitted value.
    m_nValue = FitNumberToRange(value, m_nMinValue, m_nMaxValue, m_blLooped);
    m_strText.Empty();
    m_strText.AppendInt(m_nValue);
    // Without a font the rectangle keeps its old size.
    if (m_pFont) m_rcText = CenteredLineRect(*m_pFont, m_strText);
    // The truth test runs once per reset of m_blValueChecked. Later calls only refresh the text
    // until HandleEvent clears the flag again.
    if (m_blValueChecked) return;
    m_blValueChecked = true;
    // The logic mask goes in the first ChangeFlags argument when the value matches m_nTrueValue,
    // and in the second otherwise.
    if (m_nValue == m_nTrueValue)
        ChangeFlags(EGLevObjFlags_LogicMask, 0);
    else
        ChangeFlags(0, EGLevObjFlags_LogicMask);
}

void CGNumberLevelObject::RebuildText() {
    // Without a frame nothing is rebuilt. Otherwise the font is taken from the frame first, so
    // SetValue can size the text with it.
    if (!m_pFrame) return;
    TakeFrameFont();
    SetValue(m_nValue);
}

bool CGNumberLevelObject::HandleEvent(CGEvent* event) {
    if (!event || event->GetEventID() != EGLEID_CounterEvent) return CGLevelObject::HandleEvent(event);
    auto* counter = static_cast<CGCounterEvent*>(event);
    // Every counter event is marked processed and reopens the truth test, even one with an opcode
    // that is neither add nor set.
    event->SetProcessed(true);
    m_blValueChecked = false;
    if (counter->m_nOpCode == CGCounterEvent::OpAdd)
        SetValue(
            static_cast<int32_t>(static_cast<uint32_t>(m_nValue) + static_cast<uint32_t>(counter->m_nValue)));
    else if (counter->m_nOpCode == CGCounterEvent::OpSet)
        SetValue(counter->m_nValue);
    return true;
}

// The font text and ID are copied first, then the number fields. CopyFrom runs last.
CGNumberLevelObject* CGNumberLevelObject::Clone() {
    auto* clone = new CGNumberLevelObject;
    CopyFontTextTo(*clone);
    AssignCloneID(clone->m_strID, m_strID);
    clone->m_strText.Assign(m_strText);
    clone->m_nValue = m_nValue;
    clone->m_nTrueValue = m_nTrueValue;
    clone->m_nMinValue = m_nMinValue;
    clone->m_nMaxValue = m_nMaxValue;
    clone->m_blLooped = m_blLooped;
    clone->CopyFrom(this);
    return clone;
}

bool CGNumberLevelObject::Render(CGERenderer* renderer) {
    // Nothing is drawn without a font.
    if (!renderer || !m_pFont) return false;
    const CGTextDrawScope textScope(renderer, m_vPos, m_fPulseScale, m_fVibroTime);
    m_pFont->DrawText(renderer, m_strText.GetText(), m_strText.GetLength(), 0.0f, 0.0f, 0.0f,
                      MultiplyColorAlpha(m_dwFontColor, GetAlpha() * m_fAlpha),
                      static_cast<int32_t>(m_dwFontTextParams));
    return true;
}

// ---- Records ----

void CGNumberLevelObject::WriteOwnFields(CGRecordWriter& w) {
    // The field order must match ReadOwnFields.
    w.WriteVec3(m_vPos);
    w.WriteFloat(m_fAlpha);
    w.WriteString(m_strFontName);
    w.WriteString(m_strID);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteInt32(m_nMinValue);
    w.WriteInt32(m_nMaxValue);
    w.WriteInt32(m_nValue);
    w.WriteInt32(m_nTrueValue);
    w.WriteBool8(m_blValueChecked);
    w.WriteBool8(m_blLooped);
}

void CGNumberLevelObject::ReadOwnFields(CGRecordReader& r, int32_t version) {
    m_vPos = r.ReadVec3();
    m_fAlpha = r.ReadFloat();
    r.ReadString(m_strFontName);
    r.ReadString(m_strID);
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    m_nMinValue = r.ReadInt32();
    m_nMaxValue = r.ReadInt32();
    m_nValue = r.ReadInt32();
    m_nTrueValue = r.ReadInt32();
    // Version 1 records lack the checked flag and versions below 3 lack the looped flag. Those
    // members keep their current values.
    if (version >= 2) m_blValueChecked = r.ReadBool8();
    if (version >= 3) m_blLooped = r.ReadBool8();
}

bool CGNumberLevelObject::Save(CGFile& file) {
    // The common record is written first. If it fails, nothing of the number's own record is
    // written.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGNumberLevelObject::Save");
    w.WriteInt32(kNumberVersion);
    WriteOwnFields(w);
    return w.Ok();
}

bool CGNumberLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGNumberLevelObject::Load");
    const int32_t version = r.ReadVersion(kNumberVersion);
    if (r.Ok()) ReadOwnFields(r, version);
    if (!r.Ok()) return false;
    // The text is rebuilt after reading so it shows the loaded value refitted to the loaded range.
    // A stored checked flag that is true suppresses a new truth test.
    RebuildText();
    return true;
}

bool CGNumberLevelObject::SaveState(CGFile* main, CGFile* second) {
    // The base returns false when main is null, so the own fields are written only when a main
    // file exists.
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGNumberLevelObject::SaveState");
    w.WriteInt32(kNumberStateVersion);
    WriteOwnFields(w);
    WriteSecondHeader(w, second, u"CGNumberLevelObject::SaveState", {kNumberStateVersion});
    return w.Ok();
}

bool CGNumberLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                    int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGNumberLevelObject::LoadState");
    r.ReadVersion(kNumberStateVersion);
    // State records are always read with the current number layout. Unlike Load, this path does
    // not rebuild the text.
    if (r.Ok()) ReadOwnFields(r, kNumberVersion);
    ReadSecondVersion(r, second, u"CGNumberLevelObject::LoadState", kNumberStateVersion);
    return r.Ok();
}

// ---- Properties ----

namespace {

// Stores the member, then shows the current value again (which may evaluate the truth).
template <int32_t CGNumberLevelObject::*M>
bool StoreAndSetValue(CEditParams* self, const void* value) {
    auto* number = static_cast<CGNumberLevelObject*>(self);
    // After a bound or the true value is stored, SetValue refits the current value. Example: value
    // 7 with the maximum set to 5 becomes 5, or 1 when looped over 0..5.
    number->*M = *static_cast<const int32_t*>(value);
    number->SetValue(number->m_nValue);
    return true;
}

} // namespace

using CGNumber = CGNumberLevelObject;

const CGParamTable* CGNumberLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGNumberLevelObject::s_paramRows[] = {
    ParamSection(u"Number Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGNumber::m_vPos>().Controllable(),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGNumber::m_fAlpha>().Controllable(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGNumber::m_strFontName>()
        .Set(&StoreAndRebuildText<CGNumber, &CGNumber::m_strFontName, CGString>),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGNumber::m_dwFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<&CGNumber::m_dwFontTextParams>()
        .Flags(kTextFlagNames, kTextFlagValues)
        .Set(&StoreAndRebuildText<CGNumber, &CGNumber::m_dwFontTextParams, int32_t>),
    ParamRow(u"m_nMinValue", EPT_INT, u"Min value")
        .Member<&CGNumber::m_nMinValue>()
        .Set(&StoreAndSetValue<&CGNumber::m_nMinValue>),
    ParamRow(u"m_nMaxValue", EPT_INT, u"Max value")
        .Member<&CGNumber::m_nMaxValue>()
        .Set(&StoreAndSetValue<&CGNumber::m_nMaxValue>),
    ParamRow(u"m_nValue", EPT_INT, u"Value")
        .Member<&CGNumber::m_nValue>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Values entered here go through SetValue, so they are fitted to the range instead of
            // being stored raw.
            static_cast<CGNumber*>(self)->SetValue(*static_cast<const int32_t*>(value));
            return true;
        }),
    ParamRow(u"m_nTrueValue", EPT_INT, u"True Value")
        .Member<&CGNumber::m_nTrueValue>()
        .Set(&StoreAndSetValue<&CGNumber::m_nTrueValue>),
    ParamRow(u"m_blLooped", EPT_BOOL, u"Looped").Member<&CGNumber::m_blLooped>(),
    ParamSectionEnd(u"__Number Level Object"),
};
// The number table names CGLevelObject's table as its parent.
constinit const CGParamTable CGNumberLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
