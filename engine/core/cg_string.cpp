/*
 * Implements CGString, a growable UTF-16 buffer with a cached CRC-32, plus helpers for raw wide
 * strings and a comparator for sorted records. Most text changes go through Grow and AppendUnits.
 * Grow allocates capacity + request + grow step + 2 zeroed units and copies the current length.
 * AppendUnits keeps a 0 at index length and clears the hash flag. Assignment paths copy their
 * source first when it may lie in the string's own buffer, because Empty or Grow would otherwise
 * overwrite or free it. Records are an int32 unit count and the units, written by
 * WriteCountedUnits and read back through ReadCount and LoadUnits.
 */
#include "engine/core/cg_string.h"
#include "engine/core/ascii_case.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/crc32.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/utf_convert.h"
#include "engine/core/wide_scan.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

namespace DI20 {

namespace {

// True when p points into the block [begin, begin + units).
bool PointsInto(const char16_t* p, const char16_t* begin, int32_t units) {
    // std::greater_equal and std::less give a total order even for pointers into unrelated blocks,
    // where raw < is unspecified; a null begin (no buffer) always answers false.
    return begin && std::greater_equal<const char16_t*>()(p, begin) &&
           std::less<const char16_t*>()(p, begin + units);
}

// Widens ASCII digits and signs to UTF-16.
void WidenAscii(const char* from, const char* to, char16_t* out) {
    // Each byte is widened as unsigned char, so a byte above 127 would not sign-extend.
    for (; from < to; ++from) {
        *out++ = static_cast<char16_t>(static_cast<unsigned char>(*from));
    }
}

} // namespace

int32_t WideLength(const char16_t* text) {
    if (!text) return 0;
    return static_cast<int32_t>(std::char_traits<char16_t>::length(text));
}

char16_t* DuplicateWideString(const char16_t* text) {
    if (!text) return nullptr;
    const int32_t n = WideLength(text);
    // The trailing () zero-fills the whole array, so the copy ends with a NUL followed by spare
    // zero units.
    auto* copy = new char16_t[static_cast<size_t>(n) + 4]();
    std::memcpy(copy, text, static_cast<size_t>(n) * sizeof(char16_t));
    return copy;
}

void FreeWideString(char16_t* text) {
    delete[] text;
}

// ---- Construction and growth ----

CGString::CGString(CGString&& other) noexcept
    : m_nGrowStep(other.m_nGrowStep), m_nCapacity(other.m_nCapacity), m_nLength(other.m_nLength),
      m_pBuffer(other.m_pBuffer), m_blHashValid(other.m_blHashValid), m_dwHash(other.m_dwHash) {
    // The source is left with no buffer, so its destructor frees nothing twice; its grow step
    // stays as it was.
    other.m_pBuffer = nullptr;
    other.m_nCapacity = other.m_nLength = 0;
    other.m_blHashValid = false;
}

CGString& CGString::operator=(CGString&& other) noexcept {
    if (this != &other) {
        // The self-move check matters because Free would otherwise delete the buffer about to be
        // adopted.
        Free();
        m_nGrowStep = other.m_nGrowStep;
        m_nCapacity = other.m_nCapacity;
        m_nLength = other.m_nLength;
        m_pBuffer = other.m_pBuffer;
        m_blHashValid = other.m_blHashValid;
        m_dwHash = other.m_dwHash;
        other.m_pBuffer = nullptr;
        other.m_nCapacity = other.m_nLength = 0;
        other.m_blHashValid = false;
    }
    return *this;
}

void CGString::Free() {
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nCapacity = 0;
    m_nLength = 0;
    m_blHashValid = false;
}

bool CGString::Grow(int64_t request) {
    const int64_t step = m_nGrowStep > 0 ? m_nGrowStep : 0;
    // Computed in 64 bits so the sum cannot overflow before the INT32_MAX check. Example: capacity
    // 0, request 6, step 32 gives 40 units.
    const int64_t capacity = static_cast<int64_t>(m_nCapacity) + request + step + 2;
    if (request < 0 || capacity > INT32_MAX) return false;
    // Value-initialised, so every unit past the copied length starts as 0.
    auto* buffer = new char16_t[static_cast<size_t>(capacity)]();
    if (m_pBuffer) {
        // The whole length is kept, NULs inside it included (filter lists).
        std::memcpy(buffer, m_pBuffer, static_cast<size_t>(m_nLength) * sizeof(char16_t));
    }
    delete[] m_pBuffer;
    m_pBuffer = buffer;
    m_nCapacity = static_cast<int32_t>(capacity);
    return true;
}

void CGString::RecountLength() {
    if (!m_pBuffer) {
        m_nLength = 0;
        return;
    }
    int32_t n = 0;
    // The scan stops at capacity - 1 at the latest, so the terminator written at n stays inside
    // the block.
    while (n < m_nCapacity - 1 && m_pBuffer[n] != 0)
        ++n;
    m_nLength = n;
    m_pBuffer[n] = 0;
}

bool CGString::AppendUnits(const char16_t* units, int32_t n) {
    // Growth is needed when length + n would reach capacity, since one unit must stay free for the
    // terminator.
    if (static_cast<int64_t>(m_nLength) + n >= m_nCapacity || !m_pBuffer) {
        // A source inside this buffer must survive the growth.
        if (PointsInto(units, m_pBuffer, m_nCapacity)) {
            // The copy is taken before Grow frees the old block. After growth, capacity exceeds
            // length + n, so the recursive call appends without growing again.
            const std::u16string copy(units, static_cast<size_t>(n));
            if (!Grow(static_cast<int64_t>(n) + 1)) return false;
            return AppendUnits(copy.data(), n);
        }
        if (!Grow(static_cast<int64_t>(n) + 1)) return false;
    }
    // memmove, because a source inside this buffer that fits without growth may overlap the
    // destination.
    std::memmove(m_pBuffer + m_nLength, units, static_cast<size_t>(n) * sizeof(char16_t));
    m_nLength += n;
    m_pBuffer[m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

// ---- Assignment ----

void CGString::Empty() {
    m_nLength = 0;
    m_blHashValid = false;
    if (m_pBuffer) m_pBuffer[0] = 0;
}

bool CGString::Assign(const char16_t* text) {
    // Empty writes 0 at index 0 and Append may grow, so text inside our own buffer is copied out
    // first.
    if (text && PointsInto(text, m_pBuffer, m_nCapacity)) {
        const std::u16string copy(text);
        Empty();
        return Append(copy.c_str());
    }
    Empty();
    return Append(text);
}

char16_t* CGString::AssignGetBuffer(const char16_t* text) {
    Assign(text);
    return m_pBuffer;
}

CGString* CGString::Clone() const {
    auto* copy = new CGString;
    copy->m_nGrowStep = m_nGrowStep;
    // A source without a buffer makes Append fail, and the clone is left without a buffer too.
    copy->Append(m_pBuffer);
    return copy;
}

bool CGString::AssignN(const char16_t* source, int32_t n) {
    std::u16string copy;
    // Copied before Empty because source may be this string's own buffer; an invalid source or n
    // still empties the string before false is returned.
    if (source && n > 0) {
        int32_t count = 0;
        while (count < n && source[count] != 0)
            ++count;
        copy.assign(source, static_cast<size_t>(count));
    }
    Empty();
    if (!source || n <= 0) return false;
    return AppendUnits(copy.data(), static_cast<int32_t>(copy.size()));
}

bool CGString::AssignUnits(const char16_t* units, int32_t n) {
    Empty();
    if (n <= 0) return true;
    return units != nullptr && AppendUnits(units, n);
}

bool CGString::AssignMid(const char16_t* source, int32_t first, int32_t last) {
    std::u16string copy;
    bool ok = false;
    if (source) {
        const int32_t length = WideLength(source);
        // Example: source "abcdef" (length 6), first 2, last -1 → last 5, copy "cdef". A last of
        // 10 is clamped to 5 the same way. An empty source fails because first < 0 is impossible.
        if (last == -1 || last >= length) last = length - 1;
        if (first >= 0 && first < length && last >= first) {
            copy.assign(source + first, static_cast<size_t>(last - first + 1));
            ok = true;
        }
    }
    Empty();
    if (!ok) return false;
    return AppendUnits(copy.data(), static_cast<int32_t>(copy.size()));
}

bool CGString::AssignBytes(const void* source, int32_t byteCount) {
    if (!source || byteCount < 0) return false;
    // An odd trailing byte is dropped: 7 bytes give 3 units.
    const int32_t n = byteCount / 2;
    std::u16string copy(static_cast<size_t>(n), u'\0');
    std::memcpy(copy.data(), source, static_cast<size_t>(n) * sizeof(char16_t));
    // The units overwrite the buffer from its start rather than appending. The staging copy keeps
    // a source inside this buffer valid across Grow.
    if ((n >= m_nCapacity || !m_pBuffer) && !Grow(static_cast<int64_t>(n) + 1)) return false;
    std::memcpy(m_pBuffer, copy.data(), static_cast<size_t>(n) * sizeof(char16_t));
    m_nLength = n;
    m_pBuffer[n] = 0;
    m_blHashValid = false;
    return true;
}

// ---- Appending ----

bool CGString::Append(const char16_t* text) {
    if (!text) return false;
    return AppendUnits(text, WideLength(text));
}

bool CGString::AppendChar(char16_t unit) {
    // Grow(8) adds 8 + step + 2 units, enough room for this unit and its terminator.
    if ((m_nLength + 1 >= m_nCapacity || !m_pBuffer) && !Grow(8)) return false;
    m_pBuffer[m_nLength++] = unit;
    m_pBuffer[m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::AppendInt(int32_t value) {
    char text[16];
    // An int32 needs at most 11 characters ("-2147483648"), so the 16-byte buffer cannot overflow
    // and the error code is not checked.
    const auto result = std::to_chars(text, text + sizeof(text), value);
    char16_t wide[16];
    WidenAscii(text, result.ptr, wide);
    return AppendUnits(wide, static_cast<int32_t>(result.ptr - text));
}

bool CGString::AppendFloat(float value) {
    char text[64];
    // General format with precision 6 matches printf's %g.
    const auto result =
        std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general, 6);
    if (result.ec != std::errc()) return false;
    char16_t wide[64];
    WidenAscii(text, result.ptr, wide);
    return AppendUnits(wide, static_cast<int32_t>(result.ptr - text));
}

bool CGString::AppendAnsi(const char* text) {
    if (!text) return false;
    const std::u16string wide = Utf8ToUtf16(text);
    return AppendUnits(wide.data(), static_cast<int32_t>(wide.size()));
}

bool CGString::Prepend(const char16_t* text) {
    if (!text) return false;
    // Copied first because a text inside our own buffer would be shifted by the memmove or freed
    // by Grow.
    const std::u16string copy(text);
    const auto n = static_cast<int32_t>(copy.size());
    if ((static_cast<int64_t>(m_nLength) + n >= m_nCapacity || !m_pBuffer) &&
        !Grow(static_cast<int64_t>(n) + 1)) {
        return false;
    }
    // Moves length + 1 units so the terminator travels with the text; the growth check guarantees
    // capacity > length + n.
    std::memmove(m_pBuffer + n, m_pBuffer, (static_cast<size_t>(m_nLength) + 1) * sizeof(char16_t));
    std::memcpy(m_pBuffer, copy.data(), static_cast<size_t>(n) * sizeof(char16_t));
    m_nLength += n;
    m_blHashValid = false;
    return true;
}

bool CGString::PrependDot() {
    if ((m_nLength + 1 >= m_nCapacity || !m_pBuffer) && !Grow(8)) return false;
    // The same one-unit shift as Prepend, terminator included, then the dot fills index 0.
    std::memmove(m_pBuffer + 1, m_pBuffer, (static_cast<size_t>(m_nLength) + 1) * sizeof(char16_t));
    m_pBuffer[0] = u'.';
    ++m_nLength;
    m_blHashValid = false;
    return true;
}

namespace {
struct StampClock {
    bool pinned;
    int64_t seconds;
};
// Process-wide and unpinned by default, so stamps use std::time unless a test pins a value.
StampClock g_stampClock = {false, 0};
} // namespace

void SetStampClockForTests(const int64_t* seconds) {
    g_stampClock = StampClock{seconds != nullptr, seconds != nullptr ? *seconds : 0};
}

bool CGString::AppendUniqueStamp() {
    const int32_t v = RandomValue();
    bool ok = Append(u"_");
    // Example: v = 16384 gives 0.5 x 65535 = 32767.5, truncated to 32767. The call comes before &&
    // ok, so every part is still appended after a failure while ok records it.
    ok = AppendInt(TruncToInt32(static_cast<float>(v) / 32768.0f * 65535.0f)) && ok;
    ok = Append(u"_") && ok;
    const std::time_t now =
        g_stampClock.pinned ? static_cast<std::time_t>(g_stampClock.seconds) : std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form; when it fails, the date digits and their "_" are
    // skipped.
    if (localtime_r(&now, &local)) {
        ok = AppendInt(local.tm_year) && ok;
        ok = AppendInt(local.tm_mon) && ok;
        ok = AppendInt(local.tm_mday) && ok;
        ok = AppendInt(local.tm_hour) && ok;
        ok = AppendInt(local.tm_min) && ok;
        ok = AppendInt(local.tm_sec) && ok;
        ok = Append(u"_") && ok;
    }
    // Truncated to the low 32 bits, then reinterpreted as signed.
    ok = AppendInt(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(now)))) && ok;
    return ok;
}

// ---- Editing ----

bool CGString::SetLength(int32_t n) {
    if (n <= 0) return false;
    // The request n - capacity + 1 makes the new capacity n + step + 3. Units between the old
    // length and n are not cleared here; they are 0 only in freshly grown space.
    if ((n >= m_nCapacity || !m_pBuffer) && !Grow(static_cast<int64_t>(n) - m_nCapacity + 1)) return false;
    m_nLength = n;
    m_pBuffer[n] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::Truncate(int32_t n) {
    if (n < 0) n = 0;
    // An n equal to the length also answers false, although nothing would change.
    if (n >= m_nLength || !m_pBuffer) return false;
    m_nLength = n;
    m_pBuffer[n] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::RemoveLast() {
    if (m_nLength <= 0 || !m_pBuffer) return false;
    m_pBuffer[--m_nLength] = 0;
    m_blHashValid = false;
    return true;
}

bool CGString::Reserve(int32_t n) {
    // The request n - capacity + 1 leaves room for n units plus the step and terminator.
    if (m_nCapacity >= n) return false;
    return Grow(static_cast<int64_t>(n) - m_nCapacity + 1);
}

int32_t CGString::ReplaceWithBackslash(char16_t unit) {
    if (unit == 0 || !m_pBuffer) return 0;
    int32_t replaced = 0;
    for (int32_t i = 0; i < m_nLength; ++i) {
        if (m_pBuffer[i] == unit) {
            m_pBuffer[i] = u'\\';
            ++replaced;
        }
    }
    if (replaced > 0) m_blHashValid = false;
    return replaced;
}

void CGString::Trim(const char16_t* set) {
    if (!set || !m_pBuffer) return;
    // Exactly the first four units of set are tested.
    auto inSet = [set](char16_t u) { return u == set[0] || u == set[1] || u == set[2] || u == set[3]; };
    int32_t end = m_nLength;
    while (end > 0 && inSet(m_pBuffer[end - 1]))
        --end;
    // The tail is cut first, so the leading scan and the memmove only look at units before end.
    if (end == 0) return; // empty, or nothing but set members: left as it is
    m_pBuffer[end] = 0;
    int32_t start = 0;
    while (start < end && inSet(m_pBuffer[start]))
        ++start;
    if (start > 0) {
        // end - start + 1 units are moved so the terminator written at end comes along.
        std::memmove(m_pBuffer, m_pBuffer + start, (static_cast<size_t>(end - start) + 1) * sizeof(char16_t));
    }
    // The length is recomputed from the moved terminator, giving end - start.
    RecountLength();
    m_blHashValid = false;
}

// ---- Reading ----

char16_t CGString::GetAt(int32_t i) const {
    if (!m_pBuffer || i < 0 || i >= m_nLength) return 0;
    return m_pBuffer[i];
}

int32_t CGString::Compare(const char16_t* text) const {
    if (!m_pBuffer || !text) return 0;
    const char16_t* a = m_pBuffer;
    // Stops at this string's first NUL, not at m_nLength. Example: "ab" against "abc" meets 0
    // against 'c' and answers -1.
    while (*a && *a == *text) {
        ++a;
        ++text;
    }
    if (*a == *text) return 0;
    return *a < *text ? -1 : 1;
}

int32_t CGString::CompareNoCase(const char16_t* text) const {
    if (!m_pBuffer || !text) return 0;
    return CompareAsciiNoCase(m_pBuffer, text);
}

int32_t CGString::Find(const char16_t* text) const {
    if (!text || !HasText()) return -1;
    const int32_t n = WideLength(text);
    // A plain scan over the whole length; an empty text (n = 0) matches at index 0.
    for (int32_t i = 0; i + n <= m_nLength; ++i) {
        if (std::memcmp(m_pBuffer + i, text, static_cast<size_t>(n) * sizeof(char16_t)) == 0) return i;
    }
    return -1;
}

int32_t CGString::FindBackslash() const {
    if (!m_pBuffer) return -1;
    for (int32_t i = 0; i < m_nLength; ++i) {
        if (m_pBuffer[i] == u'\\') return i;
    }
    return -1;
}

int32_t CGString::ReverseFind(char16_t unit) const {
    if (!m_pBuffer) return -1;
    for (int32_t i = m_nLength - 1; i >= 0; --i) {
        if (m_pBuffer[i] == unit) return i;
    }
    return -1;
}

int32_t CGString::ToInt(int32_t defaultValue) const {
    if (!HasText()) return defaultValue;
    int32_t value = 0;
    // Only a result of 1, meaning the %d conversion filled value, is taken; anything else gives
    // the default.
    return ScanWide(m_pBuffer, u"%d", &value) == 1 ? value : defaultValue;
}

float CGString::ToFloat(const char16_t* format, float defaultValue) const {
    if (!HasText()) return defaultValue;
    float value = 0.0f;
    return ScanWide(m_pBuffer, format ? format : u"%f", &value) == 1 ? value : defaultValue;
}

uint32_t CGString::CalcHash() {
    // Covers m_nLength units, so NULs inside the length (AssignBytes) are hashed too.
    m_dwHash = Crc32(m_pBuffer, m_nLength * 2);
    m_blHashValid = true;
    return m_dwHash;
}

// ---- Files and buffers ----

bool CGString::Save(CGFile& file) {
    if (!file.IsOpen()) return false;
    // The recount picks up a terminator moved through GetBuffer, so the saved count matches the
    // visible text.
    RecountLength();
    return Write(file);
}

namespace {

// The units before the first NUL (at most length) as a 32-bit count and the units, through
// write(data, bytes), which answers the bytes it took.
template <class TWriteFn>
bool WriteCountedUnits(const char16_t* units, int32_t length, TWriteFn write) {
    // Counting stops at the first NUL, so units after an embedded NUL are never written; a null
    // buffer writes the single count 0.
    int32_t n = 0;
    if (units) {
        while (n < length && units[n] != 0)
            ++n;
    }
    // The count goes out as the raw bytes of n as held in memory.
    if (write(&n, 4) != 4) return false;
    if (n == 0) return true;
    // n is at most INT32_MAX, so n x 2 fits in uint32_t.
    const auto bytes = static_cast<uint32_t>(n) * 2;
    return write(units, bytes) == bytes;
}

} // namespace

bool CGString::Write(CGFile& file) const {
    if (!file.IsOpen()) return false;
    return WriteCountedUnits(m_pBuffer, m_nLength,
                             [&file](const void* data, uint32_t n) { return file.Write(data, n); });
}

template <class TReadFn>
bool CGString::LoadUnits(int32_t count, TReadFn read) {
    // Grows only when the count does not fit, with request count + 1 for the terminator.
    if ((count >= m_nCapacity || !m_pBuffer) && !Grow(static_cast<int64_t>(count) + 1)) return false;
    const auto bytes = static_cast<uint32_t>(count) * 2;
    // A short read empties the string but keeps the buffer.
    if (read(m_pBuffer, bytes) != bytes) {
        Empty();
        return false;
    }
    // Written even when the buffer was reused, so no tail of an older text survives.
    m_pBuffer[count] = 0; // a reused buffer keeps no tail of an older text
    // The length ends at the first NUL among the units read.
    RecountLength();
    m_blHashValid = false;
    return true;
}

bool CGString::Load(CGFile& file) {
    if (!file.IsOpen()) return false;
    int32_t count = 0;
    bool tooLarge = false;
    // When the count cannot be read, the string is emptied only if ReadCount reported tooLarge;
    // otherwise it is left unchanged.
    if (!ReadCount(file, 2, count, &tooLarge)) {
        if (tooLarge) Empty();
        return false;
    }
    Empty();
    // A count of 0 succeeds without touching the allocation.
    if (count == 0) return true;
    return LoadUnits(count, [&file](void* dest, uint32_t n) { return file.Read(dest, n); });
}

bool CGString::ReadLine(CGFile& file, bool* pAtEnd) {
    if (pAtEnd) *pAtEnd = false;
    if (!file.IsOpen()) return false;
    Empty();
    // The units are gathered first and taken in once: a long line costs one pass.
    std::u16string line;
    bool readAny = false;
    for (;;) {
        char16_t unit = 0;
        // Units are read 2 raw bytes at a time, so an odd trailing byte also ends the line. pAtEnd
        // is set only when the very first read fails.
        if (file.Read(&unit, 2) != 2) {
            if (!readAny && pAtEnd) *pAtEnd = true;
            break;
        }
        readAny = true;
        // CR and LF each end a line on their own. Example: "a\r\nb" yields "a", then an empty line
        // (the LF), then "b".
        if (unit == 0 || unit == u'\n' || unit == u'\r') break;
        // A U+FEFF is dropped wherever it appears in the line, not only at the start of the file.
        if (unit != 0xFEFF) line.push_back(unit);
    }
    // The size is clamped so it fits the int32 count AssignUnits takes.
    AssignUnits(line.data(), static_cast<int32_t>(std::min<size_t>(line.size(), INT32_MAX - 64)));
    return true;
}

bool CGString::WriteToBuffer(CGByteBuffer& buffer) const {
    return WriteCountedUnits(m_pBuffer, m_nLength,
                             [&buffer](const void* data, uint32_t n) { return buffer.Append(data, n); });
}

bool CGString::WriteToProfileBuffer() const {
    return WriteToBuffer(GetProfileWriteBuffer());
}

bool CGString::ReadFromBuffer(CGByteBuffer& buffer) {
    int32_t count = 0;
    bool tooLarge = false;
    if (!ReadCount(buffer, 2, count, &tooLarge)) {
        if (tooLarge) Empty();
        return false;
    }
    Empty();
    if (count == 0) return true;
    // CGByteBuffer::Read takes the byte count first and the destination second, the reverse of
    // CGFile::Read.
    return LoadUnits(count, [&buffer](void* dest, uint32_t n) { return buffer.Read(n, dest); });
}

// ---- Comparator ----

int32_t CompareStringKey(const void* pKey, const void* pItem) {
    if (!pKey || !pItem) return 0;
    // Each argument is the address of a pointer slot, dereferenced once to get the CGString
    // pointer.
    const CGString* key = *static_cast<const CGString* const*>(pKey);
    const CGString* record = *static_cast<const CGString* const*>(pItem);
    if (!key || !record) return 0;
    // A record without a buffer passes null, for which Compare answers 0.
    return key->Compare(record->GetBuffer());
}

} // namespace DI20
