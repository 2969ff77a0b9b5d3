/*
 * Keeps an ordered list of reference-counted events, with helpers in event_list_params that edit,
 * save and load any TRefArray<CGEvent>. Saving writes version 1, then the count and each event's
 * whole record. Loading reads the version, checks the nesting depth and creates each event from
 * its type id one level deeper. SendEvents hands the events to the VM from a referenced snapshot.
 * The one property, m_arrEvents, accepts removal, swapping and adding by kind, but refuses setting
 * or adding an element by value.
 */
#include "engine/events/event_array.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/events/scene_api.h"

namespace DI20 {

namespace {

constexpr const char16_t* kEventsName = u"m_arrEvents";

// The one name test used by every property override below.
bool IsEvents(const char16_t* name) {
    return ParamNamesEqual(name, kEventsName);
}

// The smallest event record: type id, base version, three int32, three empty strings.
constexpr uint32_t kMinEventRecordBytes = 8 * 4;

} // namespace

// ---- Shared event-list operations ----

namespace event_list_params {

int32_t GetSize(const TRefArray<CGEvent>& events) {
    return static_cast<int32_t>(events.GetCount());
}

bool GetElement(const TRefArray<CGEvent>& events, int32_t index, CEditParamValue& value) {
    if (index < 0) return false;
    // An index past the end answers true with no value.
    value.SetObject(events.GetAt(static_cast<uint32_t>(index)));
    return true;
}

bool RemoveElement(TRefArray<CGEvent>& events, int32_t index) {
    // A negative index is refused before the cast, since -1 would become 4294967295 as uint32_t.
    return index >= 0 && events.RemoveRefAt(static_cast<uint32_t>(index));
}

bool Clear(TRefArray<CGEvent>& events) {
    events.ReleaseItems();
    return true;
}

bool Swap(TRefArray<CGEvent>& events, int32_t i, int32_t j) {
    const int32_t n = GetSize(events);
    // Both indexes are checked against the count here: with 3 events, Swap(0, 3) answers false and
    // leaves the array as it was.
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    return events.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

int32_t GetKindCount() {
    return CGEvent::GetEventTypeCount();
}

int32_t GetKindID(int32_t index) {
    // A kind's index is its type id, so 0-24 map to themselves and anything else gives -1.
    return index >= 0 && index < CGEvent::GetEventTypeCount() ? index : -1;
}

const char16_t* GetKindName(int32_t index) {
    return CGEvent::GetEventTypeName(index);
}

int32_t AddElementOfKind(TRefArray<CGEvent>& events, int32_t typeId) {
    // Adopt takes over the reference CreateEvent returns, and AppendRef adds the array's own. The
    // answer is the new last index (3 for a list that held 3 events), or -1 for an unknown type id
    // or a failed append.
    const auto event = TRefPtr<CGEvent>::Adopt(CGEvent::CreateEvent(typeId));
    return event && events.AppendRef(event) ? GetSize(events) - 1 : -1;
}

bool SaveEvents(const TRefArray<CGEvent>& events, CGFile& file, const char16_t* method) {
    CGRecordWriter w(file, method);
    const uint32_t n = events.GetCount();
    // The count comes first so LoadEvents knows how many records follow; each record then starts
    // with its type id, written by CGEvent::Save.
    w.WriteInt32(static_cast<int32_t>(n));
    if (!w.Ok()) return false;
    for (uint32_t i = 0; i < n; ++i) {
        CGEvent* event = events.GetAt(i);
        if (event && !event->Save(file)) return false;
    }
    return true;
}

bool LoadEvents(TRefArray<CGEvent>& events, CGFile& file, int32_t depth, const char16_t* method) {
    if (!CheckRecordDepth(depth, method)) return false;
    CGRecordReader r(file, method);
    const int32_t n = r.ReadCount(kMinEventRecordBytes);
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        // Each event reads one level deeper than its list, so lists nested inside events stop at
        // kMaxRecordDepth. A null event ends the loop, and events appended before it stay in the
        // list.
        const auto event = TRefPtr<CGEvent>::Adopt(CGEvent::ReadEventFromFile(file, depth + 1));
        if (!event) {
            r.Fail(u"event record");
            break;
        }
        if (!events.AppendRef(event)) r.Fail(u"out of memory");
    }
    return r.Ok();
}

} // namespace event_list_params

// ---- The array ----

CGEventArray::CGEventArray() {
    m_arrEvents.SetGrowStep(8);
}

CGEventArray::~CGEventArray() = default;

CGEventArray* CGEventArray::CreateCopy(CGEventArray* source) {
    CGEventArray* array = new CGEventArray;
    // A null source makes AppendClones return at once, so the copy is empty.
    array->AppendClones(source);
    return array;
}

CGEvent* CGEventArray::GetAt(int32_t i) const {
    return i >= 0 ? m_arrEvents.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

bool CGEventArray::Append(CGEvent* event) {
    return event && m_arrEvents.AppendRef(event);
}

bool CGEventArray::RemoveAt(int32_t i) {
    return i >= 0 && m_arrEvents.RemoveRefAt(static_cast<uint32_t>(i));
}

void CGEventArray::CopyFrom(CGEventArray* source) {
    // Without this guard, Clear would release the very events AppendClones is about to clone,
    // leaving the array empty.
    if (source == this) return;
    Clear();
    AppendClones(source);
}

void CGEventArray::AppendClones(CGEventArray* source) {
    if (!source) return;
    // Clones of a snapshot: appending to itself copies the events that were there.
    m_arrEvents.AppendClones(source->m_arrEvents);
}

void CGEventArray::Clear() {
    m_arrEvents.ReleaseItems();
}

bool CGEventArray::Save(CGFile& file) {
    {
        CGRecordWriter w(file, u"CGEventArray::Save");
        // The array's version word; LoadAtDepth reads it back and accepts any value.
        w.WriteInt32(1);
        if (!w.Ok()) return false;
    }
    return event_list_params::SaveEvents(m_arrEvents, file, u"CGEventArray::Save");
}

bool CGEventArray::LoadAtDepth(CGFile& file, int32_t depth) {
    constexpr const char16_t* kMethod = u"CGEventArray::Load";
    if (!CheckRecordDepth(depth, kMethod)) return false;
    {
        CGRecordReader r(file, kMethod);
        r.ReadInt32(); // version, any value
        if (!r.Ok()) return false;
    }
    return event_list_params::LoadEvents(m_arrEvents, file, depth, kMethod);
}

bool CGEventArray::SendEvents(IGLogicVM* vm, IGLevelFrame* frame) {
    const uint32_t n = m_arrEvents.GetCount();
    if (!vm || n == 0) return false;
    // The snapshot holds a reference on every event, so receivers may change this array.
    TRefArray<CGEvent> snapshot;
    // Room for all n events is reserved first; if that fails, nothing is sent.
    if (!snapshot.Reserve(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        CGEvent* event = m_arrEvents.GetAt(i);
        if (event) snapshot.AppendRef(event);
    }
    bool result = false;
    for (uint32_t i = 0; i < snapshot.GetCount(); ++i) {
        // One successful send makes the answer true; a failed send does not stop the rest.
        if (vm->SendEvent(snapshot.GetAt(i), frame)) result = true;
    }
    return result;
}

// ---- Properties ----

constinit const CGParamRow CGEventArray::s_paramRows[] = {
    ParamRow(u"m_arrEvents", EPT_ARRAY, u"LVM Events"),
};
constinit const CGParamTable CGEventArray::s_paramTable = ParamTable(s_paramRows, nullptr);

TRefArray<CGEvent>* CGEventArray::FindEventList(const char16_t* name) {
    return IsEvents(name) ? &m_arrEvents : nullptr;
}

bool CGEventArray::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    // Setting an event in place is refused for the event list (false). Adding by value below is
    // refused too (-1); other names go on to CEditParams.
    if (IsEvents(name)) return false;
    return CEditParams::SetArrayElement(name, index, value);
}

int32_t CGEventArray::AddArrayElementValue(const char16_t* name, const CEditParamValue& value) {
    if (IsEvents(name)) return -1;
    return CEditParams::AddArrayElementValue(name, value);
}

int32_t CGEventArray::AddArrayElement(const char16_t* name) {
    if (IsEvents(name)) return -1;
    return CEditParams::AddArrayElement(name);
}

} // namespace DI20
