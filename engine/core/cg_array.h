// The engine's growable arrays and binary search.
//
// One untyped core (CGArrayCore) holds the grow step, capacity, count and item block; thin typed
// layers choose the element convention, so that the wrong clearing call cannot compile:
//   TRefArray<T>          counted objects: storing adds a reference, removing releases one
//   TValueArray<T>        plain values (32-bit words, pairs, small records), copied bytewise
//   TObjectArray<T>       owned objects, deleted on removal (CGStringArray: owned CGString)
//   TSortedRefArray<T>    counted objects kept in comparator order
//   TSortedObjectArray<T> owned records kept in comparator order
//   CGHintCandidateArray  owned {rule, holder} records, the holder with one reference
// Growth is always capacity += grow step (8 unless set; a step of 0 or less counts as 8), never
// doubling; an owner that knows the final size reserves first. A failed allocation leaves the
// array as it was. Indices are unsigned: a negative index reaches the array as out of range.
#pragma once

#include "engine/core/ref_counter.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace DI20 {

// Comparator of sorted arrays and BinarySearch: (key, item slot) -> negative, 0 or positive as the
// key orders before, equal to or after the item. For arrays of pointers both arguments point at
// pointers: the key's address and the slot's address.
using CompareFunc = int32_t (*)(const void* pKey, const void* pItem);

// Results of BinarySearch.
enum : int32_t {
    BS_FOUND = 1,     // outIndex: an item that compares equal (the one the halving meets)
    BS_NOT_FOUND = 2, // outIndex: the insertion position 0..count
    BS_BAD_ARGS = 3,  // null key or comparator, or null base with count > 0; outIndex -1
};

// Halving search of count items of itemSize bytes at base; key goes to the comparator as given.
int32_t BinarySearch(const void* key, const void* base, uint32_t count, uint32_t itemSize,
                     CompareFunc compare, int32_t& outIndex);

class CGArrayCore {
public:
    CGArrayCore(const CGArrayCore&) = delete;
    CGArrayCore& operator=(const CGArrayCore&) = delete;

    uint32_t GetCount() const { return m_nCount; }
    uint32_t GetCapacity() const { return m_nCapacity; }
    // Counts every change of the items (insert, remove, swap, overwrite, clear), so that an index
    // built over them can tell it is stale.
    uint32_t GetChangeCount() const { return m_nChanges; }
    int32_t GetGrowStep() const { return m_nGrowStep; }
    // Owners may set another step before use (32 for large tables).
    void SetGrowStep(int32_t step) { m_nGrowStep = step; }

    // capacity += grow step: a new block, the items copied, the old block freed. False (and nothing
    // changed) when the allocation fails.
    bool Grow();
    // Makes room for n items in one allocation when the capacity is smaller; true when there is
    // room for n items afterwards. Later growth continues by the grow step.
    bool Reserve(uint32_t n);

protected:
    explicit CGArrayCore(uint32_t itemSize) : m_nItemSize(itemSize) {}
    ~CGArrayCore(); // frees the block; typed layers dispose of their items first

    uint8_t* Slot(uint32_t i) const { return m_pItems + static_cast<size_t>(i) * m_nItemSize; }
    // Pointer item i, null when out of range. Inline: the VM's and the scene's hot loops read
    // their lists through it.
    void* PtrAt(uint32_t i) const {
        if (m_pItems == nullptr || i >= m_nCount) return nullptr;
        void* p;
        std::memcpy(&p, Slot(i), sizeof(p));
        return p;
    }
    void SetPtrAt(uint32_t i, void* p);

    // Grows when count >= capacity; false when there is still no room.
    bool MakeRoom();
    bool AppendItem(const void* item);
    // i <= count; the tail moves up one place.
    bool InsertItem(uint32_t i, const void* item);
    // Closes the gap at i; false when i >= count or no block.
    bool RemoveItem(uint32_t i);
    bool SwapItems(uint32_t i, uint32_t j);
    void FreeBlock(); // capacity and count 0, grow step kept
    void ZeroItems(); // zeroes the block, count 0, block kept

    // Counted-pointer helpers.
    bool AppendRefItem(CRefCounter* p);
    bool InsertRefItem(uint32_t i, CRefCounter* p);
    CRefCounter* RefAt(uint32_t i) const { return static_cast<CRefCounter*>(PtrAt(i)); }
    bool RemoveRefItem(uint32_t i);
    void ReleaseRefItems(bool freeBlock);

    // Sorted-pointer helpers: the comparator gets the address of the key pointer.
    void* FindSorted(const void* key, CompareFunc compare) const;
    // Grows when full, then inserts p at its sorted place unless an equal item is present. Answers
    // the index of the new or the equal item (inserted tells which), -1 for a null pointer, no
    // block or a missing comparator.
    int32_t InsertSorted(void* p, CompareFunc compare, bool& inserted);

    int32_t m_nGrowStep = 8;
    uint32_t m_nCapacity = 0;
    uint32_t m_nCount = 0;
    uint8_t* m_pItems = nullptr;
    uint32_t m_nItemSize;
    uint32_t m_nChanges = 0;
};

// Counted objects (T derives from CRefCounter). The destructor releases every item.
template <class T>
class TRefArray : public CGArrayCore {
public:
    TRefArray() : CGArrayCore(sizeof(void*)) {}
    ~TRefArray() { ReleaseRefItems(true); }

    // Item i without a new reference; null when out of range.
    T* GetAt(uint32_t i) const { return static_cast<T*>(RefAt(i)); }
    // Item i with a new reference for the caller; null when out of range or null.
    T* GetRefAt(uint32_t i) const {
        T* p = GetAt(i);
        if (p) p->AddRef();
        return p;
    }
    // Grows when full; false for a null object or no room; adds a reference.
    bool AppendRef(T* p) { return AppendRefItem(p); }
    // Inserts at i (i <= count) with a new reference; false for i > count, null or no room.
    bool InsertAt(uint32_t i, T* p) { return InsertRefItem(i, p); }
    // Removes item i, then releases it; false when out of range.
    bool RemoveRefAt(uint32_t i) { return RemoveRefItem(i); }
    // Removes item i without releasing it: the caller takes the array's reference over.
    bool EraseAt(uint32_t i) { return RemoveItem(i); }
    bool Swap(uint32_t i, uint32_t j) { return SwapItems(i, j); }
    // Releases every item; count 0, block and capacity kept.
    void ReleaseItems() { ReleaseRefItems(false); }
    // Releases every item and frees the block; capacity and count 0.
    void ReleaseAll() { ReleaseRefItems(true); }
    // Appends every non-null item of other, in order, with a new reference; other is unchanged.
    // When the capacity is below other's count it first becomes that count plus one grow step.
    // False when an item found no room.
    bool Append(const TRefArray& other) {
        if (&other == this) return false;
        if (m_nCapacity < other.m_nCount) {
            const uint32_t keep = m_nCapacity;
            m_nCapacity = other.m_nCount;
            if (!Grow()) m_nCapacity = keep;
        }
        bool ok = true;
        for (uint32_t i = 0; i < other.m_nCount; ++i) {
            if (T* p = other.GetAt(i)) ok = AppendRef(p) && ok;
        }
        return ok;
    }
    // Appends a clone (T::Clone, the array holding its only reference) of every non-null item of
    // other, in order; an item whose clone fails is skipped. other may be this array: the items
    // there at the start are cloned once.
    void AppendClones(const TRefArray& other) {
        const uint32_t n = other.GetCount();
        for (uint32_t i = 0; i < n; ++i) {
            T* item = other.GetAt(i);
            const auto clone = TRefPtr<T>::Adopt(item ? item->Clone() : nullptr);
            if (clone) AppendRef(clone);
        }
    }
};

using CGRefArray = TRefArray<CRefCounter>;

// Plain values of a trivially copyable type: 32-bit words, 8-byte pairs, small records.
template <class T>
class TValueArray : public CGArrayCore {
    static_assert(std::is_trivially_copyable_v<T>, "value arrays copy their items bytewise");

public:
    TValueArray() : CGArrayCore(sizeof(T)) {}
    ~TValueArray() = default;

    // Item i, or a zero value when out of range.
    T GetAt(uint32_t i) const { return i < m_nCount ? *reinterpret_cast<const T*>(Slot(i)) : T{}; }
    // Address of item i; null when out of range.
    T* GetItemPtr(uint32_t i) { return i < m_nCount ? reinterpret_cast<T*>(Slot(i)) : nullptr; }
    const T* GetItemPtr(uint32_t i) const {
        return i < m_nCount ? reinterpret_cast<const T*>(Slot(i)) : nullptr;
    }
    // The first item, for BinarySearch and QuickSort over the values; null without a block.
    T* GetData() { return reinterpret_cast<T*>(m_pItems); }
    const T* GetData() const { return reinterpret_cast<const T*>(m_pItems); }

    // Appends (growing by the step when full); false when there is no room.
    bool Add(const T& v) { return AppendItem(&v); }
    bool InsertAt(uint32_t i, const T& v) { return InsertItem(i, &v); }
    bool EraseAt(uint32_t i) { return RemoveItem(i); }
    bool Swap(uint32_t i, uint32_t j) { return SwapItems(i, j); }
    // Frees the block; capacity and count 0, grow step kept.
    void FreeBuffer() { FreeBlock(); }
    // Zeroes every item and sets the count to 0, keeping the block.
    void ResetValues() { ZeroItems(); }
    // Arrays of 8-byte pairs: capacity += grow step with every new pair zeroed and the old pairs
    // kept. False, and the array exactly as it was, when the block's byte size would pass 32 bits
    // or the allocation fails.
    bool GrowPairsZeroed() {
        static_assert(sizeof(T) == 8, "pairs of two 32-bit words");
        const uint32_t step = m_nGrowStep > 0 ? static_cast<uint32_t>(m_nGrowStep) : 8u;
        if (m_nCapacity > UINT32_MAX / 8u - step) return false;
        return Grow();
    }
};

// Owned objects: the array deletes them (through their virtual destructor where they have one).
template <class T>
class TObjectArray : public CGArrayCore {
public:
    TObjectArray() : CGArrayCore(sizeof(void*)) {}
    ~TObjectArray() { DeleteAll(); }

    T* GetAt(uint32_t i) const { return static_cast<T*>(PtrAt(i)); }
    // Appends p, which the array then owns; false for null or no room (the caller still owns p).
    bool AddPointer(T* p) { return p ? AppendItem(&p) : false; }
    bool InsertAt(uint32_t i, T* p) { return p ? InsertItem(i, &p) : false; }
    // Takes p over at its sorted place unless an equal item is there (inserted false: the caller
    // keeps p). The index of the new or the equal item; -1 for null p or no room.
    int32_t AddSorted(T* p, CompareFunc compare, bool& inserted) {
        return InsertSorted(p, compare, inserted);
    }
    // Removes item i without deleting it: the caller takes it over.
    bool EraseAt(uint32_t i) { return RemoveItem(i); }
    bool Swap(uint32_t i, uint32_t j) { return SwapItems(i, j); }
    // Deletes item i and closes the gap; false when out of range.
    bool DeleteAt(uint32_t i) {
        T* p = GetAt(i);
        if (!RemoveItem(i)) return false;
        delete p;
        return true;
    }
    // Deletes every item; count 0, block kept.
    void Clear() { DeleteItems(false); }
    // Deletes every item and frees the block; capacity and count 0.
    void DeleteAll() { DeleteItems(true); }

private:
    void DeleteItems(bool freeBlock) {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            T* p = GetAt(i);
            SetPtrAt(i, nullptr);
            delete p;
        }
        if (freeBlock) {
            FreeBlock();
        } else {
            ZeroItems();
        }
    }
};

// Counted objects kept in comparator order. Find and Insert hand the comparator the address of the
// key pointer (Find) or of the new item pointer (Insert) and the address of an item slot; slots
// hold T pointers.
template <class T>
class TSortedRefArray : public CGArrayCore {
public:
    explicit TSortedRefArray(CompareFunc compare = nullptr)
        : CGArrayCore(sizeof(void*)), m_pCompare(compare) {}
    ~TSortedRefArray() { ReleaseAll(); }

    CompareFunc GetCompare() const { return m_pCompare; }
    void SetCompare(CompareFunc compare) { m_pCompare = compare; }

    T* GetAt(uint32_t i) const { return static_cast<T*>(PtrAt(i)); }
    T* GetRefAt(uint32_t i) const {
        T* p = GetAt(i);
        if (p) p->AddRef();
        return p;
    }
    // The item equal to the key (no reference added); null when absent or empty.
    T* Find(const void* key) const { return static_cast<T*>(FindSorted(key, m_pCompare)); }
    // Inserts p at its place with a new reference. An equal item already present: nothing is
    // inserted, no reference is added, and the answer is still true. False for null or no room.
    bool Insert(T* p) {
        bool inserted = false;
        if (InsertSorted(p, m_pCompare, inserted) < 0) return false;
        if (inserted) p->AddRef();
        return true;
    }
    // The same without adding a reference (the array takes the caller's). Answers the index of the
    // new item, or of the equal item already present (p was then not stored), or -1.
    int32_t InsertPointer(T* p) {
        bool inserted = false;
        return InsertSorted(p, m_pCompare, inserted);
    }
    // Removes item i, then releases it; false when out of range.
    bool RemoveRefAt(uint32_t i) {
        T* p = GetAt(i);
        if (!RemoveItem(i)) return false;
        if (p) p->Release();
        return true;
    }
    bool EraseAt(uint32_t i) { return RemoveItem(i); }
    void ReleaseItems() { ReleaseEvery(false); }
    void ReleaseAll() { ReleaseEvery(true); }

private:
    void ReleaseEvery(bool freeBlock) {
        for (uint32_t i = 0; i < m_nCount; ++i) {
            T* p = GetAt(i);
            SetPtrAt(i, nullptr);
            if (p) p->Release();
        }
        if (freeBlock) {
            FreeBlock();
        } else {
            ZeroItems();
        }
    }

    CompareFunc m_pCompare;
};

// Owned records kept in comparator order (key/value pairs, colour-line keys). Deleting works as in
// TObjectArray; the unsorted insertions are hidden.
template <class T>
class TSortedObjectArray : public TObjectArray<T> {
public:
    explicit TSortedObjectArray(CompareFunc compare = nullptr) : m_pCompare(compare) {}

    CompareFunc GetCompare() const { return m_pCompare; }
    void SetCompare(CompareFunc compare) { m_pCompare = compare; }

    T* Find(const void* key) const { return static_cast<T*>(this->FindSorted(key, m_pCompare)); }
    // Inserts p at its place; the array then owns it. When an equal item is present nothing is
    // inserted and its index is answered: the caller still owns p. -1 for null or no room.
    int32_t InsertPointer(T* p) {
        bool inserted = false;
        return this->InsertSorted(p, m_pCompare, inserted);
    }

private:
    using TObjectArray<T>::AddPointer;
    using TObjectArray<T>::InsertAt;
    using TObjectArray<T>::Swap;

    CompareFunc m_pCompare;
};

// A hint candidate: a rule (plain pointer, not owned) and the holder that keeps it alive (one
// reference held by the record).
struct CGHintCandidate {
    void* pRule = nullptr;
    TRefPtr<CRefCounter> pHolder;
};

class CGHintCandidateArray : public CGArrayCore {
public:
    CGHintCandidateArray() : CGArrayCore(sizeof(void*)) {}
    ~CGHintCandidateArray() { DeleteAll(); }

    const CGHintCandidate* GetAt(uint32_t i) const { return static_cast<const CGHintCandidate*>(PtrAt(i)); }
    // Appends a new record holding rule and a reference to holder; false when no room.
    bool Add(void* rule, CRefCounter* holder);
    // Removes record i, destroying it first when asked (releasing the holder); false out of range.
    bool RemoveAt(uint32_t i, bool destroy);
    // Destroys every record; count 0, block kept.
    void Clear();
    // Destroys every record and frees the block.
    void DeleteAll();
};

} // namespace DI20
