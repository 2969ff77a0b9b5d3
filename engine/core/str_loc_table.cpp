#include "engine/core/str_loc_table.h"

#include "engine/core/byte_buffer.h"
#include "engine/core/cg_file.h"
#include "engine/core/disk_file.h"
#include "engine/core/wide_scan.h"

#include "platform/win/win_constants.h"

#include "engine/core/quick_sort.h"

#include <cstring>
#include <memory>
#include <new>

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

// Ordinal comparison of two unit runs without NULs: negative, 0 or positive.
int32_t CompareSpans(const char16_t* a, int32_t aLength, const char16_t* b, int32_t bLength) {
    const int32_t n = aLength < bLength ? aLength : bLength;
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// A pair found in a text: unit offsets and lengths, and its place among the pairs.
struct STextPair {
    int32_t nKey;
    int32_t nKeyLength;
    int32_t nValue;
    int32_t nValueLength;
    uint32_t nOrder;
};

// Calls store(key, keyLength, value, valueLength) for every pair of the text, in text order.
template <class TStore>
void ScanPairs(const char16_t* text, int32_t length, TStore&& store) {
    if (!text || length <= 0) return;
    // The text ends at its first NUL, as a terminated text would.
    int32_t end = 0;
    while (end < length && text[end] != 0)
        ++end;
    int32_t cursor = 0;
    if (end > 0 && text[0] == 0xFEFF) cursor = 1; // an editor's byte-order mark
    // The cursor only moves forward, so the next "=" and the next LF found are remembered and
    // searched again only once the cursor passes them: the whole parse stays linear.
    int32_t nextEquals = -1;
    int32_t nextLineFeed = -1;
    while (cursor < end) {
        if (nextEquals < cursor) {
            nextEquals = cursor;
            while (nextEquals < end && text[nextEquals] != u'=')
                ++nextEquals;
        }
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
        if (nextLineFeed < valueStart) {
            nextLineFeed = valueStart;
            while (nextLineFeed < end && text[nextLineFeed] != u'\n')
                ++nextLineFeed;
        }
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
    m_arrPairs.DeleteAll();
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
    auto* pair = new (std::nothrow) CGStringPair;
    if (!pair) return false;
    bool ok = keyLength > 0 ? pair->strKey.AssignN(key, keyLength) : pair->strKey.Assign(u"");
    ok = ok && (valueLength > 0 ? pair->strValue.AssignN(value, valueLength) : pair->strValue.Assign(u""));
    if (!ok || !m_arrPairs.InsertAtIndex(insertAt, pair)) {
        delete pair;
        return false;
    }
    return true;
}

bool CStrLocTable::AppendUnits(const char16_t* key, int32_t keyLength, const char16_t* value,
                               int32_t valueLength) {
    auto* pair = new (std::nothrow) CGStringPair;
    if (!pair) return false;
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
        delete pair;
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
    // Every pair holds an "=", so their count bounds the pairs.
    uint32_t bound = 0;
    for (int32_t i = 0; i < length && text[i] != 0; ++i)
        bound += text[i] == u'=' ? 1u : 0u;
    if (bound == 0) return;
    std::unique_ptr<STextPair[]> pairs(new (std::nothrow) STextPair[bound]);
    if (!pairs) {
        // No room for the spans: store pair by pair.
        ScanPairs(text, length, [&](int32_t key, int32_t keyLength, int32_t value, int32_t valueLength) {
            StoreUnits(text + key, keyLength, text + value, valueLength);
        });
        return;
    }
    uint32_t count = 0;
    ScanPairs(text, length, [&](int32_t key, int32_t keyLength, int32_t value, int32_t valueLength) {
        if (count < bound) {
            pairs[count] = {key, keyLength, value, valueLength, count};
            ++count;
        }
    });
    // One sort by key, then by place in the text; of equal keys the last one read wins, as it would
    // when storing the pairs one by one.
    QuickSortItems(pairs.get(), count, [text](const STextPair& a, const STextPair& b) {
        const int32_t order = CompareSpans(text + a.nKey, a.nKeyLength, text + b.nKey, b.nKeyLength);
        if (order != 0) return order;
        return a.nOrder < b.nOrder ? -1 : (a.nOrder > b.nOrder ? 1 : 0);
    });
    const bool append = m_arrPairs.GetCount() == 0;
    if (append) m_arrPairs.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const STextPair& p = pairs[i];
        if (i + 1 < count &&
            CompareSpans(text + p.nKey, p.nKeyLength, text + pairs[i + 1].nKey, pairs[i + 1].nKeyLength) == 0)
            continue;
        if (append) {
            AppendUnits(text + p.nKey, p.nKeyLength, text + p.nValue, p.nValueLength);
        } else {
            StoreUnits(text + p.nKey, p.nKeyLength, text + p.nValue, p.nValueLength);
        }
    }
}

bool CStrLocTable::LoadFile(const char16_t* fileName, bool merge) {
    if (!fileName) return false;
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) return false;
    if (!merge) Clear();
    CGByteBuffer text;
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
