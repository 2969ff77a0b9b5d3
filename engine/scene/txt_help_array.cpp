/*
 * Keeps help entries sorted by key, each with an id; the entry with the smallest id is the current
 * one. Add and Load both insert through the sorted array, refuse an entry whose key is already
 * there, and move m_nNextId past every id they see. Lookups by key use a halving search over that
 * order.
 */
#include "engine/scene/txt_help_array.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/record_io.h"
#include "engine/scene/scene_records.h"

namespace DI20 {

namespace {
// An entry needs at least its id and two empty strings.
constexpr uint32_t kMinEntryBytes = 12;
} // namespace

CTxtHelpArray::CTxtHelpArray() : m_arrEntries(CompareStringKey) {
    // The array grows by 32 entries at a time.
    m_arrEntries.SetGrowStep(32);
}

bool CTxtHelpArray::Add(const char16_t* key, const char16_t* text, int32_t id) {
    // A null or empty key is refused before anything is allocated.
    if (!key || !key[0]) return false;
    CTxtHelpEntry* e = new CTxtHelpEntry;
    e->nId = id;
    e->strKey.Assign(key);
    e->strText.Assign(text ? text : u"");
    if (id >= m_nNextId) m_nNextId = AddWrap32(id, 1);
    const int32_t at = m_arrEntries.InsertPointer(e);
    // A negative index, or another entry at that index (an entry with the same key already there),
    // means the new entry was not stored, so it is deleted.
    if (at < 0 || m_arrEntries.GetAt(static_cast<uint32_t>(at)) != e) {
        delete e;
        return false;
    }
    return true;
}

bool CTxtHelpArray::Load(CGFile& file) {
    CGRecordReader r(file, u"CTxtHelpArray::Load");
    // The version is read only to move past it; any value is accepted.
    r.ReadInt32(); // version: any value is accepted
    const int32_t n = ReadListCount(r, kMinEntryBytes);
    if (r.Failed()) return false;
    // Room is reserved once for the whole list; the count was checked against the bytes left
    // before this point.
    m_arrEntries.Reserve(m_arrEntries.GetCount() + static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        CTxtHelpEntry* e = new CTxtHelpEntry;
        e->nId = r.ReadInt32();
        r.ReadString(e->strKey);
        r.ReadString(e->strText);
        // A short record stops the load, and the entries read before it stay in the array.
        if (r.Failed()) {
            delete e;
            return false;
        }
        // The id counts even when its entry is dropped as a duplicate.
        if (e->nId >= m_nNextId) m_nNextId = AddWrap32(e->nId, 1);
        // An entry without a key could never be found and would break the key order.
        if (!e->strKey.HasText()) {
            delete e;
            continue;
        }
        const int32_t at = m_arrEntries.InsertPointer(e);
        if (at < 0 || m_arrEntries.GetAt(static_cast<uint32_t>(at)) != e) delete e;
    }
    return true;
}

bool CTxtHelpArray::Save(CGFile& file) {
    CGRecordWriter w(file, u"CTxtHelpArray::Save");
    w.WriteInt32(1);
    w.WriteInt32(GetCount());
    // The loop stops at the first failed write.
    for (int32_t i = 0; i < GetCount() && w.Ok(); ++i) {
        const CTxtHelpEntry* e = GetAt(i);
        w.WriteInt32(e->nId);
        w.WriteString(e->strKey);
        w.WriteString(e->strText);
    }
    return w.Ok();
}

int32_t CTxtHelpArray::IndexOfCurrent() const {
    int32_t best = -1;
    for (int32_t i = 0; i < GetCount(); ++i) {
        // The `<=` makes the last of equal ids win: ids 5, 3, 3 give index 2. An empty array gives
        // -1.
        if (best < 0 || GetAt(i)->nId <= GetAt(best)->nId) best = i;
    }
    return best;
}

CTxtHelpEntry* CTxtHelpArray::GetCurrentEntry() const {
    const int32_t i = IndexOfCurrent();
    return i < 0 ? nullptr : GetAt(i);
}

const char16_t* CTxtHelpArray::GetCurrentText() const {
    const CTxtHelpEntry* e = GetCurrentEntry();
    return e ? e->strText.GetText() : nullptr;
}

int32_t CTxtHelpArray::GetIdAt(int32_t index) const {
    const CTxtHelpEntry* e = GetAt(index);
    return e ? e->nId : -1;
}

int32_t CTxtHelpArray::GetSmallestId() const {
    const CTxtHelpEntry* e = GetCurrentEntry();
    // 0 when there are no entries.
    return e ? e->nId : 0;
}

int32_t CTxtHelpArray::FindIndex(const char16_t* key) const {
    if (!key || !key[0] || GetCount() == 0) return -1;
    // Halving search over the key order.
    int32_t lo = 0;
    int32_t hi = GetCount() - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const CGString& k = GetAt(mid)->strKey;
        const int32_t c = k.HasText() ? -k.Compare(key) : -1;
        if (c == 0) return mid;
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

CTxtHelpEntry* CTxtHelpArray::FindByKey(const char16_t* key) const {
    const int32_t i = FindIndex(key);
    return i < 0 ? nullptr : GetAt(i);
}

bool CTxtHelpArray::RemoveAt(int32_t index) {
    // The index is cast to unsigned, so a negative index becomes a very large one.
    return m_arrEntries.DeleteAt(static_cast<uint32_t>(index));
}

bool CTxtHelpArray::Remove(const char16_t* key) {
    const int32_t i = FindIndex(key);
    return i >= 0 && RemoveAt(i);
}

void CTxtHelpArray::Clear() {
    m_arrEntries.Clear();
}

} // namespace DI20
