// Everything of the engine core lives in the namespace DI20, the value types (CGString, the array
// layers, CGVec2/3, CGRect, CGMatrix, CGColor, CEditParamValue, CGByteBuffer) included.
//
// CGString: the engine's string, UTF-16 code units (char16_t) in a growable buffer with a cached
// CRC-32 of the text. CGStringArray: an array of owned CGString.
//
// A constructed string has no buffer; reading operations treat a missing buffer as empty text and
// never allocate. Whenever a buffer exists the unit at index `length` is 0 and length < capacity.
// Every change of the text clears the hash flag.
//
// Comparisons: a string without a buffer, or a null argument, compares equal to everything
// (Compare, CompareNoCase, CompareStringKey); a string emptied after it had a buffer compares as "".
//
// In files and byte buffers a string is an int32 count of UTF-16 units, then the units (UTF-16LE,
// no terminator); an empty string, or one without a buffer, is the single int32 0.
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGByteBuffer;

class CGString {
public:
    CGString() = default;
    ~CGString() { Free(); }
    CGString(const CGString&) = delete;
    CGString& operator=(const CGString&) = delete;
    CGString(CGString&& other) noexcept;
    CGString& operator=(CGString&& other) noexcept;

    // ---- State ----
    int32_t GetLength() const { return m_nLength; }
    int32_t GetCapacity() const { return m_nCapacity; }
    int32_t GetGrowStep() const { return m_nGrowStep; }
    // Extra units added on every growth (32 after construction); a negative step counts as 0.
    void SetGrowStep(int32_t step) { m_nGrowStep = step; }
    // The buffer (NUL-terminated) or null when there is none.
    const char16_t* GetBuffer() const { return m_pBuffer; }
    char16_t* GetBuffer() { return m_pBuffer; }
    // The text, "" when there is no buffer.
    const char16_t* GetText() const { return m_pBuffer ? m_pBuffer : u""; }
    // Length > 0 and a buffer exists.
    bool HasText() const { return m_nLength > 0 && m_pBuffer; }
    bool IsHashValid() const { return m_blHashValid; }
    // The stored hash (meaningful while IsHashValid).
    uint32_t GetHash() const { return m_dwHash; }

    // ---- Construction, assignment, release ----
    // Frees the buffer; capacity, length and hash flag 0 (the grow step is kept).
    void Free();
    // Length 0, terminator at 0 when a buffer exists; the buffer is kept.
    void Empty();
    // Empty, then Append. A null text leaves the string empty (false).
    bool Assign(const char16_t* text);
    // Assign, then the buffer.
    char16_t* AssignGetBuffer(const char16_t* text);
    // Copies the text of another string (up to its first NUL).
    bool Assign(const CGString& other) { return Assign(other.m_pBuffer); }
    // A new heap copy with the same grow step.
    CGString* Clone() const;
    // Empties, then copies up to n units of source (fewer when the source ends sooner). False for
    // a null source or n <= 0.
    bool AssignN(const char16_t* source, int32_t n);
    // Units first..last (inclusive) of source; last = -1 means the source's last unit, a last past
    // the source's end is clamped. False for a null source, first < 0, first >= the source length
    // or last < first.
    bool AssignMid(const char16_t* source, int32_t first, int32_t last);
    // Empty, then the n units (no NUL among them); n 0 or less gives the empty string (true).
    bool AssignUnits(const char16_t* units, int32_t n);
    // Copies byteCount rounded down to even bytes to the buffer start and sets length = count / 2,
    // with a NUL after them; the bytes may carry NULs of their own (double-NUL filter lists).
    // False for a null source or a negative count.
    bool AssignBytes(const void* source, int32_t byteCount);

    // ---- Appending and inserting (false for null arguments or when no buffer could be had) ----
    bool Append(const char16_t* text);
    bool Append(const CGString& other) { return Append(other.m_pBuffer); }
    bool AppendChar(char16_t unit);
    // "%d", locale-independent.
    bool AppendInt(int32_t value);
    // "%g", locale-independent ("0.5", "2", "1e+06").
    bool AppendFloat(float value);
    // Appends UTF-8 text converted to UTF-16 (malformed bytes become U+FFFD).
    bool AppendAnsi(const char* text);
    bool Prepend(const char16_t* text);
    bool PrependDot();
    // Appends "_", trunc(v / 32768 x 65535) for the next RandomValue v, "_", then (when the local
    // time can be had) years since 1900, month 0-11, day, hour, minute, second with no separators
    // and "_", then the seconds since 1970 (low 32 bits, signed). Names profiles and saved games.
    bool AppendUniqueStamp();

    // ---- Editing in place ----
    // n <= 0: false. Grows when n >= capacity; length n, terminator at n.
    bool SetLength(int32_t n);
    // A negative n counts as 0; cuts to n when n < length (true), else false.
    bool Truncate(int32_t n);
    // Removes the last unit; false when empty.
    bool RemoveLast();
    // Grows when capacity < n (true); else false.
    bool Reserve(int32_t n);
    // Replaces every occurrence of unit by '\'; answers how many. 0 for unit 0 or no buffer.
    int32_t ReplaceWithBackslash(char16_t unit);
    // Removes members of the four-unit set from both ends; a text made only of set members stays.
    void Trim(const char16_t* set = u"\n\r \t");

    // ---- Reading ----
    // Unit i, or 0 outside 0..length-1 or without a buffer.
    char16_t GetAt(int32_t i) const;
    // Ordinal comparison by unsigned 16-bit units: -1, 0 or 1; 0 when either side is null.
    int32_t Compare(const char16_t* text) const;
    // Folds A-Z to a-z only; the first nonzero difference of folded units, or 0; 0 when either
    // side is null.
    int32_t CompareNoCase(const char16_t* text) const;
    // Unit index of the first occurrence of text; -1 when absent, the string empty or text null.
    int32_t Find(const char16_t* text) const;
    int32_t FindBackslash() const;
    // Unit index of the last occurrence of unit, or -1.
    int32_t ReverseFind(char16_t unit) const;
    // The text read as "%d" (leading white space, sign, digits; ScanWide); the default when
    // nothing parses. A value beyond the int32 range gives INT32_MAX or INT32_MIN.
    int32_t ToInt(int32_t defaultValue) const;
    // The text read with format (null = "%f"; any ScanWide format whose first conversion fills
    // the float, such as "showtime=%f"); the default when that conversion is not reached or nothing
    // parses. Values beyond the float range give +-infinity.
    float ToFloat(const char16_t* format, float defaultValue) const;
    // CRC-32 of the text's bytes (length x 2, UTF-16LE); stores it and sets the hash flag.
    uint32_t CalcHash();

    // ---- Files and buffers ----
    // False when the file is not open or a write fell short. Recounts the length up to the first
    // NUL (a text edited through GetBuffer), then writes the count and the units.
    bool Save(CGFile& file);
    // The same record without the recount, for writers that hold the string read-only.
    bool Write(CGFile& file) const;
    // Reads the count and the units. False when the count cannot be read (string unchanged), when
    // the count exceeds the bytes left or the units fall short (string emptied). A count of 0 or
    // less is the empty string and success (an existing buffer is kept, none is made). The length
    // ends at the first NUL of the units read.
    bool Load(CGFile& file);
    // Empties the string and reads units up to NUL, LF or CR (which end the line) or the end of the
    // file; U+FEFF is skipped. True while the file is open; *pAtEnd (optional) is set when the file
    // was already at its end, so "while (s.ReadLine(f, &end) && !end)" visits every line once.
    bool ReadLine(CGFile& file, bool* pAtEnd = nullptr);
    // Appends the record to buffer / to the profile write buffer; true when every byte went in.
    bool WriteToBuffer(CGByteBuffer& buffer) const;
    bool WriteToProfileBuffer() const;
    // Reads the record from buffer, as Load does from a file.
    bool ReadFromBuffer(CGByteBuffer& buffer);

private:
    // Grows by request r: capacity + r + grow step + 2 units, the text copied. False (nothing
    // changed) when the allocation fails or the size would pass INT32_MAX.
    bool Grow(int64_t request);
    // Appends n units (no NULs assumed) growing with request n + 1.
    bool AppendUnits(const char16_t* units, int32_t n);
    // Length recounted up to the first NUL.
    void RecountLength();
    // Shared tail of Load / ReadFromBuffer once the count is known to fit.
    template <class TReadFn>
    bool LoadUnits(int32_t count, TReadFn read);

    int32_t m_nGrowStep = 32;
    int32_t m_nCapacity = 0;
    int32_t m_nLength = 0;
    char16_t* m_pBuffer = nullptr;
    bool m_blHashValid = false;
    uint32_t m_dwHash = 0;
};

// Owned CGString pointers: Clear deletes them keeping the block, DeleteAll (and the destructor)
// frees the block too, EraseAt removes one without deleting it.
class CGStringArray : public TObjectArray<CGString> {};

// Tests: pins the wall clock AppendUniqueStamp reads (seconds since 1970); null: the real clock.
void SetStampClockForTests(const int64_t* seconds);

// Comparator of sorted arrays whose records begin with a CGString (or are one): both arguments
// are addresses of record pointers (the key's and the slot's). CGString::Compare of the key with
// the record's string; 0 when any pointer is null.
int32_t CompareStringKey(const void* pKey, const void* pItem);

// A new heap copy of text (free it with FreeWideString); null for null.
char16_t* DuplicateWideString(const char16_t* text);
void FreeWideString(char16_t* text);

// Units before the terminator; 0 for null.
int32_t WideLength(const char16_t* text);

} // namespace DI20
