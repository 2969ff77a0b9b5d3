// The fragment programs of the fixed-function stage. The general one reads the stage's operations
// and arguments from uniforms and branches on them per pixel; a specialised one is written for one
// combination of them and holds no branch on the stage. Both take their formulas from one table,
// so a combination gives the same pixels through either.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/d3d9_types.h"

namespace plat {

// The stage-0 combination a specialised program is written for, packed in 16 bits: the colour and
// alpha operations and what each argument reads (texture, texture factor, constant or diffuse).
// States that give the same pixels give the same key. 0 when only the general program knows the
// combination (an operation outside the stage's list).
uint32_t FixedStageKey(const DWORD* stageStates);

// The fragment body of the general program: uniforms zvColorStage / zvAlphaStage carry
// {operation, argument 1, argument 2}.
const std::string& GeneralFixedFragment();

// The fragment body of the program for a nonzero key.
std::string SpecialisedFixedFragment(uint32_t key);

} // namespace plat
