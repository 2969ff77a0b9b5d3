// Lists of indexes edited as text (the light indexes of a lever input, the sequence of a sound
// game): decimal numbers joined by commas.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

// Empties list, then reads text piece by piece (pieces separated by ","): each piece that begins,
// after blanks, with a decimal int32 appends it; any other piece is skipped.
void ReadIndexList(const CGString& text, TValueArray<int32_t>& list);
// The numbers joined by "," without blanks.
void WriteIndexList(const TValueArray<int32_t>& list, CGString& out);

// Appends every item of source to target in order; when target's capacity is below source's
// count it first grows to that count plus one grow step. False when an item found no room.
template <class T>
bool AppendValues(TValueArray<T>& target, const TValueArray<T>& source) {
    if (&target == &source) return false;
    if (target.GetCapacity() < source.GetCount()) target.Reserve(source.GetCount() + 8);
    bool ok = true;
    for (uint32_t i = 0; i < source.GetCount(); ++i)
        ok = target.Add(source.GetAt(i)) && ok;
    return ok;
}

} // namespace DI20
