#include "engine/core/str_loc_table.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/disk_file.h"
#include "engine/core/wide_scan.h"

#include "platform/files/win_constants.h"

#include "engine/core/quick_sort.h"

#include <bit>
#include <cstring>
#include <functional>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DI20 {

namespace {

// Ordinal comparison of a unit run with a NUL-terminated text: negative, 0 or positive.
int32_t CompareUnits(const char16_t* a, int32_t aLength, const char16_t* b) {
    for (int32_t i = 0; i < aLength; ++i) {
        if (b[i] == 0) return 1;
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return b[aLength] == 0 ? 0 : -1;
}

bool IsLineBlank(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u' ' || unit == u'\t';
}

// The text form is built here; process-wide so that repeated saves reuse the block.
CGByteBuffer& GetTableWriteBuffer() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

// Table files are read whole into this block (main thread only); it is kept, so that loading the
// tables one after another neither allocates nor faults in a fresh block each time.
CGByteBuffer& GetTableReadBuffer() {
    static CGByteBuffer s_buffer;
    return s_buffer;
}

// Four units at a time: one 64-bit word, unit k in bits 16k .. 16k+15 (little-endian memory).
static_assert(std::endian::native == std::endian::little);
using Units4 = uint64_t;

Units4 LoadUnits4(const char16_t* p) {
    Units4 word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// MeasureText's last units, one at a time from i: the units before the first NUL (at most length),
// with the "=" among them added to count into equalsCount.
int32_t MeasureTail(const char16_t* text, int32_t i, int32_t length, uint32_t count, uint32_t& equalsCount) {
    for (; i < length && text[i] != 0; ++i)
        count += text[i] == u'=' ? 1u : 0u;
    equalsCount = count;
    return i;
}

#if defined(__SSE2__)
// Eight units at a time: one 16-byte vector; a comparison mask holds two bits per unit.
__m128i LoadUnits8(const char16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

uint32_t UnitMask(__m128i units, __m128i pattern) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, pattern)));
}

// The index of the first unit of text[from, end) equal to unit, or end.
int32_t FindUnit(const char16_t* text, int32_t from, int32_t end, char16_t unit) {
    const __m128i pattern = _mm_set1_epi16(static_cast<short>(unit));
    for (; from + 8 <= end; from += 8) {
        const uint32_t hits = UnitMask(LoadUnits8(text + from), pattern);
        if (hits != 0) return from + std::countr_zero(hits) / 2;
    }
    while (from < end && text[from] != unit)
        ++from;
    return from;
}

// The sum of the eight 16-bit lanes.
uint32_t SumLanes(__m128i lanes) {
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lanes, zero), _mm_unpackhi_epi16(lanes, zero));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
}

// The units before the text's first NUL (at most length), and how many of them are "=".
int32_t MeasureText(const char16_t* text, int32_t length, uint32_t& equalsCount) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i equals = _mm_set1_epi16(u'=');
    uint32_t count = 0;
    __m128i lanes = zero; // "=" counts per lane, emptied before a lane could pass 65,535
    int32_t words = 0;
    int32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        const __m128i units = LoadUnits8(text + i);
        if (UnitMask(units, zero) != 0) break; // the NUL is found below
        lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(units, equals));
        if (++words == 65535) {
            count += SumLanes(lanes);
            lanes = zero;
            words = 0;
        }
    }
    count += SumLanes(lanes);
    return MeasureTail(text, i, length, count, equalsCount);
}
#else
constexpr Units4 kLowBits = 0x7FFF7FFF7FFF7FFFull;
constexpr Units4 kHighBits = 0x8000800080008000ull;

// The high bit of each unit of word that is 0, exactly (no carry crosses a unit).
Units4 ZeroUnits(Units4 word) {
    return ~(((word & kLowBits) + kLowBits) | word) & kHighBits;
}

Units4 Repeat(char16_t unit) {
    return 0x0001000100010001ull * unit;
}

// The index of the first unit of text[from, end) equal to unit, or end.
int32_t FindUnit(const char16_t* text, int32_t from, int32_t end, char16_t unit) {
    const Units4 pattern = Repeat(unit);
    for (; from + 4 <= end; from += 4) {
        const Units4 hits = ZeroUnits(LoadUnits4(text + from) ^ pattern);
        if (hits != 0) return from + std::countr_zero(hits) / 16;
    }
    while (from < end && text[from] != unit)
        ++from;
    return from;
}

// How many units ZeroUnits flagged: the flags moved to bit 0 of their units, summed into the top unit.
uint32_t CountFlags(Units4 flags) {
    return static_cast<uint32_t>(((flags >> 15) * 0x0001000100010001ull) >> 48);
}

// The units before the text's first NUL (at most length), and how many of them are "=".
int32_t MeasureText(const char16_t* text, int32_t length, uint32_t& equalsCount) {
    const Units4 equals = Repeat(u'=');
    uint32_t count = 0;
    int32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        const Units4 word = LoadUnits4(text + i);
        const Units4 nuls = ZeroUnits(word);
        Units4 hits = ZeroUnits(word ^ equals);
        if (nuls != 0) {
            // Only the units before the first NUL count.
            hits &= (nuls & (0 - nuls)) - 1;
            equalsCount = count + CountFlags(hits);
            return i + std::countr_zero(nuls) / 16;
        }
        count += CountFlags(hits);
    }
    return MeasureTail(text, i, length, count, equalsCount);
}
#endif

// Ordinal comparison of two unit runs without NULs: negative, 0 or positive. Equal runs of four
// units are passed a word at a time.
int32_t CompareSpans(const char16_t* a, int32_t aLength, const char16_t* b, int32_t bLength) {
    const int32_t n = aLength < bLength ? aLength : bLength;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Units4 x = LoadUnits4(a + i), y = LoadUnits4(b + i);
        if (x != y) {
            i += std::countr_zero(x ^ y) / 16;
            return a[i] < b[i] ? -1 : 1;
        }
    }
    for (; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// A pair found in a text: unit offsets and lengths.
struct STextPair {
    int32_t nKey;
    int32_t nKeyLength;
    int32_t nValue;
    int32_t nValueLength;
};

// What the sort moves for a pair: the six key units after the prefix every key shares, the first
// four in nHead and the next two in nNext, each earlier unit in higher bits and 0 past the key's end
// (keys hold no NUL), so that as integers they order as the units do; and the pair's index in text
// order.
struct SSortKey {
    uint64_t nHead;
    uint32_t nNext;
    uint32_t nPair;
};

// Pairs in key order: the six units first, then the units after them; equal keys by place in the
// text.
class CPairOrder {
public:
    static constexpr int32_t kHeadUnits = 4;
    static constexpr int32_t kSortUnits = 6;

    // shared: how many units every key starts with alike.
    CPairOrder(const char16_t* text, const STextPair* pairs, int32_t shared)
        : m_pText(text), m_pPairs(pairs), m_nShared(shared) {}

    SSortKey MakeKey(uint32_t i) const {
        const STextPair& p = m_pPairs[i];
        const auto unit = [&](int32_t k) -> uint64_t {
            const int32_t at = m_nShared + k;
            return at < p.nKeyLength ? m_pText[p.nKey + at] : 0u;
        };
        uint64_t head = 0;
        for (int32_t k = 0; k < kHeadUnits; ++k)
            head = head << 16 | unit(k);
        return {head, static_cast<uint32_t>(unit(kHeadUnits) << 16 | unit(kHeadUnits + 1)), i};
    }

    int32_t CompareKeys(const SSortKey& a, const SSortKey& b) const {
        if (a.nHead != b.nHead) return a.nHead < b.nHead ? -1 : 1;
        if (a.nNext != b.nNext) return a.nNext < b.nNext ? -1 : 1;
        // Equal units: the keys agree up to skip, or both end at the same place inside it.
        const STextPair& p = m_pPairs[a.nPair];
        const STextPair& q = m_pPairs[b.nPair];
        const int32_t skip = m_nShared + kSortUnits;
        if (p.nKeyLength <= skip || q.nKeyLength <= skip)
            return p.nKeyLength < q.nKeyLength ? -1 : (p.nKeyLength > q.nKeyLength ? 1 : 0);
        return CompareSpans(m_pText + p.nKey + skip, p.nKeyLength - skip, m_pText + q.nKey + skip,
                            q.nKeyLength - skip);
    }

    int32_t operator()(const SSortKey& a, const SSortKey& b) const {
        const int32_t order = CompareKeys(a, b);
        if (order != 0) return order;
        return a.nPair < b.nPair ? -1 : (a.nPair > b.nPair ? 1 : 0);
    }

private:
    const char16_t* m_pText;
    const STextPair* m_pPairs;
    int32_t m_nShared;
};

// Calls store(key, keyLength, value, valueLength) for every pair of text[0, end), in text order.
template <class TStore>
void ScanPairs(const char16_t* text, int32_t end, TStore&& store) {
    int32_t cursor = 0;
    if (end > 0 && text[0] == 0xFEFF) cursor = 1; // an editor's byte-order mark
    // The cursor only moves forward, so the next "=" and the next LF found are remembered and
    // searched again only once the cursor passes them: the whole parse stays linear.
    int32_t nextEquals = -1;
    int32_t nextLineFeed = -1;
    while (cursor < end) {
        if (nextEquals < cursor) nextEquals = FindUnit(text, cursor, end, u'=');
        const int32_t equals = nextEquals;
        if (equals >= end) return;
        int32_t keyStart = cursor;
        while (keyStart < equals && IsLineBlank(text[keyStart]))
            ++keyStart;
        if (equals - keyStart > kStrLocMaxTextUnits) {
            // An over-long key loses units at its front, one unskipped unit at a time, until it
            // fits: the first unskipped unit at or after the last 1023 units before the "=".
            keyStart = equals - kStrLocMaxTextUnits;
            while (keyStart < equals && IsLineBlank(text[keyStart]))
                ++keyStart;
        }
        if (keyStart == equals) {
            cursor = equals + 1;
            continue;
        }
        const int32_t valueStart = equals + 1;
        if (nextLineFeed < valueStart) nextLineFeed = FindUnit(text, valueStart, end, u'\n');
        const int32_t lineFeed = nextLineFeed;
        int32_t valueEnd = lineFeed;
        if (lineFeed < end && valueEnd > valueStart && text[valueEnd - 1] == u'\r') --valueEnd;
        const int32_t valueLength = valueEnd - valueStart;
        if (valueLength <= 0 || valueLength > kStrLocMaxTextUnits) {
            cursor = equals + 2;
            continue;
        }
        store(keyStart, equals - keyStart, valueStart, valueLength);
        if (lineFeed >= end) return;
        cursor = lineFeed + 1;
    }
}

} // namespace

void DestroyStringPair(CGStringPair& pair) {
    pair.strValue.Free();
    pair.strKey.Free();
}

void DeleteStringPair(CGStringPair* pair) {
    if (!pair) return;
    DestroyStringPair(*pair);
    delete pair;
}

int32_t CompareStringPairKey(const void* pKey, const void* pItem) {
    return CompareStringKey(pKey, pItem);
}

CStrLocTable::CStrLocTable() : m_arrPairs(CompareStringPairKey) {
    m_arrPairs.SetGrowStep(32);
}

CStrLocTable::~CStrLocTable() {
    Clear();
}

void CStrLocTable::Clear() {
    if (m_pPairBlock) {
        for (uint32_t i = 0; i < m_arrPairs.GetCount(); ++i) {
            if (InPairBlock(m_arrPairs.GetAt(i))) m_arrPairs.Forget(i);
        }
    }
    m_arrPairs.DeleteAll();
    m_pPairBlock.reset();
    m_nPairBlock = 0;
}

bool CStrLocTable::InPairBlock(const CGStringPair* pair) const {
    const std::less<const CGStringPair*> before;
    return m_pPairBlock && !before(pair, m_pPairBlock.get()) &&
           before(pair, m_pPairBlock.get() + m_nPairBlock);
}

int32_t CStrLocTable::FindIndex(const char16_t* key, int32_t keyLength, uint32_t* pInsertAt) const {
    uint32_t low = 0;
    uint32_t high = m_arrPairs.GetCount();
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const int32_t order = CompareUnits(key, keyLength, m_arrPairs.GetAt(mid)->strKey.GetText());
        if (order == 0) return static_cast<int32_t>(mid);
        if (order < 0) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    if (pInsertAt) *pInsertAt = low;
    return -1;
}

bool CStrLocTable::StoreUnits(const char16_t* key, int32_t keyLength, const char16_t* value,
                              int32_t valueLength) {
    uint32_t insertAt = 0;
    const int32_t found = FindIndex(key, keyLength, &insertAt);
    if (found >= 0) {
        CGString& target = m_arrPairs.GetAt(static_cast<uint32_t>(found))->strValue;
        if (valueLength <= 0) {
            target.Empty();
            return true;
        }
        return target.AssignN(value, valueLength);
    }
    auto* pair = new CGStringPair;
    bool ok = keyLength > 0 ? pair->strKey.AssignN(key, keyLength) : pair->strKey.Assign(u"");
    ok = ok && (valueLength > 0 ? pair->strValue.AssignN(value, valueLength) : pair->strValue.Assign(u""));
    if (!ok || !m_arrPairs.InsertAtIndex(insertAt, pair)) {
        delete pair;
        return false;
    }
    return true;
}

bool CStrLocTable::AppendUnits(CGStringPair* pair, const char16_t* key, int32_t keyLength,
                               const char16_t* value, int32_t valueLength) {
    const bool own = pair == nullptr;
    if (own) pair = new CGStringPair;
    // One allocation per text: the units go straight into a buffer of their length.
    const auto copyInto = [](CGString& target, const char16_t* units, int32_t n) {
        const int32_t step = target.GetGrowStep();
        target.SetGrowStep(0);
        const bool sized = target.SetLength(n);
        target.SetGrowStep(step);
        if (!sized) return false;
        std::memcpy(target.GetBuffer(), units, static_cast<size_t>(n) * sizeof(char16_t));
        return true;
    };
    if (!copyInto(pair->strKey, key, keyLength) || !copyInto(pair->strValue, value, valueLength) ||
        !m_arrPairs.Append(pair)) {
        if (own) {
            delete pair;
        } else {
            DestroyStringPair(*pair);
        }
        return false;
    }
    return true;
}

bool CStrLocTable::SetString(const char16_t* key, const char16_t* value) {
    if (!key || !value) return false;
    return StoreUnits(key, WideLength(key), value, WideLength(value));
}

bool CStrLocTable::SetInt(const char16_t* key, int32_t value) {
    if (!key) return false;
    CGString text;
    if (!text.AppendInt(value)) return false;
    return SetString(key, text.GetText());
}

bool CStrLocTable::SetFloat(const char16_t* key, float value) {
    if (!key) return false;
    CGString text;
    if (!text.AppendFloat(value)) return false;
    return SetString(key, text.GetText());
}

const char16_t* CStrLocTable::GetString(const char16_t* key) const {
    if (!key) return nullptr;
    const int32_t found = FindIndex(key, WideLength(key), nullptr);
    return found >= 0 ? PairAt(static_cast<uint32_t>(found))->strValue.GetText() : nullptr;
}

bool CStrLocTable::TryGetInt(const char16_t* key, int32_t* pValue) const {
    const char16_t* text = GetString(key);
    if (!text || !*text) return false;
    int32_t value = 0;
    if (ScanWide(text, u"%i", &value) != 1) return false;
    if (pValue) *pValue = value;
    return true;
}

int32_t CStrLocTable::GetInt(const char16_t* key, int32_t defaultValue) const {
    int32_t value = defaultValue;
    return TryGetInt(key, &value) ? value : defaultValue;
}

float CStrLocTable::GetFloat(const char16_t* key, float defaultValue) const {
    const char16_t* text = GetString(key);
    if (!text || !*text) return defaultValue;
    float value = 0.0f;
    return ScanWide(text, u"%f", &value) == 1 ? value : defaultValue;
}

const char16_t* CStrLocTable::GetKeyAt(uint32_t i) const {
    const CGStringPair* pair = PairAt(i);
    return pair ? pair->strKey.GetText() : nullptr;
}

const char16_t* CStrLocTable::GetValueAt(uint32_t i) const {
    const CGStringPair* pair = PairAt(i);
    return pair ? pair->strValue.GetText() : nullptr;
}

void CStrLocTable::ParseText(const char16_t* text, int32_t length) {
    if (!text || length <= 0) return;
    // The text ends at its first NUL, as a terminated text would. Every pair holds an "=", so
    // their count bounds the pairs.
    uint32_t bound = 0;
    const int32_t end = MeasureText(text, length, bound);
    if (bound == 0) return;
    std::unique_ptr<STextPair[]> pairs(new STextPair[bound]);
    uint32_t count = 0;
    int32_t shared = 0; // the units every key read so far starts with, measured while the key is at hand
    ScanPairs(text, end, [&](int32_t key, int32_t keyLength, int32_t value, int32_t valueLength) {
        if (count >= bound) return;
        if (count == 0) {
            shared = keyLength;
        } else {
            const char16_t* first = text + pairs[0].nKey;
            const int32_t n = keyLength < shared ? keyLength : shared;
            int32_t k = 0;
            while (k < n && first[k] == text[key + k])
                ++k;
            shared = k;
        }
        pairs[count++] = {key, keyLength, value, valueLength};
    });
    // One sort by key, then by place in the text; of equal keys the last one read wins, as it would
    // when storing the pairs one by one.
    const CPairOrder order(text, pairs.get(), shared);
    std::unique_ptr<SSortKey[]> keys(new SSortKey[count > 0 ? count : 1]);
    for (uint32_t i = 0; i < count; ++i)
        keys[i] = order.MakeKey(i);
    QuickSortItems(keys.get(), count, order);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (i + 1 < count && order.CompareKeys(keys[i], keys[i + 1]) == 0) continue;
        keys[kept++] = keys[i];
    }
    if (m_arrPairs.GetCount() > 0) {
        for (uint32_t i = 0; i < kept; ++i) {
            const STextPair& p = pairs[keys[i].nPair];
            StoreUnits(text + p.nKey, p.nKeyLength, text + p.nValue, p.nValueLength);
        }
        return;
    }
    // Into the empty table: every record in one block, appended in key order.
    m_arrPairs.Reserve(kept);
    m_pPairBlock.reset(new CGStringPair[kept]);
    m_nPairBlock = kept;
    for (uint32_t i = 0; i < kept; ++i) {
        const STextPair& p = pairs[keys[i].nPair];
        AppendUnits(&m_pPairBlock[i], text + p.nKey, p.nKeyLength, text + p.nValue, p.nValueLength);
    }
}

bool CStrLocTable::LoadFile(const char16_t* fileName, bool merge) {
    if (!fileName) return false;
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) return false;
    if (!merge) Clear();
    CGByteBuffer& text = GetTableReadBuffer();
    if (!file.ReadAll(text)) return false;
    file.Close();
    // ReadAll leaves four zero bytes after the content; the parse is bounded by the size anyway.
    ParseText(reinterpret_cast<const char16_t*>(text.GetData()), static_cast<int32_t>(text.GetSize() / 2));
    return true;
}

bool CStrLocTable::SaveSettingsFile() {
    CGDiskFile file(0);
    file.SetScrambled(true);
    if (!file.CreateReplacing(u"settings.cfg", GENERIC_WRITE)) return false;
    if (!Write(file)) {
        file.Close(); // the old file stays as it was
        return false;
    }
    return file.CommitReplace();
}

uint32_t CStrLocTable::EstimateTextSize() const {
    uint64_t total = 0;
    for (uint32_t i = 0; i < m_arrPairs.GetCount(); ++i) {
        const CGStringPair* pair = PairAt(i);
        total += static_cast<uint64_t>(pair->strKey.GetLength()) * 2 +
                 static_cast<uint64_t>(pair->strValue.GetLength()) * 2 + 6;
    }
    return total > UINT32_MAX - 64u ? UINT32_MAX - 64u : static_cast<uint32_t>(total);
}

bool CStrLocTable::WriteText(CGByteBuffer& buffer) const {
    // Reserving below the capacity only sets the size: the size goes back to 0 so that a second
    // text never carries bytes of the first.
    if (!buffer.Reserve(EstimateTextSize() + 32) || !buffer.SetSize(0)) return false;
    for (uint32_t i = 0; i < m_arrPairs.GetCount(); ++i) {
        const CGStringPair* pair = PairAt(i);
        const uint32_t keyBytes = static_cast<uint32_t>(pair->strKey.GetLength()) * 2;
        const uint32_t valueBytes = static_cast<uint32_t>(pair->strValue.GetLength()) * 2;
        if (keyBytes > 0 && buffer.Append(pair->strKey.GetText(), keyBytes) != keyBytes) return false;
        if (buffer.Append(u"=", 2) != 2) return false;
        if (valueBytes > 0 && buffer.Append(pair->strValue.GetText(), valueBytes) != valueBytes) return false;
        if (buffer.Append(u"\r\n", 4) != 4) return false;
    }
    return true;
}

bool CStrLocTable::Write(CGFile& file) const {
    if (!file.IsOpen()) return false;
    CGByteBuffer& buffer = GetTableWriteBuffer();
    if (!WriteText(buffer)) return false;
    if (buffer.GetSize() == 0) return true;
    return file.WriteBuffer(buffer) == buffer.GetSize();
}

} // namespace DI20
