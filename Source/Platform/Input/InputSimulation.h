// What tests use to play the user at the keyboard and the mouse, and another
// application that takes a device away. Each call pushes the SDL event a driver
// would send, so that the input reaches the devices through the window layer's
// event pump like any other. Free of SDL, so that tests above the platform
// layer can include it.
#pragma once

#include "Platform/PlatformTypes.h"

namespace zelplat {

// The key of that DirectInput code goes down or up in the focus window.
// Nothing for a code no key has.
void SimulateKey(BYTE keyCode, bool down);
// Relative movement of the mouse in the focus window.
void SimulateMouseMove(int dx, int dy);
// Button 0 to 3: left, right, middle, the fourth (SDL's first extra button).
void SimulateMouseButton(int button, bool down);
// Wheel notches, away from the user positive.
void SimulateMouseWheel(int notches);

// While taken, devices of that kind (GUID_SysKeyboard or GUID_SysMouse) lose
// their acquisition and cannot acquire (DIERR_OTHERAPPHASPRIO).
void SimulateInputDeviceTaken(const GUID& device, bool taken);
// Live device objects, to see that the library releases what it creates.
int InputDeviceCount();

} // namespace zelplat
