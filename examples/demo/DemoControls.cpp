// The demo's keys and mouse.
#include "DemoControls.h"

#include <initializer_list>

#include "Core/Math/Vec3.h"
#include "DemoCamera.h"
#include "Input/InputSystem.h"
#include "Platform/Input/DirectInputKeys.h"

namespace zeldemo {

namespace {

// Modes of the input system's queries.
constexpr int kPressed = 1;
constexpr int kHeld = 2;

constexpr float kTurnPerSecond = 1.6f;
constexpr float kZoomPerSecond = 3.0f;
constexpr float kTurnPerPixel = 0.008f;
// DirectInput's wheel moves 120 units a notch.
constexpr float kZoomPerWheelUnit = 0.25f / 120.0f;

// Down in this update, whether just pressed or held from before.
bool Down(zelcore::CInputSystem& input, BYTE key)
{
    return input.IsKey(key, kPressed) || input.IsKey(key, kHeld);
}

bool AnyDown(zelcore::CInputSystem& input, std::initializer_list<BYTE> keys)
{
    for (BYTE key : keys)
        if (Down(input, key)) return true;
    return false;
}

// +1 while a key of plus is down, -1 while one of minus is, 0 for both or neither.
float Axis(zelcore::CInputSystem& input, std::initializer_list<BYTE> plus, std::initializer_list<BYTE> minus)
{
    return (AnyDown(input, plus) ? 1.0f : 0.0f) - (AnyDown(input, minus) ? 1.0f : 0.0f);
}

} // namespace

void CDemoControls::Update(zelcore::CInputSystem& input, HWND window, CDemoCamera& camera, float frameSeconds)
{
    FollowFocus(input, window);
    if (!m_Acquired || input.Update() != zelcore::ZEL_OK) return;
    if (input.IsKey(DIK_ESCAPE, kPressed)) {
        // The window's destruction posts the quit message that ends the loop.
        DestroyWindow(window);
        return;
    }
    if (input.IsKey(DIK_F1, kPressed)) m_TextShown = !m_TextShown;
    MoveCamera(input, camera, frameSeconds);
}

void CDemoControls::FollowFocus(zelcore::CInputSystem& input, HWND window)
{
    const bool focused = window != nullptr && GetFocus() == window;
    if (focused == m_Acquired) return;
    if (focused) {
        m_Acquired = input.Acquire() == zelcore::ZEL_OK;
    } else {
        input.UnAcquire();
        m_Acquired = false;
    }
}

void CDemoControls::MoveCamera(zelcore::CInputSystem& input, CDemoCamera& camera, float frameSeconds)
{
    float yaw = Axis(input, {DIK_LEFT, DIK_A}, {DIK_RIGHT, DIK_D}) * kTurnPerSecond * frameSeconds;
    float pitch = Axis(input, {DIK_UP, DIK_W}, {DIK_DOWN, DIK_S}) * kTurnPerSecond * frameSeconds;
    float distance = Axis(input, {DIK_NEXT}, {DIK_PRIOR}) * kZoomPerSecond * frameSeconds;
    zelmath::Vec3f delta = {};
    input.GetDelta(delta);
    if (input.IsButton(0, kPressed) || input.IsButton(0, kHeld)) {
        yaw -= delta.x * kTurnPerPixel;
        pitch += delta.y * kTurnPerPixel;
    }
    distance -= delta.z * kZoomPerWheelUnit;
    camera.Orbit(yaw, pitch, distance);
}

} // namespace zeldemo
