// The sequence-trigger level object.
#include "engine/objects/sequence_trigger_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/core/wide_scan.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/event_array_record.h"
#include "engine/objects/second_stream_header.h"

namespace DI20 {

namespace {

// Written first in each level and state record. ReadFields reads it back without checking it.
constexpr int32_t kSequenceTriggerVersion = 1;
// OR'd into the inherited available flags. Start and CheckComplete clear or set only those
// available bits that fall inside EGLevObjFlags_LogicMask.
constexpr uint32_t kSequenceTriggerAvailable =
    EGLevObjFlags_AutoLogic | EGLevObjFlags_Enable | EGLevObjFlags_UILogicClick | EGLevObjFlags_UILogicDrag;

} // namespace

// Each of the three event lists starts as a fresh empty array adopted into its member.
CGSequenceTriggerLevelObject::CGSequenceTriggerLevelObject()
    : m_pOnCorrectEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)),
      m_pOnIncorrectEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)),
      m_pOnCompleteEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)) {
    m_nCLSID = EGLevObjCLSID_SequenceTrigger;
    m_strID.Assign(u"sequence_trigger_");
    // |= keeps the base class's available flags and adds the trigger's own.
    m_nAvailableFlags |= kSequenceTriggerAvailable;
}

CGSequenceTriggerLevelObject::~CGSequenceTriggerLevelObject() {
    // The same release that CleanUp uses, so the three lists are dropped either way.
    ReleaseArrays();
}

void CGSequenceTriggerLevelObject::ReleaseArrays() {
    // Loops over the members' addresses, so DropEventArray acts on the members themselves, not on
    // copies.
    for (TRefPtr<CGEventArray>* events : {&m_pOnCorrectEvents, &m_pOnIncorrectEvents, &m_pOnCompleteEvents})
        DropEventArray(*events);
}

void CGSequenceTriggerLevelObject::CleanUp() {
    // The sequence buffer is freed first. Then the event lists are dropped, and only then does the
    // base cleanup run.
    m_arrSequence.FreeBuffer();
    ReleaseArrays();
    CGLevelObject::CleanUp();
}

// ---- The sequence ----

void CGSequenceTriggerLevelObject::ParseSequence(const CGString& text) {
    // Parsing replaces rather than appends. Empty text leaves an empty sequence.
    m_arrSequence.ResetValues();
    if (!text.HasText()) return;
    const char16_t* p = text.GetText();
    // Example: for "3-x-2", 3 is read and p moves past the first '-'. "x" gives no number, and p
    // moves past the next '-'. 2 is read, the end is reached and the loop breaks, leaving {3, 2}.
    while (true) {
        int32_t value = 0;
        // A piece that does not start with a number is skipped, not stored as 0.
        if (ScanWide(p, u"%d", &value) == 1) m_arrSequence.Add(value);
        while (*p && *p != u'-')
            ++p;
        if (!*p) break;
        ++p; // a number is read right after every '-'
    }
}

// Example: {3, 1, 2} gives "3-1-2", which ParseSequence turns back into the same numbers. An empty
// sequence gives empty text.
void CGSequenceTriggerLevelObject::FormatSequence(CGString& out) const {
    out.Empty();
    for (uint32_t i = 0; i < m_arrSequence.GetCount(); ++i) {
        if (i > 0) out.AppendChar(u'-');
        out.AppendInt(m_arrSequence.GetAt(i));
    }
}

// Rewinds to the first number and clears the completed logic bits, so the sequence can be entered
// again.
void CGSequenceTriggerLevelObject::Start() {
    m_nCurIndex = 0;
    const uint32_t before = m_nFlags;
    m_nFlags &= ~(m_nAvailableFlags & EGLevObjFlags_LogicMask);
    // The second argument holds the bits that went from set to clear. None are newly set.
    OnFlagsChanged(0, before & ~m_nFlags);
}

void CGSequenceTriggerLevelObject::InputNumber(int32_t value) {
    const int32_t length = GetSequenceLength();
    // A number of zero or less is ignored, as is any input once the index has reached the end. The
    // -1 fallback that HandleEvent passes for non-numeric text is ignored the same way.
    if (value <= 0 || m_nCurIndex >= length || m_nCurIndex < 0 || !m_arrSequence.GetData()) return;
    // Keeps this object alive while the events run, since they may release the trigger.
    TRefPtr<CGSequenceTriggerLevelObject> hold(this); // the events may release the trigger
    // Example: with {3, 1, 2}, inputs 3 and 1 move the index to 2. An input of 5 then sends the
    // incorrect events and restarts at 0. An input of 2 at index 2 moves the index to 3 and
    // completes the sequence.
    if (value == m_arrSequence.GetAt(static_cast<uint32_t>(m_nCurIndex))) {
        ExecEvents(m_pOnCorrectEvents);
        // The index moves after the correct events run and before CheckComplete, so the last right
        // number completes the sequence.
        ++m_nCurIndex;
        CheckComplete();
    } else {
        ExecEvents(m_pOnIncorrectEvents);
        // A wrong number restarts the whole sequence rather than retrying the current step.
        m_nCurIndex = 0;
    }
}

void CGSequenceTriggerLevelObject::SkipSequence() {
    // Jumping to the end makes CheckComplete fire wherever the input stood. An empty sequence also
    // completes here.
    m_nCurIndex = GetSequenceLength();
    CheckComplete();
}

void CGSequenceTriggerLevelObject::CheckComplete() {
    // The sequence is complete once the index reaches the length. Each call at the end sets the
    // bits again and resends the complete events.
    if (m_nCurIndex < GetSequenceLength()) return;
    const uint32_t before = m_nFlags;
    m_nFlags |= m_nAvailableFlags & EGLevObjFlags_LogicMask;
    // Only the newly set bits are reported as set.
    OnFlagsChanged(m_nFlags & ~before, 0);
    // The flags are set before the events run, so the handlers see the completed state.
    ExecEvents(m_pOnCompleteEvents);
}

bool CGSequenceTriggerLevelObject::HandleEvent(CGEvent* event) {
    // Every command event is consumed and reported as handled. Only DoSkip acts.
    if (!event) return false;
    TRefPtr<CGSequenceTriggerLevelObject> hold(this);
    if (event->GetEventID() == EGLEID_CmdEvent) {
        if (static_cast<CGCmdEvent*>(event)->m_nCmdID == EGCEC_DoSkip) SkipSequence();
        event->SetProcessed(true);
        return true;
    }
    if (event->GetEventID() == EGLEID_CmdStringEvent) {
        const CGString& cmd = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
        // Empty text, or "reset" in any case, restarts. Anything else is taken as the next number.
        if (!cmd.HasText() || cmd.CompareNoCase(u"reset") == 0)
            Start();
        else
            InputNumber(cmd.ToInt(-1));
        event->SetProcessed(true);
        return true;
    }
    // Other events go to the base class.
    return CGLevelObject::HandleEvent(event);
}

// ---- Records ----

void CGSequenceTriggerLevelObject::WriteFields(CGRecordWriter& w, CGFile& file) {
    // This field order is the record layout. ReadFields must read in the same order.
    w.WriteInt32(kSequenceTriggerVersion);
    w.WriteString(m_strID);
    w.WriteInt32(m_nCurIndex);
    // The count comes before the numbers, so the reader knows how many follow.
    w.WriteInt32(GetSequenceLength());
    for (uint32_t i = 0; i < m_arrSequence.GetCount(); ++i)
        w.WriteInt32(m_arrSequence.GetAt(i));
    WriteEventArrayRecord(w, file, m_pOnCorrectEvents);
    WriteEventArrayRecord(w, file, m_pOnIncorrectEvents);
    WriteEventArrayRecord(w, file, m_pOnCompleteEvents);
}

void CGSequenceTriggerLevelObject::ReadFields(CGRecordReader& r, CGFile& file) {
    // The version is read only to move past it. Its value is not checked.
    r.ReadInt32(); // version
    r.ReadString(m_strID);
    // Reported right after the ID is read, before the rest of the record.
    NoteNameChange();
    // The stored index is restored as it was, not reset. InputNumber's range check covers an index
    // that does not fit the sequence.
    m_nCurIndex = r.ReadInt32();
    const int32_t count = r.ReadListCount(4);
    m_arrSequence.ResetValues();
    // The loop stops at the first failed read, so a cut-off record adds no numbers after it.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const int32_t value = r.ReadInt32();
        if (r.Ok()) m_arrSequence.Add(value);
    }
    // The lists are read in the order they were written: correct, incorrect, complete.
    ReadEventArrayRecord(r, file, m_pOnCorrectEvents);
    ReadEventArrayRecord(r, file, m_pOnIncorrectEvents);
    ReadEventArrayRecord(r, file, m_pOnCompleteEvents);
}

bool CGSequenceTriggerLevelObject::Save(CGFile& file) {
    // The base record comes first in the file. Load reads the base first in the same way.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSequenceTriggerLevelObject::Save");
    WriteFields(w, file);
    return w.Ok();
}

bool CGSequenceTriggerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                        int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGSequenceTriggerLevelObject::Load");
    ReadFields(r, file);
    return r.Ok();
}

bool CGSequenceTriggerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGSequenceTriggerLevelObject::SaveState");
    WriteFields(w, *main);
    // A one-word second header. LoadState skips exactly one word to match.
    WriteSecondHeader(w, second, u"CGSequenceTriggerLevelObject::SaveState", {1});
    return w.Ok();
}

bool CGSequenceTriggerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                             CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGSequenceTriggerLevelObject::LoadState");
    ReadFields(r, *main);
    // The header's value is not checked, only read past.
    SkipSecondHeader(r, second, u"CGSequenceTriggerLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

namespace {

using CGSequence = CGSequenceTriggerLevelObject;

// One instantiation per event-list member. It hands the editor the raw pointer of that list.
template <TRefPtr<CGEventArray> CGSequence::*M>
void GetArray(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (static_cast<CGSequence*>(self)->*M).Get();
}

} // namespace

// Rows missing here are looked up in the base table that s_paramTable chains to.
const CGParamTable* CGSequenceTriggerLevelObject::GetParamTable() {
    return &s_paramTable;
}

// The sequence appears as editable text and the three event lists as read-only objects. Init and
// Skip are commands.
constinit const CGParamRow CGSequenceTriggerLevelObject::s_paramRows[] = {
    ParamSection(u"Sequence Trigger"),
    ParamRow(u"m_nCurIndex", EPT_INT, u"CurIndex (Read Only)").Member<&CGSequence::m_nCurIndex>().ReadOnly(),
    ParamRow(u"m_arrSequence", EPT_STRING, u"Sequence (1-2-3-...)")
        .Get([](CEditParams* self, void* out) {
            // The editor sees the sequence as text, e.g. "3-1-2".
            static_cast<CGSequence*>(self)->FormatSequence(*static_cast<CGString*>(out));
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Setting always reports success, even when no number could be parsed.
            static_cast<CGSequence*>(self)->ParseSequence(*static_cast<const CGString*>(value));
            return true;
        }),
    ParamRow(u"m_pOnCorrectEvents", EPT_OBJECT, u"On Correct Events")
        .Get(&GetArray<&CGSequence::m_pOnCorrectEvents>),
    ParamRow(u"m_pOnIncorrectEvents", EPT_OBJECT, u"On Incorrect Events")
        .Get(&GetArray<&CGSequence::m_pOnIncorrectEvents>),
    ParamRow(u"m_pOnCompleteEvents", EPT_OBJECT, u"On Complete Events")
        .Get(&GetArray<&CGSequence::m_pOnCompleteEvents>),
    ParamRow(u"Init", EPT_COMMAND).Set([](CEditParams* self, const void*) -> bool {
        // Init behaves the same as a "reset" command.
        static_cast<CGSequence*>(self)->Start();
        return true;
    }),
    ParamRow(u"Skip", EPT_COMMAND).Set([](CEditParams* self, const void*) -> bool {
        // Completes the sequence and sends the complete events, as a DoSkip command does.
        static_cast<CGSequence*>(self)->SkipSequence();
        return true;
    }),
    ParamSectionEnd(u"__Sequence Trigger"),
};
// Chained to the base table, so the inherited rows follow this class's rows.
constinit const CGParamTable CGSequenceTriggerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
