// What the files of the window layer share among themselves and no one else.
#pragma once

#include <SDL.h>

#include <vector>

#include "Platform/Window/WindowObject.h"

namespace zelplat::window {

// Appends to the queue without checking the window; thread messages have hwnd null.
void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Drops the queued messages of a window that is going away.
void PurgeMessagesOf(HWND hwnd);
DWORD MessageTime();

enum class Delivery { Send, Post };
// Moves the focus and activation to target (null: none), telling the windows
// involved by the chosen delivery. Nothing happens when target already has it.
void ChangeFocus(HWND target, Delivery delivery);

// Client area origin in screen coordinates.
POINT ClientOrigin(HWND hwnd);
void OffsetRectBy(HWND hwnd, int dx, int dy);
// SDL moved or resized the client area; queues WM_MOVE, or delivers WM_SIZE,
// only when something changed (restored sizes) or the state did.
void NoteClientMoved(HWND hwnd, int x, int y);
void NoteClientResized(HWND hwnd, int width, int height, WPARAM kind, Delivery delivery);
void NoteWindowState(HWND hwnd, bool minimized, bool maximized);

HWND Focus();
// Live windows in creation order, the desktop excluded.
const std::vector<HWND>& Windows();

// Key state kept from the events; the key event's virtual key, or 0 when the
// key has none.
struct KeyTranslation {
    UINT virtualKey = 0;
    LPARAM lParam = 0;
    bool system = false;
};
KeyTranslation ApplyKeyEvent(const SDL_KeyboardEvent& key);
// The PC scan code (set 1) of the key at that position, with 0xE000 for an
// extended key; 0 for a key the layout does not have.
UINT ScanCodeOf(SDL_Scancode scancode);
void ApplyMouseButton(int virtualKey, bool down);
// MK_ flags of the buttons and modifiers now down.
WPARAM MouseKeyFlags();

void NoteCursor(HWND hwnd, int clientX, int clientY);
POINT CursorPosition();

} // namespace zelplat::window
