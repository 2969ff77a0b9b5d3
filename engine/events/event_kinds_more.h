// The factory's second half: the event kinds that CGEvent::CreateEvent does not create itself.
#pragma once

#include <cstdint>

namespace DI20 {

class CGEvent;

// A new event of one of the kinds 5-11 and 13-24 (except those the first half creates), or null.
CGEvent* CreateMoreEventKind(int32_t typeId);

} // namespace DI20
