// The demo's command line.
#pragma once

#include <string>

namespace zeldemo {

struct SDemoOptions {
    // Frames to draw before saving the screenshot and leaving.
    int m_Frames = 120;
    // Frame at which a device loss is forced, to walk the reset path; -1 never.
    int m_LoseDeviceAt = -1;
    // The animated model file the demo shows, written by the demo command's
    // converter, and the animation it plays (empty: the file's first).
    std::string m_Model = "Wuson.zel";
    std::string m_Animation;
};

// Reads "--frames N", "--lose-device-at N", "--model FILE" and "--animation
// NAME". false, with a message on stderr, for anything else, a number that is
// not positive or an empty name.
bool ParseDemoOptions(int argc, char** argv, SDemoOptions& out);

} // namespace zeldemo
