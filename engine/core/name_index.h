// DI20::TNameIndex: an index from a name to the items of a counted array carrying it, in array
// order, so that "the first item named n that also ..." costs a hash look-up instead of a scan.
// Built lazily at the first look-up and built again after the array changed (its change count)
// or any name or ID changed anywhere (the name generation, bumped by every place that renames an
// item: SetID, loads, string property rows).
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

template <class T>
class TNameIndex {
public:
    // The indexes of the items of `items` whose name (keyOf(item), null or "" for none) equals
    // name, in array order; null when there are none or name is null or "".
    template <class TKeyOf>
    const std::vector<uint32_t>* Find(const TRefArray<T>& items, const char16_t* name, TKeyOf keyOf) {
        if (!name || !name[0]) return nullptr;
        if (!m_blBuilt || m_nChanges != items.GetChangeCount() || m_nGeneration != GetNameGeneration()) {
            m_mapItems.clear();
            for (uint32_t i = 0; i < items.GetCount(); ++i) {
                const char16_t* key = keyOf(items.GetAt(i));
                if (key && key[0]) m_mapItems[key].push_back(i);
            }
            m_nChanges = items.GetChangeCount();
            m_nGeneration = GetNameGeneration();
            m_blBuilt = true;
        }
        const auto found = m_mapItems.find(std::u16string_view(name));
        return found == m_mapItems.end() ? nullptr : &found->second;
    }

private:
    struct SHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view s) const { return std::hash<std::u16string_view>()(s); }
    };
    struct SEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const { return a == b; }
    };

    std::unordered_map<std::u16string, std::vector<uint32_t>, SHash, SEqual> m_mapItems;
    uint32_t m_nChanges = 0;
    uint32_t m_nGeneration = 0;
    bool m_blBuilt = false;
};

} // namespace DI20
