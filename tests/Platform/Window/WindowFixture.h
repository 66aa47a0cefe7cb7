// A registered class whose procedure records every message it receives, and a
// helper that pushes SDL events the way a driver would.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WindowObject.h"

// Gives a window test a clean message queue and a registered class, then records what reaches its
// windows. SetUp empties the queue, clears the shared list and registers the class. Tests create
// windows with Make, push SDL events and call Pump, whose dispatch leads back into Record.
// TearDown destroys the remaining windows before it unregisters the class.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowFixture : public ::testing::Test {
  protected:
    static inline std::vector<Received> received;

    // Static because a window procedure gets no fixture pointer, which is also why the list is
    // static. It logs before the default handling, so messages sent from inside that handling are
    // listed after the one that caused them.
    static LRESULT Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        received.push_back({hwnd, message, wParam, lParam});
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    void SetUp() override
    {
        ASSERT_TRUE(zelplat::EnsureVideo());
        Drain();
        // Cleared after the drain, so anything recorded while draining is dropped too.
        received.clear();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Record;
        wc.lpszClassName = ZW("Fixture class");
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }

    void TearDown() override
    {
        // Tests may have destroyed some of these already, so dead handles are skipped. A class
        // with a live window cannot be unregistered, hence this order.
        for (HWND w : made)
            if (IsWindow(w)) DestroyWindow(w);
        UnregisterClassW(ZW("Fixture class"), nullptr);
        Drain();
    }

    HWND Make(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 50, int w = 320, int h = 240)
    {
        HWND hwnd = CreateWindowExW(0, ZW("Fixture class"), ZW("Fixture"), style, x, y, w, h, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        made.push_back(hwnd);
        return hwnd;
    }

    // Empties the queue and the pending quit, so tests do not see each other's messages.
    static void Drain()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Dispatches every waiting message; returns the messages taken, in order.
    static std::vector<MSG> Pump()
    {
        std::vector<MSG> taken;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(m);
            // The quit is returned to the caller but not dispatched, and later messages stay
            // queued.
            if (m.message == WM_QUIT) break;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return taken;
    }

    static std::vector<UINT> MessagesOf(const std::vector<MSG>& taken)
    {
        std::vector<UINT> out;
        for (const MSG& m : taken)
            out.push_back(m.message);
        return out;
    }

    static uint32_t IdOf(HWND hwnd) { return SDL_GetWindowID(zelplat::SdlWindowOf(hwnd)); }

    static void PushKey(HWND hwnd, SDL_Scancode sc, bool down, bool repeat = false)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Zero is no SDL window's ID, so a null handle makes a key event without a window.
        e.key.windowID = hwnd != nullptr ? IdOf(hwnd) : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = sc;
        SDL_PushEvent(&e);
    }

    static void PushWindowEvent(HWND hwnd, Uint8 event, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = IdOf(hwnd);
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }

    std::vector<HWND> made;
};
