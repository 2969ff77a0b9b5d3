// The control factory: a registry of GUI class ids (0-33) filled by explicit registration calls
// of the libraries that define the classes. An id nobody registered creates nothing.
#pragma once

#include <cstdint>

namespace DI20 {

class CGUIControl3;

// The number of GUI class ids.
inline constexpr int32_t kGUIClassCount = 34;

// Makes a new control with one reference, or null.
using GUIControlCreateFunc = CGUIControl3* (*)();

// The class name of a GUI class id; null outside 0-33.
const char16_t* GetGUIClassName(int32_t classId);

// Registers (or with null unregisters) the creator of a class id; false for an id outside 1-33.
bool RegisterGUIControlClass(int32_t classId, GUIControlCreateFunc create);
// A new control of the class with one reference; null for 0, an id out of range or unregistered.
CGUIControl3* CreateGUIControl(int32_t classId);
// Registers the classes of this library.
void RegisterGUIControlClasses();

} // namespace DI20
