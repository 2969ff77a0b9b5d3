/*
 * Keeps a colour line's keys sorted by time in one value array, with Insert and GetValue both
 * locating keys through BinarySearch and CompareColorKeys, so every comparison uses the same
 * 0.1-wide rounding. Assign and the copy operations rebuild a line key by key through Insert. Load
 * checks a record by rebuilding it in a separate line before any key reaches this one.
 */
#include "engine/core/color_line.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"

#include <cstring>

namespace DI20 {

namespace {

constexpr uint32_t kKeyRecordBytes = 20; // time and four colour floats

} // namespace

// Example: times 1.25 and 1.0 give trunc(2.5) = 2, a positive answer; 1.05 and 1.0 give trunc(0.5)
// = 0, so those two count as equal.
int32_t CompareColorKeys(const void* pKey, const void* pItem) {
    const auto* a = static_cast<const CGColorKey*>(pKey);
    const auto* b = static_cast<const CGColorKey*>(pItem);
    const float scaled = (a->fTime - b->fTime) * 10.0f;
    return TruncToInt32(scaled);
}

CGColorLine::CGColorLine() = default;

CGColorLine::CGColorLine(const CGColorLine& other) {
    Assign(other);
}

CGColorLine& CGColorLine::operator=(const CGColorLine& other) {
    Assign(other);
    return *this;
}

CGColorLine::~CGColorLine() = default;

void CGColorLine::Assign(const CGColorLine& other) {
    // Without this check, self-assignment would free the very keys it is about to copy.
    if (&other == this) return;
    m_arrKeys.FreeBuffer();
    for (int32_t i = 0, n = other.GetKeyCount(); i < n; ++i)
        Insert(*other.GetKey(i));
}

int32_t CGColorLine::Insert(const CGColorKey& key) {
    // Room for one more key is made before the search, so a full array that cannot grow answers -1
    // and nothing is inserted.
    if (m_arrKeys.GetCount() >= m_arrKeys.GetCapacity() && !m_arrKeys.Grow()) return -1;
    int32_t index = -1;
    const int32_t found = BinarySearch(&key, m_arrKeys.GetData(), m_arrKeys.GetCount(), sizeof(CGColorKey),
                                       CompareColorKeys, index);
    if (found == BS_FOUND) return index;
    if (found != BS_NOT_FOUND) return -1;
    // On not found, index is the insertion point that keeps the keys sorted.
    return m_arrKeys.InsertAt(static_cast<uint32_t>(index), key) ? index : -1;
}

const CGColorKey* CGColorLine::GetKey(int32_t i) const {
    return i >= 0 ? m_arrKeys.GetItemPtr(static_cast<uint32_t>(i)) : nullptr;
}

CGColor CGColorLine::GetValue(float t) const {
    const int32_t count = GetKeyCount();
    if (count == 0) return CGColor{};
    CGColorKey probe;
    probe.fTime = t;
    int32_t index = -1;
    const int32_t found = BinarySearch(&probe, m_arrKeys.GetData(), m_arrKeys.GetCount(), sizeof(CGColorKey),
                                       CompareColorKeys, index);
    int32_t k = -1;
    if (found == BS_FOUND) {
        k = index;
    } else if (found == BS_NOT_FOUND) {
        // Example: keys at 0 and 1 with t = 0.5 give not found at index 1, so k = 0 and the blend
        // runs over keys 0 and 1; t = -0.5 gives index 0, k = -1 and zeros.
        k = index - 1; // the last key before t
    }
    if (k < 0) return CGColor{};
    const CGColorKey& a = *GetKey(k);
    // Less than 0.1 before the last key also compares equal to it, so the last colour is answered
    // there too, without blending.
    if (k == count - 1) return a.color;
    const CGColorKey& b = *GetKey(k + 1);
    const float span = b.fTime - a.fTime;
    // Keys inserted here are at least 0.1 apart; a zero span can only come from times the
    // comparator cannot order (NaN, huge values): take the first key then.
    const float u = span != 0.0f ? (t - a.fTime) / span : 0.0f;
    // Example: keys at 0 and 1 with t = 0.25 give u = 0.25, so the result is 0.75 of key a's
    // colour plus 0.25 of key b's.
    const float v = 1.0f - u;
    CGColor c;
    c.r = a.color.r * v + b.color.r * u;
    c.g = a.color.g * v + b.color.g * u;
    c.b = a.color.b * v + b.color.b * u;
    c.a = a.color.a * v + b.color.a * u;
    return c;
}

bool CGColorLine::Save(CGFile& file) const {
    CGRecordWriter w(file, u"CGColorLine::Save");
    w.WriteInt32(GetKeyCount());
    for (int32_t i = 0, n = GetKeyCount(); i < n && w.Ok(); ++i) {
        const CGColorKey& key = *GetKey(i);
        w.WriteFloat(key.fTime);
        w.WriteColor(key.color);
    }
    return w.Ok();
}

bool CGColorLine::Load(CGFile& file) {
    CGRecordReader r(file, u"CGColorLine::Load");
    const int32_t count = r.ReadListCount(kKeyRecordBytes);
    TValueArray<CGColorKey> read;
    if (r.Ok() && !read.Reserve(static_cast<uint32_t>(count))) r.Fail(u"no memory for the keys");
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGColorKey key;
        key.fTime = r.ReadFloat();
        key.color = r.ReadColor();
        read.Add(key);
    }
    // Inserting drops keys that compare equal to an earlier one and sorts the rest; a record
    // whose keys would not come back as stored (and so save back differently) is refused.
    CGColorLine fresh;
    for (uint32_t i = 0; r.Ok() && i < read.GetCount(); ++i)
        fresh.Insert(read.GetAt(i));
    // A smaller count means some read keys fell within 0.1 of an earlier one and were dropped.
    bool asStored = r.Ok() && fresh.GetKeyCount() == count;
    for (int32_t i = 0; asStored && i < count; ++i) {
        const CGColorKey stored = read.GetAt(static_cast<uint32_t>(i));
        // A key is only floats, so comparing bytes works; a key stored out of order fails at the
        // first position where the sorted line differs.
        asStored = std::memcmp(fresh.GetKey(i), &stored, sizeof(CGColorKey)) == 0;
    }
    if (r.Ok() && !asStored) r.Fail(u"keys out of order or closer than 0.1");
    if (!r.Ok()) return false;
    // Only a record that passed the check reaches this line's keys, so a failed load leaves them
    // as they were.
    for (uint32_t i = 0; i < read.GetCount(); ++i)
        Insert(read.GetAt(i));
    return true;
}

} // namespace DI20
