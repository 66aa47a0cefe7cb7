// The viewer's command line: the model file, the model to show (all of them
// when none is named), and the headless screenshot run.
#pragma once

#include <string>

namespace zelview {

struct SViewerOptions {
    std::string m_File;
    // Empty: every model of the file. All digits: a model number; else a name.
    std::string m_Model;
    // Non-empty: draw without a display and save the last frame here.
    std::string m_Screenshot;
    // Frames to present before leaving; 0 runs until the window closes.
    int m_Frames = 0;
};

// False, after printing the usage or the fault to standard error, when the
// arguments do not make a run.
bool ParseViewerOptions(int argc, char** argv, SViewerOptions& out);

// Whether the model argument is a model number rather than a name.
bool IsModelNumber(const std::string& model);

} // namespace zelview
