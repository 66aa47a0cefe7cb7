// The debugger output channel. On Linux there is no debugger channel, so each
// text goes to standard error as it comes (UTF-8). Tests and tools silence it
// with SetDebugOutputEnabled(false) or the environment variable
// ZELCORE_QUIET_DEBUG=1, and may watch every text through a hook.
#pragma once

#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

// Writes the text to standard error unless silenced and passes it to the hook,
// if one is set. A null text does nothing.
void OutputDebugStringW(const WCHAR* text);

namespace zelplat {

// Turns the standard error copy on or off; the hook is called either way.
// Initially on, unless ZELCORE_QUIET_DEBUG=1 was set when the first text came.
void SetDebugOutputEnabled(bool enabled);
bool DebugOutputEnabled();

// Called with every text given to OutputDebugStringW (the text is only
// borrowed for the call). Null removes the hook.
typedef void (*DebugOutputHook)(const wchar16* text, void* user);
void SetDebugOutputHook(DebugOutputHook hook, void* user);

} // namespace zelplat
