// Registration of the classes that take part in flights and showing: the counter (32), the replace
// object (36) and the appear effect object (39). Safe to call more than once.
#pragma once

namespace DI20 {

void RegisterFlightObjectClasses();

} // namespace DI20
