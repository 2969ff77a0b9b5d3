// Optional event arrays of object records.
#include "engine/objects/event_array_record.h"

#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_array.h"

namespace DI20 {

// The presence word is written even after the writer has failed, but the array is saved only while
// the writer is still good, and a failed save fails the writer.
void WriteEventArrayRecord(CGRecordWriter& w, CGFile& file, CGEventArray* events) {
    w.WriteBool32(events != nullptr);
    if (events && w.Ok() && !events->Save(file)) w.Fail(u"event array");
}

// A zero presence word or an earlier read failure leaves events exactly as it was, neither created
// nor emptied.
void ReadEventArrayRecord(CGRecordReader& r, CGFile& file, TRefPtr<CGEventArray>& events) {
    if (!r.ReadBool32() || !r.Ok()) return;
    if (!events) events = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    events->Clear();
    if (!events->Load(file)) r.Fail(u"event array");
}

void DropEventArray(TRefPtr<CGEventArray>& events) {
    if (events) events->Clear();
    events = nullptr;
}

} // namespace DI20
