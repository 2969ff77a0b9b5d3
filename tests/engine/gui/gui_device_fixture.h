// The GUI suites' device fixtures: the renderer test with the GUI control classes registered (and
// the effect classes, for the controls that play effects) and the renderer made before each test.
#pragma once

#include "engine/effects/effect.h"
#include "engine/gui/gui_factory.h"
#include "tests/engine/render/test_render_host.h"

namespace guitest {

using CGuiDeviceTest = rendertest::TRegisteredDeviceTest<DI20::RegisterGUIControlClasses>;

inline void RegisterGuiAndEffectClasses() {
    DI20::RegisterGUIControlClasses();
    DI20::RegisterEffectClasses();
}
using CGuiEffectsDeviceTest = rendertest::TRegisteredDeviceTest<RegisterGuiAndEffectClasses>;

} // namespace guitest
