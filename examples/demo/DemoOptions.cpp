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

// Reads the value of option argv[i] into its field; false for an unknown
// option or a missing or bad value.
bool ReadOption(const char* option, const char* value, SDemoOptions& out)
{
    if (value == nullptr) return false;
    if (std::strcmp(option, "--frames") == 0) return ReadCount(value, out.m_Frames);
    if (std::strcmp(option, "--lose-device-at") == 0) return ReadCount(value, out.m_LoseDeviceAt);
    std::string* text = nullptr;
    if (std::strcmp(option, "--model") == 0) text = &out.m_Model;
    if (std::strcmp(option, "--animation") == 0) text = &out.m_Animation;
    if (text == nullptr || *value == '\0') return false;
    *text = value;
    return true;
}

} // namespace

bool ParseDemoOptions(int argc, char** argv, SDemoOptions& out)
{
    for (int i = 1; i < argc; i += 2) {
        if (!ReadOption(argv[i], i + 1 < argc ? argv[i + 1] : nullptr, out)) {
            std::fprintf(stderr, "usage: %s [--frames N] [--lose-device-at N] [--model FILE] [--animation NAME]\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

} // namespace zeldemo
