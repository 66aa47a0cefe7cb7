// A focused window from the window layer, devices made through DirectInput8Create,
// and SDL events pushed as a driver would push them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Input/DirectInput8.h"
#include "Platform/Window/WindowFixture.h"

// Gives each test a shown window and an input interface, hands out keyboards and mice bound to
// that window, and pushes SDL mouse events at it. SetUp has to succeed first, because Ready ties
// devices to the window and the push helpers stamp its id into their events. Create records each
// device it makes, and TearDown releases those before the interface and the window. The state
// helpers check the result code themselves and return the data for the test to compare.
class InputFixture : public WindowFixture {
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        window = Make();
        ShowWindow(window, SW_SHOW);
        Drain();
        void* created = nullptr;
        // A failed assertion leaves SetUp here with input still null, which is why TearDown tests
        // it before releasing.
        ASSERT_EQ(
            DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &created, nullptr),
            DI_OK);
        input = static_cast<IDirectInput8W*>(created);
    }

    void TearDown() override
    {
        for (IDirectInputDevice8W* d : devices)
            d->Release();
        if (input != nullptr) input->Release();
        WindowFixture::TearDown();
    }

    // The fixture keeps the reference and releases it in TearDown, so a test must not release the
    // device as well.
    IDirectInputDevice8W* Create(const GUID& kind)
    {
        IDirectInputDevice8W* device = nullptr;
        EXPECT_EQ(input->CreateDevice(kind, &device, nullptr), DI_OK);
        if (device != nullptr) devices.push_back(device);
        return device;
    }

    // A keyboard or mouse with its standard format at the foreground level of
    // the window; acquired when asked.
    IDirectInputDevice8W* Ready(const GUID& kind, bool acquire = true, DWORD buffer = 0)
    {
        IDirectInputDevice8W* device = Create(kind);
        bool keyboard = std::memcmp(&kind, &GUID_SysKeyboard, sizeof(GUID)) == 0;
        // Format, level and buffer size all come before Acquire, since DirectInput refuses to
        // change them on an acquired device.
        EXPECT_EQ(device->SetDataFormat(keyboard ? &c_dfDIKeyboard : &c_dfDIMouse), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        if (buffer != 0) {
            EXPECT_EQ(SetBufferSize(device, buffer), DI_OK);
        }
        if (acquire) {
            EXPECT_EQ(device->Acquire(), DI_OK);
        }
        return device;
    }

    static HRESULT SetBufferSize(IDirectInputDevice8W* device, DWORD records)
    {
        DIPROPDWORD p{};
        p.diph.dwSize = sizeof(DIPROPDWORD);
        p.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        p.diph.dwHow = DIPH_DEVICE;
        p.dwData = records;
        return device->SetProperty(DIPROP_BUFFERSIZE, &p.diph);
    }

    std::vector<BYTE> KeyState(IDirectInputDevice8W* keyboard, HRESULT expected = DI_OK)
    {
        // The filler 0xEE survives in bytes the call does not write, so an untouched buffer
        // differs from one reporting keys as up (0).
        std::vector<BYTE> state(256, 0xEE);
        EXPECT_EQ(keyboard->GetDeviceState(256, state.data()), expected);
        return state;
    }

    DIMOUSESTATE MouseState(IDirectInputDevice8W* mouse, HRESULT expected = DI_OK)
    {
        DIMOUSESTATE state{};
        EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), expected);
        return state;
    }

    void PushMotion(int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = IdOf(window);
        // The position stays at 10, 10 for each event; the movement is carried by xrel and yrel
        // alone.
        e.motion.x = 10;
        e.motion.y = 10;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        SDL_PushEvent(&e);
    }

    void PushButton(Uint8 button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = IdOf(window);
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        SDL_PushEvent(&e);
    }

    void PushWheel(int y, bool flipped = false)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = IdOf(window);
        e.wheel.y = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    }

    // Every record waiting, taken one call at a time of up to max records.
    static std::vector<DIDEVICEOBJECTDATA> TakeAll(IDirectInputDevice8W* device, DWORD max = 256,
                                                   HRESULT* result = nullptr)
    {
        std::vector<DIDEVICEOBJECTDATA> out(max);
        DWORD count = max;
        HRESULT hr = device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), out.data(), &count, 0);
        if (result != nullptr) *result = hr;
        // count went in as the room and comes back as the records delivered. A buffer overflow is
        // a success code in DirectInput, so its records are kept; a failure gives an empty list.
        out.resize(FAILED(hr) ? 0 : count);
        return out;
    }

    HWND window = nullptr;
    IDirectInput8W* input = nullptr;
    std::vector<IDirectInputDevice8W*> devices;
};
