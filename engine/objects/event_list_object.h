// DI20::CGEventListObject: a level object whose properties include event lists (TEventListArrays
// on the level-object base; the objects that hold children use it on the container).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/events/event_array.h"
#include "engine/events/event_list_arrays.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGEventListObject : public TEventListArrays<CGLevelObject> {};

} // namespace DI20
