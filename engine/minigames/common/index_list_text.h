// Numbers read from text: the number a command names (a lever's state, a light, an input, a sound
// game's button), and lists of indexes edited as text (the light indexes of a lever input, the
// sequence of a sound game): decimal numbers joined by commas.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"

#include <cstddef>
#include <cstdint>

namespace DI20 {

// Reads the decimal number at the start of text[0, length) (leading blanks skipped) into out; false
// when none can be read or it does not fit an int32.
bool ReadDecimal(const char16_t* text, size_t length, int32_t& out);
// The form of the commands that name a number: the number, or -1 when none can be read.
int32_t ReadCommandNumber(const CGString& command);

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
