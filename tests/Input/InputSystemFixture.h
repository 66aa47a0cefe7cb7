// An input system on a focused window of the window layer, the hand-driven
// clock, and frames as a game runs them: pump the messages, then update.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Input/InputSystem.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Input/InputSimulation.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowApi.h"
#include "Platform/Window/WindowSimulation.h"
#include "Support/ReportCapture.h"

class InputSystemFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetTestClock(true);
        zelplat::SetTestClockValue(1000000000);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = ZW("Input test class");
        ASSERT_NE(RegisterClassExW(&wc), 0);
        window = MakeWindow();
        ASSERT_NE(window, nullptr);
        Pump();
        system = std::make_unique<zelcore::CInputSystem>(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
    }

    void TearDown() override
    {
        system.reset();
        for (HWND w : {window, second})
            if (IsWindow(w)) DestroyWindow(w);
        UnregisterClassW(ZW("Input test class"), nullptr);
        Pump();
        zelplat::SetTestClock(false);
    }

    static HWND MakeWindow()
    {
        HWND w = CreateWindowExW(0, ZW("Input test class"), ZW("Input"), WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(w, SW_SHOW);
        return w;
    }

    // Init and Acquire on the window.
    void Start()
    {
        ASSERT_EQ(system->Init(window), zelcore::ZEL_OK);
        ASSERT_EQ(system->Acquire(), zelcore::ZEL_OK);
    }

    static void Pump()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    // One frame of the given length: the clock moves, messages are pumped,
    // input is updated. Returns what Update returned.
    zelcore::ZELRESULT Frame(double seconds)
    {
        zelplat::AdvanceTestClock(static_cast<int64_t>(seconds * 1e9));
        Pump();
        return system->Update();
    }

    // Reports made by f.
    template <typename F> static std::string ReportsOf(F f) { return zeltest::ReportsOf(f); }

    int coreStandIn = 0;
    HWND window = nullptr;
    HWND second = nullptr;
    std::unique_ptr<zelcore::CInputSystem> system;
};
