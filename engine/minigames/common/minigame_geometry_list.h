// A game's list of render geometries (tile types, pieces) held with references, with the editor's
// array operations: get, set (an object of class 768 replaces the element or, at or past the end,
// is appended), add (a new empty geometry; its index), remove, clear and swap.
#pragma once

#include "engine/core/edit_params.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <cstdint>
#include <vector>

namespace DI20 {

class CGGameGeometryList {
public:
    CGGameGeometryList() = default;
    CGGameGeometryList(const CGGameGeometryList&) = delete;
    CGGameGeometryList& operator=(const CGGameGeometryList&) = delete;
    ~CGGameGeometryList() { Clear(); }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // The geometry at i (borrowed), or null.
    CGExpSimpleGeometryR* Peek(int32_t i) const {
        return i >= 0 && i < Count() ? m_items[static_cast<size_t>(i)] : nullptr;
    }
    // Takes over one reference (null is dropped).
    void Adopt(CGExpSimpleGeometryR* geometry);
    bool Get(int32_t i, CEditParamValue& value) const;
    // Always true: a value that holds no geometry changes nothing.
    bool Set(int32_t i, const CEditParamValue& value);
    int32_t AddEmpty();
    bool Remove(int32_t i);
    bool Swap(int32_t i, int32_t j);
    void Clear();
    // The slots, for the device events and the state streams.
    void AppendSlots(GameGeometrySlots& slots);

private:
    std::vector<TRefPtr<CGExpSimpleGeometryR>> m_items;
};

} // namespace DI20
