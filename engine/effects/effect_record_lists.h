// Lists inside effect records: a count, then each element's own record written by the element.
#pragma once

#include "engine/core/record_io.h"

#include <cstdint>

namespace DI20 {

// Writes the list's count with w, then each element's record into the file w writes to; false as
// soon as an element does not write, else whether w is still well.
template <class List>
bool SaveRecordList(CGRecordWriter& w, CGFile& file, const List& list) {
    w.WriteUInt32(list.GetCount());
    for (uint32_t i = 0; i < list.GetCount() && w.Ok(); ++i) {
        if (!list.GetAt(i)->Save(file)) return false;
    }
    return w.Ok();
}

} // namespace DI20
