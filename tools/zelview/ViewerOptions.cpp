/*
 * Turns the command line into SViewerOptions in one pass: options take the argument after them,
 * and what remains fills the file and then the model. Checks that need the whole line, the missing
 * file and the default frame count, come after the loop.
 */
#include "ViewerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zelview {

namespace {

void PrintUsage()
{
    std::fprintf(stderr, "usage: zelview FILE [MODEL] [--screenshot PNG] [--frames N]\n"
                         "  MODEL  a model name, or its number counted from 0; all models when left out\n"
                         "  --screenshot PNG  draw without a display and save the last frame as PNG\n"
                         "  --frames N        leave after N frames (1 with --screenshot, else until Escape)\n");
}

// A whole number of at least 1, or 0.
int ParseFrames(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Refuses text with no digits, text with a tail such as "12x", and values outside 1 to
    // 1000000. 0 can stand for failure because it is not a valid count.
    if (end == text || *end != '\0' || value < 1 || value > 1000000) return 0;
    return static_cast<int>(value);
}

} // namespace

bool IsModelNumber(const std::string& model)
{
    // Nine digits at most keep the number within a 32-bit int; longer runs of digits count as a
    // name.
    if (model.empty() || model.size() > 9) return false;
    for (char c : model)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ParseViewerOptions(int argc, char** argv, SViewerOptions& out)
{
    out = SViewerOptions{};
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--screenshot") == 0 || std::strcmp(arg, "--frames") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zelview: %s needs a value\n", arg);
                return false;
            }
            // Stepping i here keeps the value from being read again as a file or model.
            const char* value = argv[++i];
            // Only the two options matched above get here, so the first letter after the dashes
            // tells them apart.
            if (arg[2] == 's') {
                out.m_Screenshot = value;
            } else if ((out.m_Frames = ParseFrames(value)) == 0) {
                std::fprintf(stderr, "zelview: --frames takes a whole number of at least 1, not \"%s\"\n", value);
                return false;
            }
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            PrintUsage();
            // Asking for help returns false too, as there is nothing to run.
            return false;
        } else if (arg[0] == '-' && arg[1] == '-') {
            std::fprintf(stderr, "zelview: unknown option %s\n", arg);
            PrintUsage();
            return false;
        } else if (positional == 0) {
            out.m_File = arg;
            ++positional;
        } else if (positional == 1) {
            out.m_Model = arg;
            ++positional;
        } else {
            PrintUsage();
            return false;
        }
    }
    if (out.m_File.empty()) {
        PrintUsage();
        return false;
    }
    // An explicit --frames is kept whichever order the options came in.
    if (!out.m_Screenshot.empty() && out.m_Frames == 0) out.m_Frames = 1;
    return true;
}

} // namespace zelview
