// DirectInput key codes of SDL scancodes: the PC scan code of the key's
// position on a US keyboard (the window layer's layout), extended keys + 0x80.
#pragma once

#include <SDL.h>

#include "Platform/PlatformTypes.h"

namespace zelplat::input {

// 0 for a key without a code.
BYTE KeyCodeOfScancode(SDL_Scancode scancode);
// SDL_SCANCODE_UNKNOWN for a code no key has.
SDL_Scancode ScancodeOfKeyCode(BYTE keyCode);

} // namespace zelplat::input
