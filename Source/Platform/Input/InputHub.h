// The live input devices, which the event pump feeds, and the devices that
// another application holds (a test plays that part). Internal to the layer.
#pragma once

#include "Platform/Input/InputDevice.h"

namespace zelplat::input {

void RegisterDevice(CInputDevice* device);
void UnregisterDevice(CInputDevice* device);
// Orders the buffered records of all devices.
DWORD NextSequence();
// While true, devices of that kind cannot be acquired.
bool IsTaken(EDeviceKind kind);

} // namespace zelplat::input
