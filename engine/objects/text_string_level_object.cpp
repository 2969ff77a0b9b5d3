// The text string level object.
#include "engine/objects/text_string_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_misc.h"
#include "engine/events/events_objects.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/text_flags.h"

#include <cmath>
#include <type_traits>

namespace DI20 {

namespace {

// Save writes this version. ReadOwnFields reads the counter from version 2, the force flag from 3,
// the grey colour from 4 and the prefix from 5, so fields missing from an older record keep their
// current values.
constexpr int32_t kTextStringVersion = 5;
// State records are only ever written with every field present, so LoadState reads their fields as
// the newest Save version, whatever this number is.
constexpr int32_t kTextStringStateVersion = 1;
// LayoutText raises any narrower width to this and stores it back; for example, a width of 40
// becomes 100.
constexpr float kMinTextWidth = 100.0f;

} // namespace

// The ID starts as the "txtstr_" prefix. Visible and Enable are switched on and also marked
// available, so they can be changed later.
CGTextStringLevelObject::CGTextStringLevelObject() : CGFontTextLevelObject(0) {
    m_nCLSID = EGLevObjCLSID_TextString;
    m_strLocID.Assign(u"txtstr_");
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    m_nAvailableFlags |= EGLevObjFlags_Visible | EGLevObjFlags_Enable;
}

CGTextStringLevelObject::~CGTextStringLevelObject() = default;

// The counter goes back to 1, so no number is shown again unless it is forced. The width, grey
// colour and force flag are left as they are.
void CGTextStringLevelObject::CleanUp() {
    m_pFont = nullptr;
    m_vPos = CGVec3{};
    m_fAlpha = 1.0f;
    m_strLocID.Empty();
    m_strCounterPrefix.Empty();
    m_TextBlock.Clear();
    m_nCounter = 1;
    CGLevelObject::CleanUp();
}

// ---- Text ----

void CGTextStringLevelObject::RebuildText() {
    // With no frame there is no localisation lookup and no font to take, so the old lines stay.
    if (!m_pFrame) return;
    TakeFrameFont();
    CGString text;
    // If the table has no entry for the ID, the ID itself is shown as the text.
    const char16_t* loc = m_pFrame->GetLocString(m_strLocID.GetText());
    text.Assign(loc ? loc : m_strLocID.GetText());
    // Example: a counter of 3 with an empty prefix appends a space and gives "Apple 3"; with the
    // prefix " x" it gives "Apple x3". A counter of 1, 0 or below shows only when forced.
    if (m_nCounter > 1 || m_blForceShowNumber) {
        if (m_strCounterPrefix.GetLength() > 0)
            text.Append(m_strCounterPrefix);
        else
            text.AppendChar(u' ');
        text.AppendInt(m_nCounter);
    }
    // SetText clears the lines first, so each rebuild replaces the text instead of adding to it.
    SetText(text.GetText());
}

void CGTextStringLevelObject::SetText(const char16_t* text) {
    // LayoutText adds to whatever lines the block already holds, so they are cleared here first.
    m_TextBlock.ClearLines();
    LayoutText(text);
}

void CGTextStringLevelObject::LayoutText(const char16_t* text) {
    // A width that is not a finite number counts as too narrow.
    if (!std::isfinite(m_fTextWidth) || m_fTextWidth < kMinTextWidth) m_fTextWidth = kMinTextWidth;
    // Lines wrap at the clamped width, and that same width becomes the rectangle's width.
    m_TextBlock.m_fWrapWidth = m_fTextWidth;
    m_TextBlock.AddText(text, m_pFont);
    const float h = static_cast<float>(m_TextBlock.GetTextHeight(m_pFont));
    const float w = m_fTextWidth;
    // The rectangle is centred on the object. For example, a width of 200 and a height of 30 give
    // -100,-15 to 100,15. Its depth is 0, so GetRealZ is the position's z.
    m_rcText = CGRect{-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f, 0.0f};
}

bool CGTextStringLevelObject::SetSystemFont() {
    // The new name only takes effect through RebuildText; without a frame, only the stored name
    // changes.
    m_strFontName.Assign(u"Font_system");
    RebuildText();
    return true;
}

// ---- Events ----

bool CGTextStringLevelObject::HandleEvent(CGEvent* event) {
    // A null event is passed to the base class rather than dereferenced.
    if (!event) return CGLevelObject::HandleEvent(event);
    switch (event->GetEventID()) {
        case EGLEID_CmdStringEvent:
            // The command string becomes the text ID. Because GetID returns this ID, the name
            // change must be reported before the text is rebuilt.
            m_strLocID.Assign(static_cast<CGCmdStringEvent*>(event)->m_strCmdID);
            NoteNameChange(); // the text ID is the object's ID
            event->SetProcessed(true);
            RebuildText();
            return true;
        // Both kinds of counter event add m_nValue. For example, a counter of 2 receiving -2
        // becomes 0. The sum goes through unsigned arithmetic, so an overflow wraps instead of
        // being undefined.
        case EGLEID_CounterEvent: {
            // Add and Set both add; the sum wraps as a 32-bit word.
            m_nCounter =
                static_cast<int32_t>(static_cast<uint32_t>(m_nCounter) +
                                     static_cast<uint32_t>(static_cast<CGCounterEvent*>(event)->m_nValue));
            event->SetProcessed(true);
            // The text is rebuilt first, so the number shown is the new one even when the entry
            // then drops out.
            RebuildText();
            // Presence bits are only cleared here. A counter that rises above zero again does not
            // set them back in this code.
            if (m_nCounter <= 0) ChangeFlags(0, EGLevObjFlags_PresenceMask);
            return true;
        }
        // Each element either sets the normal colour (the normal type or the name "Font color") or
        // the grey colour (the disable type or the name "Grey Font color"). Other elements are
        // ignored, and a later element overrides an earlier one.
        case EGLEID_ColorEvent: {
            auto* colours = static_cast<CGColorEvent*>(event);
            using Element = CGColorEvent::CGColorEventElement;
            for (int32_t i = 0; i < colours->GetColorCount(); ++i) {
                const Element* e = colours->GetColorAt(i);
                const bool named = e->m_nPropertyType == Element::TypePropertyName;
                if (e->m_nPropertyType == Element::TypeNormal ||
                    (named && e->m_strPropertyName.Compare(u"Font color") == 0))
                    m_dwFontColor = e->m_dwColor;
                else if (e->m_nPropertyType == Element::TypeDisable ||
                         (named && e->m_strPropertyName.Compare(u"Grey Font color") == 0))
                    m_dwGreyFontColor = e->m_dwColor;
            }
            return true;
        }
        default:
            return CGLevelObject::HandleEvent(event);
    }
}

// ---- Geometry ----

// ---- Cloning and drawing ----

CGTextStringLevelObject* CGTextStringLevelObject::Clone() {
    // The laid-out text block is copied, so the clone shows the same lines without needing a frame
    // to rebuild them. Its ID gets a clone suffix through AssignCloneID.
    auto* clone = new CGTextStringLevelObject;
    CopyFontTextTo(*clone);
    clone->m_fTextWidth = m_fTextWidth;
    clone->m_dwGreyFontColor = m_dwGreyFontColor;
    clone->m_nCounter = m_nCounter;
    clone->m_blForceShowNumber = m_blForceShowNumber;
    clone->m_strCounterPrefix.Assign(m_strCounterPrefix);
    clone->m_TextBlock.Assign(m_TextBlock);
    AssignCloneID(clone->m_strLocID, m_strLocID);
    clone->CopyFrom(this);
    return clone;
}

bool CGTextStringLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The draw scope is held for the rest of the call, so the block is drawn under the position,
    // pulse scale and vibration time.
    const CGTextDrawScope textScope(renderer, m_vPos, m_fPulseScale, m_fVibroTime);
    // When bit 0x2 of the user exec flags is set, the grey colour is drawn instead of the normal
    // one.
    const uint32_t base = (m_nUserExecFlags & 0x2) ? m_dwGreyFontColor : m_dwFontColor;
    // The two alphas multiply. For example, an object alpha of 0.5 and an m_fAlpha of 0.5 give
    // 0.25.
    const uint32_t colour = MultiplyColorAlpha(base, GetAlpha() * m_fAlpha);
    // With no font nothing is drawn, but the call still returns true.
    if (m_pFont)
        m_TextBlock.Draw(renderer, m_pFont, m_rcText, 3, static_cast<int32_t>(m_dwFontTextParams), colour,
                         0xFF000000u);
    return true;
}

// ---- Records ----

void CGTextStringLevelObject::WriteOwnFields(CGRecordWriter& w) {
    // This order must match ReadOwnFields exactly. The fields from the counter onward are read
    // only when the version allows, so any new field has to go at the end together with a version
    // bump.
    w.WriteVec3(m_vPos);
    w.WriteFloat(m_fAlpha);
    w.WriteString(m_strFontName);
    w.WriteString(m_strLocID);
    w.WriteFloat(m_fTextWidth);
    w.WriteUInt32(m_dwFontColor);
    w.WriteUInt32(m_dwFontTextParams);
    w.WriteInt32(m_nCounter);
    w.WriteBool8(m_blForceShowNumber);
    w.WriteUInt32(m_dwGreyFontColor);
    w.WriteString(m_strCounterPrefix);
}

void CGTextStringLevelObject::ReadOwnFields(CGRecordReader& r, int32_t version) {
    m_vPos = r.ReadVec3();
    m_fAlpha = r.ReadFloat();
    r.ReadString(m_strFontName);
    r.ReadString(m_strLocID);
    m_fTextWidth = r.ReadFloat();
    m_dwFontColor = r.ReadUInt32();
    m_dwFontTextParams = r.ReadUInt32();
    if (version >= 2) m_nCounter = r.ReadInt32();
    if (version >= 3) m_blForceShowNumber = r.ReadBool8();
    if (version >= 4) m_dwGreyFontColor = r.ReadUInt32();
    if (version >= 5) r.ReadString(m_strCounterPrefix);
}

bool CGTextStringLevelObject::Save(CGFile& file) {
    // The common object record comes first, followed by this class's version and fields.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGTextStringLevelObject::Save");
    w.WriteInt32(kTextStringVersion);
    WriteOwnFields(w);
    return w.Ok();
}

bool CGTextStringLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGTextStringLevelObject::Load");
    // The fields are read only if the version could be read.
    const int32_t version = r.ReadVersion(kTextStringVersion);
    if (r.Ok()) ReadOwnFields(r, version);
    return r.Ok();
}

bool CGTextStringLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    // The main stream gets the version and the same fields as Save. The second stream gets only a
    // header carrying the state version.
    CGRecordWriter w(*main, u"CGTextStringLevelObject::SaveState");
    w.WriteInt32(kTextStringStateVersion);
    WriteOwnFields(w);
    WriteSecondHeader(w, second, u"CGTextStringLevelObject::SaveState", {kTextStringStateVersion});
    return w.Ok();
}

bool CGTextStringLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGTextStringLevelObject::LoadState");
    r.ReadVersion(kTextStringStateVersion);
    // The state record always holds all fields, so they are read as the newest Save version.
    if (r.Ok()) ReadOwnFields(r, kTextStringVersion);
    ReadSecondVersion(r, second, u"CGTextStringLevelObject::LoadState", kTextStringStateVersion);
    return r.Ok();
}

// ---- Properties ----

using CGTextString = CGTextStringLevelObject;

const CGParamTable* CGTextStringLevelObject::GetParamTable() {
    return &s_paramTable;
}

// Every row that affects layout stores its value and rebuilds the text, so edits show at once. The
// colour rows store only the value, because Render reads the colours on each draw.
constinit const CGParamRow CGTextStringLevelObject::s_paramRows[] = {
    ParamSection(u"TextString Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGTextString::m_vPos>().Controllable(),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGTextString::m_fAlpha>().Controllable(),
    ParamRow(u"m_strFontName", EPT_STRING, u"Font name")
        .Member<&CGTextString::m_strFontName>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_strFontName, CGString>),
    ParamRow(u"m_strLocID", EPT_STRING, u"Loc string")
        .Member<&CGTextString::m_strLocID>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_strLocID, CGString>),
    ParamRow(u"m_fTextWidth", EPT_FLOAT, u"Text width")
        .Member<&CGTextString::m_fTextWidth>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_fTextWidth, float>),
    ParamRow(u"m_dwFontColor", EPT_COLOR, u"Font color").Member<&CGTextString::m_dwFontColor>(),
    ParamRow(u"m_dwGreyFontColor", EPT_COLOR, u"Grey Font color").Member<&CGTextString::m_dwGreyFontColor>(),
    ParamRow(u"m_dwFontTextParams", EPT_FLAGS, u"Text anchors")
        .Member<&CGTextString::m_dwFontTextParams>()
        .Flags(kTextFlagNames, kTextFlagValues)
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_dwFontTextParams, int32_t>),
    ParamRow(u"m_strCounterPrefix", EPT_STRING, u"Counter Prefix")
        .Member<&CGTextString::m_strCounterPrefix>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_strCounterPrefix, CGString>),
    ParamRow(u"m_nCounter", EPT_INT, u"Counter")
        .Member<&CGTextString::m_nCounter>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_nCounter, int32_t>),
    ParamRow(u"m_blForceShowNumber", EPT_BOOL, u"Always show Counter")
        .Member<&CGTextString::m_blForceShowNumber>()
        .Set(&StoreAndRebuildText<CGTextString, &CGTextString::m_blForceShowNumber, bool>),
    ParamSectionEnd(u"__TextString Level Object"),
};
// The table is chained to the base level object's table, so the common properties stay editable as
// well.
constinit const CGParamTable CGTextStringLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
