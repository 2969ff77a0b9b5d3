// DI20::CStrLocTable: the engine's dictionary of strings. A reference-counted table of key/value
// pairs of CGString kept sorted by key (ordinal, case-sensitive: keys are data such as
// "TotalPlayTime", never folded) and searched by binary search. It backs the settings
// ("settings.cfg", scrambled), the localised strings, the alias tables, the scenario table and the
// shipped-name table.
//
// Text form: UTF-16LE lines "key=value" ending in CR LF (LF alone is read too), no byte-order mark
// written (one leading U+FEFF is skipped on reading). Keys and values hold 1..1023 units.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>
#include <memory>

namespace DI20 {

class CGFile;
class CGByteBuffer;

// The pair record of the table (and of the profile list and a profile's name pair): the key first,
// so that CompareStringKey orders records by key.
struct CGStringPair {
    CGString strKey;
    CGString strValue;
};

// Frees the value's text, then the key's (the record itself stays).
void DestroyStringPair(CGStringPair& pair);
// Deletes a heap pair record after destroying its strings; null is allowed.
void DeleteStringPair(CGStringPair* pair);

// Comparator of pair records: both arguments are addresses of pointers to records starting with a
// CGString key; ordinal comparison of the keys, 0 when any pointer is null.
int32_t CompareStringPairKey(const void* pKey, const void* pItem);

// The longest key or value a table file holds, in UTF-16 units.
constexpr int32_t kStrLocMaxTextUnits = 1023;

class CStrLocTable : public CRefCounter {
public:
    // Reference count 1, no pairs.
    CStrLocTable();

    // Deletes every pair and frees the array block.
    void Clear();
    uint32_t GetCount() const { return m_arrPairs.GetCount(); }

    // False for a null key or value. An existing key gets its value replaced; otherwise the pair is
    // inserted at its sorted place.
    bool SetString(const char16_t* key, const char16_t* value);
    // The integer as "%d"; false for a null key.
    bool SetInt(const char16_t* key, int32_t value);
    // The float as "%g" ("0.5", "2"); false for a null key.
    bool SetFloat(const char16_t* key, float value);

    // The value's text, or null when the key is absent or null. Valid until the pair's value
    // changes or the table is cleared.
    const char16_t* GetString(const char16_t* key) const;
    // The value read as "%i" (decimal, 0x hexadecimal, 0 octal); the default when the key is absent,
    // the value empty or nothing parses.
    int32_t GetInt(const char16_t* key, int32_t defaultValue) const;
    // The same parse into *pValue; false (the out value untouched) when absent, empty or unparsable.
    bool TryGetInt(const char16_t* key, int32_t* pValue) const;
    // The value read as "%f"; the default likewise.
    float GetFloat(const char16_t* key, float defaultValue) const;

    // Key or value text of pair i in key order; null out of range.
    const char16_t* GetKeyAt(uint32_t i) const;
    const char16_t* GetValueAt(uint32_t i) const;

    // Opens the name with search folders, else its shipped name likewise; false (table untouched)
    // when neither opens. Unless merging, clears the table; reads the whole file (unscrambling a
    // scrambled one) and parses it. True when a file was found and read.
    bool LoadFile(const char16_t* fileName, bool merge);
    // Parses a text of length units and stores its pairs (merging into what the table holds). A
    // leading U+FEFF is skipped; every scan is bounded by the length. The pairs are sorted once
    // (n log n); of two equal keys the later one wins.
    void ParseText(const char16_t* text, int32_t length);

    // Writes the table scrambled as "settings.cfg" in the current folder, through a temporary file
    // that replaces the old one only when every byte went out: false (old file intact) otherwise.
    bool SaveSettingsFile();
    // Writes the text form in one write call; false when the file is not open or the write fell
    // short.
    bool Write(CGFile& file) const;
    // Builds the text form into buffer (size reset to 0 first); false when memory ran out.
    bool WriteText(CGByteBuffer& buffer) const;
    // Bytes of the text form: per pair key x 2 + value x 2 + 6.
    uint32_t EstimateTextSize() const;

protected:
    ~CStrLocTable() override;

private:
    // Index of the key, or -1; with pInsertAt the insertion place when absent.
    int32_t FindIndex(const char16_t* key, int32_t keyLength, uint32_t* pInsertAt) const;
    bool StoreUnits(const char16_t* key, int32_t keyLength, const char16_t* value, int32_t valueLength);
    // Appends a pair whose key orders after every key held (both lengths above 0).
    // pair: a record of the load's block, or null for a new one.
    bool AppendUnits(CGStringPair* pair, const char16_t* key, int32_t keyLength, const char16_t* value,
                     int32_t valueLength);
    bool InPairBlock(const CGStringPair* pair) const;
    const CGStringPair* PairAt(uint32_t i) const { return m_arrPairs.GetAt(i); }

    class CPairArray : public TSortedObjectArray<CGStringPair> {
    public:
        using TSortedObjectArray<CGStringPair>::TSortedObjectArray;
        bool InsertAtIndex(uint32_t i, CGStringPair* p) { return p ? InsertItem(i, &p) : false; }
        bool Append(CGStringPair* p) { return p ? AppendItem(&p) : false; }
        // Empties slot i without deleting its record.
        void Forget(uint32_t i) { SetPtrAt(i, nullptr); }
    };
    CPairArray m_arrPairs;
    // The records of a load into the empty table, made in one allocation (the array holds them
    // as it holds the others); Clear destroys them with the block.
    std::unique_ptr<CGStringPair[]> m_pPairBlock;
    uint32_t m_nPairBlock = 0;
};

} // namespace DI20
