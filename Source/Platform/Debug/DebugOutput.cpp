// Debugger output on standard error. The quiet setting is read from the
// environment lazily, so it holds even for texts written during static start-up.
#include "Platform/Debug/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

enum class Output { Unset, On, Off };

Output g_output = Output::Unset;
DebugOutputHook g_hook = nullptr;
void* g_hookUser = nullptr;

bool QuietByEnvironment()
{
    const char* quiet = std::getenv("ZELCORE_QUIET_DEBUG");
    return quiet != nullptr && std::strcmp(quiet, "1") == 0;
}

} // namespace

void SetDebugOutputEnabled(bool enabled)
{
    g_output = enabled ? Output::On : Output::Off;
}

bool DebugOutputEnabled()
{
    if (g_output == Output::Unset) g_output = QuietByEnvironment() ? Output::Off : Output::On;
    return g_output == Output::On;
}

void SetDebugOutputHook(DebugOutputHook hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

} // namespace zelplat

void OutputDebugStringW(const WCHAR* text)
{
    if (text == nullptr) return;
    if (zelplat::g_hook != nullptr) zelplat::g_hook(text, zelplat::g_hookUser);
    if (!zelplat::DebugOutputEnabled()) return;
    const std::string utf8 = zelplat::WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}
