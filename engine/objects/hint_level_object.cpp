// The hint template object.
#include "engine/objects/hint_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/objects/black_bar_level_object.h"
#include "engine/objects/second_stream_header.h"

namespace DI20 {

namespace {

// Save always writes this version; Load reads min and max from every version, the common list from
// 2 and the auto flag from 3.
constexpr int32_t kHintVersion = 3;
// These two names serve both as the parameter rows' names and as the keys FindEventList matches to
// pick an array.
constexpr const char16_t* kEventsName = u"m_arrOnActivateEvents";
constexpr const char16_t* kCommonEventsName = u"m_arrOnActivateEventsCommon";
// In per-object events, an event whose object id is this variable name is meant for the
// highlighted object itself.
constexpr const char16_t* kHintVariable = u"var_hint_obj";

// Count, then a presence word (1) and the event's record per event.
void WriteEventList(CGRecordWriter& w, CGFile& file, const TRefArray<CGEvent>& list) {
    const uint32_t n = list.GetCount();
    w.WriteInt32(static_cast<int32_t>(n));
    // The loop stops at the first failure; a null entry writes presence 0 and no record, so
    // ReadEventList skips it.
    for (uint32_t i = 0; i < n && w.Ok(); ++i) {
        CGEvent* event = list.GetAt(i);
        w.WriteBool32(event != nullptr);
        // The event saves itself straight to the file, not through w, so its failure is marked on
        // w under the step "event record".
        if (event && w.Ok() && !event->Save(file)) w.Fail(u"event record");
    }
}

// Replaces the list with the record's: a count (each entry holds at least its presence word,
// so a count larger than the bytes left is refused), then per entry a presence word and, when
// it is non-zero, the event record. An entry with presence 0 is skipped; an event record that
// cannot be read (unknown type, cut short) fails the load, since what follows it cannot be found.
void ReadEventList(CGRecordReader& r, TRefArray<CGEvent>& list) {
    list.ReleaseAll();
    const int32_t count = r.ReadCount(4);
    CGFile* file = r.GetFile();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // A failed presence read also lands here, and the loop condition then ends the loop.
        if (!r.ReadBool32() || !r.Ok()) continue;
        // Without a file the event is null, which fails the load just below.
        const auto event = TRefPtr<CGEvent>::Adopt(file ? CGEvent::ReadEventFromFile(*file, 1) : nullptr);
        if (!event) {
            r.Fail(u"event record");
            break;
        }
        // A failed append marks the reader failed, and the loop condition then stops further
        // reads.
        if (!list.AppendRef(event)) r.Fail(u"event list");
    }
}

// Sends or hands over the events of a list taken before the first one runs, so that a receiver
// may change the list or release the hint.
struct SHeldEvents {
    TRefArray<CGEvent> events;
    // Only non-null entries are taken: a list of three with one null entry gives two held events.
    // If Reserve fails, nothing is held and nothing is sent.
    explicit SHeldEvents(const TRefArray<CGEvent>& list) {
        const uint32_t n = list.GetCount();
        if (n && events.Reserve(n)) {
            for (uint32_t i = 0; i < n; ++i) {
                if (CGEvent* event = list.GetAt(i)) events.AppendRef(event);
            }
        }
    }
};

} // namespace

CGHintLevelObject::CGHintLevelObject() {
    // The ID starts as "hint_"; Clone adds "_clone" to the copied ID.
    m_strID.Assign(u"hint_");
    m_nCLSID = EGLevObjCLSID_Hint;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
    m_arrOnActivateEvents.SetGrowStep(8);
    m_arrOnActivateEventsCommon.SetGrowStep(8);
}

CGHintLevelObject::~CGHintLevelObject() = default;

// ---- Events ----

CGEvent* CGHintLevelObject::GetEventAt(int32_t i) const {
    // Negative indices are turned away before the cast, since -1 cast to unsigned would become the
    // largest index.
    return i < 0 ? nullptr : m_arrOnActivateEvents.GetAt(static_cast<uint32_t>(i));
}

CGEvent* CGHintLevelObject::GetCommonEventAt(int32_t i) const {
    return i < 0 ? nullptr : m_arrOnActivateEventsCommon.GetAt(static_cast<uint32_t>(i));
}

bool CGHintLevelObject::AppendEvent(CGEvent* event) {
    return event && m_arrOnActivateEvents.AppendRef(event);
}

bool CGHintLevelObject::AppendCommonEvent(CGEvent* event) {
    return event && m_arrOnActivateEventsCommon.AppendRef(event);
}

bool CGHintLevelObject::RunCommonEvents() {
    TRefPtr<IGLevelFrame> frame(m_pFrame);
    // The frame is held for the whole run, so a receiver that detaches the hint from its frame
    // does not free the frame mid-loop.
    if (!frame) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(frame->GetLogicVM());
    if (!vm) return false;
    // The hint holds itself for the loop, since a receiver may release every other reference to
    // it.
    TRefPtr<CGHintLevelObject> self(this);
    SHeldEvents held(m_arrOnActivateEventsCommon);
    // Events come from the held copy, so a receiver that changes m_arrOnActivateEventsCommon does
    // not change which events are sent here.
    for (uint32_t i = 0; i < held.events.GetCount(); ++i)
        vm->SendEvent(held.events.GetAt(i), frame.Get());
    return true;
}

bool CGHintLevelObject::RunObjectEvents(CGLevelObject* highlighted) {
    TRefPtr<IGLevelFrame> frame(m_pFrame);
    if (!frame) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(frame->GetLogicVM());
    if (!vm) return false;
    TRefPtr<CGHintLevelObject> self(this);
    // The highlighted object is held too, since an event may release it before the later events
    // reach it.
    TRefPtr<CGLevelObject> object(highlighted);
    SHeldEvents held(m_arrOnActivateEvents);
    for (uint32_t i = 0; i < held.events.GetCount(); ++i) {
        // With no highlighted object, events naming var_hint_obj also go through the VM.
        CGEvent* event = held.events.GetAt(i);
        // An id never set compares equal to every name, as the comparison does everywhere else.
        if (object && event->IsLOIDVariable() && event->GetLOID().Compare(kHintVariable) == 0)
            object->HandleEvent(event);
        else
            vm->SendEvent(event, frame.Get());
    }
    return true;
}

// ---- Life ----

void CGHintLevelObject::CleanUp() {
    // The container's clean-up runs before both event lists are released.
    CGContainerLevelObject::CleanUp();
    m_arrOnActivateEvents.ReleaseAll();
    m_arrOnActivateEventsCommon.ReleaseAll();
}

bool CGHintLevelObject::IsAlive() {
    // Children are read into a list first, so a child's IsAlive may change the children; a hint
    // without children is never alive.
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (children.GetAt(i)->IsAlive()) return true;
    }
    return false;
}

CGHintLevelObject* CGHintLevelObject::Clone() {
    CGHintLevelObject* clone = new CGHintLevelObject;
    // CopyFromTemplate copies the ID too, so the clone's ID is the template's plus "_clone".
    clone->CopyFromTemplate(this);
    clone->m_strID.Append(u"_clone");
    clone->m_blAutoHintObject = m_blAutoHintObject;
    clone->m_nMinLettersCount = m_nMinLettersCount;
    clone->m_nMaxLettersCount = m_nMaxLettersCount;
    // The two tables pair each source list with the clone's list at the same index, so one loop
    // copies both.
    const TRefArray<CGEvent>* from[] = {&m_arrOnActivateEvents, &m_arrOnActivateEventsCommon};
    TRefArray<CGEvent>* to[] = {&clone->m_arrOnActivateEvents, &clone->m_arrOnActivateEventsCommon};
    for (int k = 0; k < 2; ++k) {
        for (uint32_t i = 0; i < from[k]->GetCount(); ++i) {
            const auto copy =
                TRefPtr<CGEvent>::Adopt(from[k]->GetAt(i) ? from[k]->GetAt(i)->Clone() : nullptr);
            // Each event is cloned, not shared; null entries and failed clones are left out, so a
            // clone's list can be shorter than the template's.
            if (copy) to[k]->AppendRef(copy);
        }
    }
    return clone;
}

// ---- Records ----

bool CGHintLevelObject::Save(CGFile& file) {
    // The container's record comes first; the hint's fields follow in the order Load reads them.
    if (!CGContainerLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGHintLevelObject::Save");
    w.WriteInt32(kHintVersion);
    w.WriteInt32(m_nMinLettersCount);
    w.WriteInt32(m_nMaxLettersCount);
    w.WriteBool8(m_blAutoHintObject);
    WriteEventList(w, file, m_arrOnActivateEvents);
    WriteEventList(w, file, m_arrOnActivateEventsCommon);
    return w.Ok();
}

bool CGHintLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGContainerLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGHintLevelObject::Load");
    // For a version 2 record: min and max are read, no auto byte, then both event lists.
    const int32_t version = r.ReadVersion(kHintVersion);
    if (r.Ok() && version < 1) r.Fail(u"unknown version");
    m_nMinLettersCount = r.ReadInt32();
    m_nMaxLettersCount = r.ReadInt32();
    // A record older than version 3 leaves m_blAutoHintObject as it was, not reset.
    if (version >= 3) m_blAutoHintObject = r.ReadBool8();
    ReadEventList(r, m_arrOnActivateEvents);
    // A version 1 record leaves the common list as it was.
    if (version >= 2) ReadEventList(r, m_arrOnActivateEventsCommon);
    return r.Ok();
}

bool CGHintLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGContainerLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGHintLevelObject::SaveState");
    // The state record writes its version as a literal 1, and LoadState reads every field whatever
    // that version is.
    w.WriteInt32(1);
    w.WriteInt32(m_nMinLettersCount);
    w.WriteInt32(m_nMaxLettersCount);
    w.WriteBool8(m_blAutoHintObject);
    // Both event lists go to the main stream, in the same form as in Save.
    WriteEventList(w, *main, m_arrOnActivateEvents);
    WriteEventList(w, *main, m_arrOnActivateEventsCommon);
    // The second stream gets only its header here.
    WriteSecondHeader(w, second, u"CGHintLevelObject::SaveState", {1});
    return w.Ok();
}

bool CGHintLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                  int32_t flag) {
    if (!CGContainerLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGHintLevelObject::LoadState");
    // All fields are read in SaveState's order with no version gates.
    r.ReadVersion(1);
    m_nMinLettersCount = r.ReadInt32();
    m_nMaxLettersCount = r.ReadInt32();
    m_blAutoHintObject = r.ReadBool8();
    ReadEventList(r, m_arrOnActivateEvents);
    ReadEventList(r, m_arrOnActivateEventsCommon);
    SkipSecondHeader(r, second, u"CGHintLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

TRefArray<CGEvent>* CGHintLevelObject::FindEventList(const char16_t* name) {
    // Any other name gives null.
    if (ParamNamesEqual(name, kEventsName)) return &m_arrOnActivateEvents;
    if (ParamNamesEqual(name, kCommonEventsName)) return &m_arrOnActivateEventsCommon;
    return nullptr;
}

const CGParamTable* CGHintLevelObject::GetParamTable() {
    // The table was built with the container's table as its parent, so the hint's rows come in
    // addition to the container's.
    return &s_paramTable;
}

constinit const CGParamRow CGHintLevelObject::s_paramRows[] = {
    ParamSection(u"Hint Level Object"),
    ParamRow(u"str_object_help", EPT_HELP_TEXT, u"Object Help").Get([](CEditParams*, void* out) {
        static_cast<CGString*>(out)->Assign(
            u"Для обращения к подсвечиваемому объекту используйте переменную: var_hint_obj");
    }),
    ParamRow(u"m_blAutoHintObject", EPT_BOOL, u"Is AutoHint Object")
        .Member<&CGHintLevelObject::m_blAutoHintObject>(),
    ParamRow(u"m_nMinLettersCount", EPT_INT, u"Min Letters Count")
        .Member<&CGHintLevelObject::m_nMinLettersCount>(),
    ParamRow(u"m_nMaxLettersCount", EPT_INT, u"Max Letters Count")
        .Member<&CGHintLevelObject::m_nMaxLettersCount>(),
    ParamRow(kCommonEventsName, EPT_ARRAY, u"On Activate Common Events"),
    ParamRow(kEventsName, EPT_ARRAY, u"On Activate Events"),
    ParamSectionEnd(u"__Hint Level Object"),
};
constinit const CGParamTable CGHintLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGContainerLevelObject::s_paramTable);

void RegisterHintObjectClasses() {
    // Both factories return a new object each call; the black-bar sender is registered here
    // alongside the hint.
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_Hint,
                                       []() -> CGLevelObject* { return new CGHintLevelObject; });
    CGLevelObject::RegisterObjectClass(EGLevObjCLSID_SendMsgToBlackBar,
                                       []() -> CGLevelObject* { return new CGSendMsgToBlackBarLevelObject; });
}

} // namespace DI20
