// DI20::CTxtHelpArray: the level's text-hint table, a priority list of {id, key, text} entries
// sorted by key; the entry with the smallest id is the current one (the last of equal minima in key
// order). Keys compare ordinally by 16-bit units; no two entries have equal keys.
//
// Record: int32 version (written 1) | int32 n | n x (int32 id, key, text), in key order.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// One entry; the key comes first so that the string-key comparator orders the records.
struct CTxtHelpEntry {
    CGString strKey;
    CGString strText;
    int32_t nId = 0;
};

class CTxtHelpArray : public CRefCounter {
public:
    CTxtHelpArray();

    // Reads the record and inserts its entries; a key already present keeps its first entry. False
    // (logged) for a closed file or a bad record.
    bool Load(CGFile& file);
    bool Save(CGFile& file);

    int32_t GetCount() const { return static_cast<int32_t>(m_arrEntries.GetCount()); }
    CTxtHelpEntry* GetAt(int32_t index) const { return m_arrEntries.GetAt(static_cast<uint32_t>(index)); }
    // The entry with the smallest id (the last of equal minima in key order), or null.
    CTxtHelpEntry* GetCurrentEntry() const;
    int32_t IndexOfCurrent() const;
    // The current entry's text, or null for an empty table.
    const char16_t* GetCurrentText() const;
    // The entry's id, or -1 out of range.
    int32_t GetIdAt(int32_t index) const;
    // The smallest id, or 0 for an empty table.
    int32_t GetSmallestId() const;
    // The entry with exactly that key; null for a null or empty key.
    CTxtHelpEntry* FindByKey(const char16_t* key) const;
    int32_t FindIndex(const char16_t* key) const;
    // Adds an entry; false for an empty key or one already present. next id grows past id.
    bool Add(const char16_t* key, const char16_t* text, int32_t id);
    bool RemoveAt(int32_t index);
    bool Remove(const char16_t* key);
    void Clear();
    int32_t GetNextId() const { return m_nNextId; }

protected:
    ~CTxtHelpArray() override = default;

    int32_t m_nNextId = 0;
    TSortedObjectArray<CTxtHelpEntry> m_arrEntries;
};

} // namespace DI20
