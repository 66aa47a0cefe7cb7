// Parses the demo's command line.
#include "DemoOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zeldemo {

namespace {

bool ReadCount(const char* text, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1000000) return false;
    out = static_cast<int>(value);
    return true;
}

} // namespace

bool ParseDemoOptions(int argc, char** argv, SDemoOptions& out)
{
    for (int i = 1; i < argc; ++i) {
        int* target = nullptr;
        if (std::strcmp(argv[i], "--frames") == 0) target = &out.m_Frames;
        if (std::strcmp(argv[i], "--lose-device-at") == 0) target = &out.m_LoseDeviceAt;
        if (!target || i + 1 >= argc || !ReadCount(argv[i + 1], *target)) {
            std::fprintf(stderr, "usage: %s [--frames N] [--lose-device-at N]\n", argv[0]);
            return false;
        }
        ++i;
    }
    return true;
}

} // namespace zeldemo
