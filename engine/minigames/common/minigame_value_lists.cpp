// Counted int32 lists of the games' records.
#include "engine/minigames/common/minigame_value_lists.h"

#include "engine/core/record_io.h"

namespace DI20 {

void WriteInt32List(CGRecordWriter& w, const TValueArray<int32_t>& values) {
    w.WriteInt32(static_cast<int32_t>(values.GetCount()));
    for (uint32_t i = 0; i < values.GetCount(); ++i)
        w.WriteInt32(values.GetAt(i));
}

void ReadInt32List(CGRecordReader& r, TValueArray<int32_t>& values) {
    // ReadListCount takes 4 bytes per value to check the count against what is left; a count of 0
    // or less reserves and reads nothing.
    const int32_t count = r.ReadListCount(4);
    if (count > 0) values.Reserve(static_cast<uint32_t>(count));
    // The reader is checked before each value, so reading stops after a failure.
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        values.Add(r.ReadInt32());
}

} // namespace DI20
