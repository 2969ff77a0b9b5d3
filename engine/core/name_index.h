// DI20::TNameIndex: an index from a name to the items of a counted array carrying it (borrowed from
// the array), in array order, so that "the first item named n that also ..." costs a hash look-up instead of
// a scan. Built lazily at the first look-up and built again after the array changed (its change count) or any
// name or ID changed anywhere (the name generation, bumped by every place that renames an item: SetID, loads,
// string property rows).
#pragma once

#include "engine/core/cg_array.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace DI20 {

// The process-wide name generation.
uint32_t GetNameGeneration();
void NoteNameChange();

// A name with its hash worked out once, for many look-ups of the same name (a letter looked up in
// every frame up to the root, objects and variables alike). Empty for null or "".
class CGHashedName {
public:
    explicit CGHashedName(const char16_t* name)
        : m_strText(name ? std::u16string_view(name) : std::u16string_view()),
          m_nHash(std::hash<std::u16string_view>()(m_strText)) {}

    bool IsEmpty() const { return m_strText.empty(); }
    std::u16string_view GetText() const { return m_strText; }
    size_t GetHash() const { return m_nHash; }

private:
    std::u16string_view m_strText;
    size_t m_nHash = 0;
};

template <class T>
class TNameIndex {
public:
    // Half-full buckets: a look-up seldom walks past its own item.
    TNameIndex() { m_mapItems.max_load_factor(0.5f); }

    // The items of `items` whose name (keyOf(item), null or "" for none) equals name, in array
    // order; null when there are none or name is null or "".
    template <class TKeyOf>
    const std::vector<T*>* Find(const TRefArray<T>& items, const char16_t* name, TKeyOf keyOf) {
        if (!name || !name[0]) return nullptr;
        Update(items, keyOf);
        return FindUpdated(CGHashedName(name));
    }

    // Builds the index again when items or any name changed since the last build.
    template <class TKeyOf>
    void Update(const TRefArray<T>& items, TKeyOf keyOf) {
        if (m_blBuilt && m_nChanges == items.GetChangeCount() && m_nGeneration == GetNameGeneration()) return;
        m_mapItems.clear();
        for (uint32_t i = 0; i < items.GetCount(); ++i) {
            const char16_t* key = keyOf(items.GetAt(i));
            if (key && key[0]) m_mapItems[key].push_back(items.GetAt(i));
        }
        m_nChanges = items.GetChangeCount();
        m_nGeneration = GetNameGeneration();
        m_blBuilt = true;
    }

    // Find as the last Update left the index, without looking at the change counters: only for a
    // run of look-ups during which nothing changes the items or their names (the array holds the
    // items answered).
    const std::vector<T*>* FindUpdated(const CGHashedName& name) const {
        if (name.IsEmpty() || m_mapItems.empty()) return nullptr;
        const auto found = m_mapItems.find(name);
        return found == m_mapItems.end() ? nullptr : &found->second;
    }

private:
    struct SHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
        size_t operator()(const CGHashedName& name) const { return name.GetHash(); }
    };
    struct SEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
        bool operator()(const CGHashedName& a, std::u16string_view b) const { return a.GetText() == b; }
        bool operator()(std::u16string_view a, const CGHashedName& b) const { return a == b.GetText(); }
    };

    std::unordered_map<std::u16string, std::vector<T*>, SHash, SEqual> m_mapItems;
    uint32_t m_nChanges = 0;
    uint32_t m_nGeneration = 0;
    bool m_blBuilt = false;
};

} // namespace DI20
