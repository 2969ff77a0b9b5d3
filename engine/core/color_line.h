// CGColorLine: a colour that changes over time. Keys {time, colour} are kept sorted by time and read
// back by linear interpolation; particle systems colour their particles over their life with it and
// the property protocol carries it as value type 24.
//
// Two times less than 0.1 apart compare equal (trunc((a - b) x 10)), and a key equal to one already
// present is not inserted: the first key at a time wins.
//
// Record: int32 key count, then per key the float time and the four colour floats r, g, b, a
// (20 bytes a key).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// One key: 20 bytes, held by value.
struct CGColorKey {
    float fTime = 0.0f; // seconds
    CGColor color;
};

// The key comparator: trunc((time a - time b) x 10) through TruncToInt32, so a NaN or huge
// difference gives INT32_MIN instead of undefined behaviour. Both arguments point at keys.
int32_t CompareColorKeys(const void* pKey, const void* pItem);

class CGColorLine {
public:
    CGColorLine();
    // An empty line that then takes every key of other (Assign).
    CGColorLine(const CGColorLine& other);
    CGColorLine& operator=(const CGColorLine& other);
    ~CGColorLine();

    // Frees this line's keys, then inserts every key of other in order (keys closer than 0.1 to an
    // earlier one are dropped).
    void Assign(const CGColorLine& other);

    // Inserts key at its place. When a key that compares equal is present, nothing is inserted and
    // that key's index is answered; otherwise the new key's index; -1 when there is no room.
    int32_t Insert(const CGColorKey& key);

    int32_t GetKeyCount() const { return static_cast<int32_t>(m_arrKeys.GetCount()); }
    // Key i, or null when out of range.
    const CGColorKey* GetKey(int32_t i) const;

    // The colour at time t: all zeros without keys or when t lies 0.1 or more before the first key;
    // the last key's colour from the last key on; otherwise the linear blend of the key at (or just
    // before) t and the next one.
    CGColor GetValue(float t) const;

    // False when the file is not open or a write fell short.
    bool Save(CGFile& file) const;
    // Reads a record and inserts its keys into this line (keys already here stay; a read key equal
    // to one present is dropped). False, with the line unchanged, when the file is not open, the
    // count does not fit in the bytes left or the record is short.
    bool Load(CGFile& file);

private:
    TValueArray<CGColorKey> m_arrKeys;
};

} // namespace DI20
