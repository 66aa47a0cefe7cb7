// The live devices in creation order. The pump feeds each event to every one
// of them; there are rarely more than two.
#include "Platform/Input/InputHub.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Input/InputEvents.h"
#include "Platform/Input/InputSimulation.h"
#include "Platform/Window/WindowApi.h"

namespace zelplat::input {

namespace {

// Devices enter this list in their constructor and leave it in their destructor, so it holds
// pointers without owning them. A device read calls ReadWaitingEvents, whose peek runs the window
// pump; the pump hands events to FeedEvent, which passes them back to the devices. The sequence
// counter and the taken flags are shared by all devices.
std::vector<CInputDevice*> g_devices;
DWORD g_sequence = 0;
bool g_taken[2] = {false, false};

int KindIndex(EDeviceKind kind)
{
    return kind == EDeviceKind::Keyboard ? 0 : 1;
}

} // namespace

void RegisterDevice(CInputDevice* device)
{
    g_devices.push_back(device);
}

void UnregisterDevice(CInputDevice* device)
{
    std::erase(g_devices, device);
}

DWORD NextSequence()
{
    // The first number is 1, and the unsigned counter wraps to 0 after 0xFFFFFFFF.
    return ++g_sequence;
}

bool IsTaken(EDeviceKind kind)
{
    return g_taken[KindIndex(kind)];
}

void FeedEvent(const SDL_Event& event)
{
    for (CInputDevice* device : g_devices)
        device->OnEvent(event);
}

void ReadWaitingEvents()
{
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

} // namespace zelplat::input

namespace zelplat {

void SimulateInputDeviceTaken(const GUID& device, bool taken)
{
    bool keyboard = std::memcmp(&device, &GUID_SysKeyboard, sizeof(GUID)) == 0;
    if (!keyboard && std::memcmp(&device, &GUID_SysMouse, sizeof(GUID)) != 0) return;
    input::EDeviceKind kind = keyboard ? input::EDeviceKind::Keyboard : input::EDeviceKind::Mouse;
    input::g_taken[input::KindIndex(kind)] = taken;
    // Giving a device back only lifts the bar; those that lost it must call Acquire again.
    if (!taken) return;
    for (input::CInputDevice* d : input::g_devices) {
        if (d->Kind() == kind) d->Lose();
    }
}

int InputDeviceCount()
{
    return static_cast<int>(input::g_devices.size());
}

} // namespace zelplat
