// DI20::TMiniGameElement: the editor identity of an element in a game's lists (a tile, a piece, a
// ball kind, a state). The element's class id is its kind id (Self::kKindID), the object its
// property setters receive is the element itself, and its rows are its own table
// (Self::s_paramTable). Base is CEditParams or an array host over it.
#pragma once

#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

template <class Self, class Base = CEditParams>
class TMiniGameElement : public Base {
public:
    int32_t GetClassID() override { return Self::kKindID; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &Self::s_paramTable; }
};

} // namespace DI20
