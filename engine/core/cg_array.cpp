/*
 * Implements the halving search and the untyped array core that the typed arrays wrap. Insertions
 * that find the block full grow it by the step through MakeRoom, then InsertItem shifts the tail
 * up; removals close the gap and zero the freed last slot. Each change of the items bumps the
 * change count. Pointer items are copied bytewise into and out of slots. The counted-pointer,
 * sorted and hint-candidate helpers add reference or ownership rules on top, and a process-wide
 * atomic counter records name changes.
 */
#include "engine/core/cg_array.h"
#include "engine/core/exchange_bytes.h"
#include "engine/core/name_index.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace DI20 {

// Keeps a window of n items starting at index. Each step compares the key with the middle item and
// keeps the lower half on a negative result, or skips past the middle on a positive one. Example:
// items 10,20,30,40,50 and key 35 compare with 30, then 50, then 40, giving BS_NOT_FOUND with
// outIndex 3.
int32_t BinarySearch(const void* key, const void* base, uint32_t count, uint32_t itemSize,
                     CompareFunc compare, int32_t& outIndex) {
    if (!key || !compare || (!base && count > 0)) {
        outIndex = -1;
        return BS_BAD_ARGS;
    }
    uint32_t index = 0;
    uint32_t n = count;
    const auto* p = static_cast<const uint8_t*>(base);
    while (n >= 2) {
        const uint32_t half = n / 2;
        const int32_t c = compare(key, p + static_cast<size_t>(half) * itemSize);
        if (c == 0) {
            outIndex = static_cast<int32_t>(index + half);
            return BS_FOUND;
        }
        if (c < 0) {
            n = half;
        } else if (n == half + 1) {
            outIndex = static_cast<int32_t>(index + n);
            return BS_NOT_FOUND;
        } else {
            p += static_cast<size_t>(half + 1) * itemSize;
            index += half + 1;
            n -= half + 1;
        }
    }
    // One item left decides whether the key goes before it or after it.
    if (n == 1) {
        const int32_t c = compare(key, p);
        if (c == 0) {
            outIndex = static_cast<int32_t>(index);
            return BS_FOUND;
        }
        outIndex = static_cast<int32_t>(c > 0 ? index + 1 : index);
        return BS_NOT_FOUND;
    }
    // Reached only for count 0, since the halving never empties a window; outIndex is then 0.
    outIndex = static_cast<int32_t>(index);
    return BS_NOT_FOUND;
}

// ---- CGArrayCore ----

namespace {

constexpr uint32_t kDefaultGrowStep = 8;

} // namespace

CGArrayCore::~CGArrayCore() {
    delete[] m_pItems;
}

bool CGArrayCore::Grow() {
    // A step of 0 or less counts as 8; the UINT32_MAX test refuses a capacity that would wrap.
    const uint32_t step = m_nGrowStep > 0 ? static_cast<uint32_t>(m_nGrowStep) : kDefaultGrowStep;
    if (m_nCapacity > UINT32_MAX - step) return false;
    return Reserve(m_nCapacity + step);
}

bool CGArrayCore::Reserve(uint32_t n) {
    // The early exit needs an existing block unless n is 0, so a capacity set without a block
    // still gets one.
    if (m_nCapacity >= n && (m_pItems || n == 0)) return true;
    // The new block is zeroed, so slots past the count read as null pointers or zero values; only
    // count items are copied over.
    auto* block = new uint8_t[static_cast<size_t>(n) * m_nItemSize]();
    if (m_pItems && m_nCount > 0) std::memcpy(block, m_pItems, static_cast<size_t>(m_nCount) * m_nItemSize);
    delete[] m_pItems;
    m_pItems = block;
    m_nCapacity = n;
    return true;
}

void CGArrayCore::SetPtrAt(uint32_t i, void* p) {
    ++m_nChanges;
    std::memcpy(Slot(i), &p, sizeof(p));
}

bool CGArrayCore::MakeRoom() {
    // Grow's answer is not used directly: the test after it decides whether there is room.
    if (m_nCount >= m_nCapacity || !m_pItems) Grow();
    return m_pItems && m_nCount < m_nCapacity;
}

bool CGArrayCore::AppendItem(const void* item) {
    return InsertItem(m_nCount, item);
}

bool CGArrayCore::InsertItem(uint32_t i, const void* item) {
    if (i > m_nCount) return false;
    std::vector<uint8_t> copy;
    if (m_nCount >= m_nCapacity || !m_pItems) {
        // The item may live in the block that the growth replaces.
        const auto* bytes = static_cast<const uint8_t*>(item);
        copy.assign(bytes, bytes + m_nItemSize);
        item = copy.data();
        if (!MakeRoom()) return false;
    }
    // The tail moves up one slot first (memmove, since source and destination overlap), then the
    // item fills the gap; i = count moves nothing.
    std::memmove(Slot(i + 1), Slot(i), static_cast<size_t>(m_nCount - i) * m_nItemSize);
    std::memcpy(Slot(i), item, m_nItemSize);
    ++m_nCount;
    ++m_nChanges;
    return true;
}

bool CGArrayCore::RemoveItem(uint32_t i) {
    if (!m_pItems || i >= m_nCount) return false;
    // Pulls the tail down over slot i; the vacated last slot is then zeroed so that no old pointer
    // or value stays past the count.
    std::memmove(Slot(i), Slot(i + 1), static_cast<size_t>(m_nCount - i - 1) * m_nItemSize);
    --m_nCount;
    ++m_nChanges;
    std::memset(Slot(m_nCount), 0, m_nItemSize);
    return true;
}

bool CGArrayCore::SwapItems(uint32_t i, uint32_t j) {
    if (!m_pItems || i >= m_nCount || j >= m_nCount) return false;
    // Swapping an item with itself succeeds without counting a change.
    if (i == j) return true;
    ++m_nChanges;
    ExchangeBytes(Slot(i), Slot(j), m_nItemSize);
    return true;
}

void CGArrayCore::FreeBlock() {
    delete[] m_pItems;
    m_pItems = nullptr;
    m_nCapacity = 0;
    m_nCount = 0;
    ++m_nChanges;
}

void CGArrayCore::ZeroItems() {
    if (m_pItems) std::memset(m_pItems, 0, static_cast<size_t>(m_nCapacity) * m_nItemSize);
    m_nCount = 0;
    ++m_nChanges;
}

bool CGArrayCore::AppendRefItem(CRefCounter* p) {
    // Room is made before the null test, so a null pointer can still grow the block. The reference
    // is added only after the pointer is stored.
    if (!MakeRoom() || !p) return false;
    SetPtrAt(m_nCount, p);
    ++m_nCount;
    ++m_nChanges;
    p->AddRef();
    return true;
}

bool CGArrayCore::InsertRefItem(uint32_t i, CRefCounter* p) {
    if (i > m_nCount) return false;
    if (!MakeRoom() || !p) return false;
    void* item = p;
    // MakeRoom has already made room, so InsertItem takes no copy here and stores the pointer held
    // in item at slot i.
    InsertItem(i, &item);
    p->AddRef();
    return true;
}

bool CGArrayCore::RemoveRefItem(uint32_t i) {
    // The pointer is read first, because RemoveItem moves the slots and zeroes the last one.
    CRefCounter* p = RefAt(i);
    if (!RemoveItem(i)) return false;
    // Released after the array is consistent again: the object's destructor may look at it.
    if (p) p->Release();
    return true;
}

void CGArrayCore::ReleaseRefItems(bool freeBlock) {
    for (uint32_t i = 0; i < m_nCount; ++i) {
        CRefCounter* p = RefAt(i);
        // Each slot is cleared before its object is released, so a destructor that looks back at
        // the array finds null, not a released pointer.
        SetPtrAt(i, nullptr);
        if (p) p->Release();
    }
    if (freeBlock) {
        FreeBlock();
    } else {
        ZeroItems();
    }
}

void* CGArrayCore::FindSorted(const void* key, CompareFunc compare) const {
    if (!m_pItems || m_nCount == 0) return nullptr;
    int32_t index = -1;
    // Passes the address of the key pointer, as the comparator expects for pointer slots; the
    // answer is the stored pointer, not its slot.
    if (BinarySearch(&key, m_pItems, m_nCount, m_nItemSize, compare, index) != BS_FOUND) return nullptr;
    return PtrAt(static_cast<uint32_t>(index));
}

int32_t CGArrayCore::InsertSorted(void* p, CompareFunc compare, bool& inserted) {
    inserted = false;
    if (!MakeRoom() || !p || !compare) return -1;
    int32_t index = -1;
    // On BS_NOT_FOUND, index is the insertion place; on BS_FOUND the equal item's index is
    // answered with inserted still false.
    const int32_t found = BinarySearch(&p, m_pItems, m_nCount, m_nItemSize, compare, index);
    if (found == BS_FOUND) return index;
    if (found != BS_NOT_FOUND) return -1;
    if (!InsertItem(static_cast<uint32_t>(index), &p)) return -1;
    inserted = true;
    return index;
}

// ---- CGHintCandidateArray ----

bool CGHintCandidateArray::Add(void* rule, CRefCounter* holder) {
    // Room is made before the record exists, so a failed growth allocates nothing and leaves
    // holder untouched.
    if (!MakeRoom()) return false;
    auto* record = new CGHintCandidate;
    record->pRule = rule;
    record->pHolder.Reset(holder);
    // The slot stores the record's address; room was made above, so AppendItem needs no growth.
    AppendItem(&record);
    return true;
}

namespace {

void DestroyCandidate(CGHintCandidate* record) {
    delete record; // releases the holder
}

} // namespace

bool CGHintCandidateArray::RemoveAt(uint32_t i, bool destroy) {
    // Read before removal so that the record can still be destroyed once the gap is closed; with
    // destroy false the caller takes the record over.
    auto* record = static_cast<CGHintCandidate*>(PtrAt(i));
    if (!RemoveItem(i)) return false;
    if (destroy) DestroyCandidate(record);
    return true;
}

void CGHintCandidateArray::Clear() {
    for (uint32_t i = 0; i < m_nCount; ++i) {
        auto* record = static_cast<CGHintCandidate*>(PtrAt(i));
        // The slot is cleared before its record is destroyed, as in ReleaseRefItems.
        SetPtrAt(i, nullptr);
        DestroyCandidate(record);
    }
    ZeroItems();
}

void CGHintCandidateArray::DeleteAll() {
    // Clear destroys the records and keeps the block; FreeBlock then releases it.
    Clear();
    FreeBlock();
}

namespace {
// Bumped once for each name change; readers compare two readings to tell whether any change came
// in between. Unsigned, so it wraps to 0 after 2^32 changes.
std::atomic<uint32_t> g_nNameGeneration{0};
} // namespace

uint32_t GetNameGeneration() {
    return g_nNameGeneration.load(std::memory_order_relaxed);
}

void NoteNameChange() {
    g_nNameGeneration.fetch_add(1, std::memory_order_relaxed);
}

} // namespace DI20
