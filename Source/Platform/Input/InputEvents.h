// Where the window layer's event pump hands every SDL event it reads to the
// input devices. Internal to Source/Platform: it includes SDL.
#pragma once

#include <SDL.h>

namespace zelplat::input {

// Called once per event, after the event became a window message, so the
// window layer's focus is already the one the event left behind.
void FeedEvent(const SDL_Event& event);

// Reads the SDL events waiting into the window layer (their messages stay
// queued for the game), so that a device read sees the input that arrived.
void ReadWaitingEvents();

} // namespace zelplat::input
