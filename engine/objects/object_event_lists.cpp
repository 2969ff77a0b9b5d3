// Event lists of template objects.
#include "engine/objects/object_event_lists.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace object_event_lists {

// Each entry is written as a presence word of 1 followed by the event's own record, and the loop
// stops as soon as w fails; a null entry still gets its presence word and then fails w.
void Write(CGRecordWriter& w, CGFile& file, const TRefArray<CGEvent>& events) {
    const int32_t count = static_cast<int32_t>(events.GetCount());
    w.WriteInt32(count);
    for (int32_t i = 0; i < count && w.Ok(); ++i) {
        CGEvent* event = events.GetAt(static_cast<uint32_t>(i));
        w.WriteBool32(true);
        if (w.Ok() && (!event || !event->Save(file))) w.Fail(u"event record");
    }
}

void Read(CGRecordReader& r, CGFile& file, TRefArray<CGEvent>& events) {
    // Every entry holds at least its presence word.
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // A presence word of 0 skips the entry, and a failed read also lands here, after which the
        // loop condition ends the list.
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto event = TRefPtr<CGEvent>::Adopt(CGEvent::ReadEventFromFile(file, 1));
        if (!event) {
            r.Fail(u"event record");
            break;
        }
        // A failed append fails r too, so the loop stops and no further entries are read.
        if (!events.AppendRef(event)) r.Fail(u"event list");
    }
}

} // namespace object_event_lists

} // namespace DI20
