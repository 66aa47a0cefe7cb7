// One layout table serves both views of the keyboard: the window layer's scan
// codes give the DirectInput codes, so key messages and device states agree.
#include "Platform/Input/KeyCodeMap.h"

#include <array>

#include "Platform/Window/WindowInternal.h"

namespace zelplat::input {

namespace {

BYTE CodeOfScan(UINT scan)
{
    if (scan == 0) return 0;
    return static_cast<BYTE>((scan & 0x7F) | ((scan & 0xE000) != 0 ? 0x80 : 0));
}

// Built once from the layout; the first scancode of a code wins.
const std::array<SDL_Scancode, 256>& ScancodesByCode()
{
    static const std::array<SDL_Scancode, 256> table = [] {
        std::array<SDL_Scancode, 256> t;
        t.fill(SDL_SCANCODE_UNKNOWN);
        for (int s = SDL_NUM_SCANCODES - 1; s > 0; --s) {
            BYTE code = CodeOfScan(window::ScanCodeOf(static_cast<SDL_Scancode>(s)));
            if (code != 0) t[code] = static_cast<SDL_Scancode>(s);
        }
        return t;
    }();
    return table;
}

} // namespace

BYTE KeyCodeOfScancode(SDL_Scancode scancode)
{
    return CodeOfScan(window::ScanCodeOf(scancode));
}

SDL_Scancode ScancodeOfKeyCode(BYTE keyCode)
{
    return ScancodesByCode()[keyCode];
}

} // namespace zelplat::input
