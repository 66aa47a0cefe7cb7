// The demo's command line.
#pragma once

#include <string>

namespace zeldemo {

struct SDemoOptions {
    // Frames to draw before saving the screenshot and leaving.
    int m_Frames = 120;
    // Frame at which a device loss is forced, to walk the reset path; -1 never.
    int m_LoseDeviceAt = -1;
    // The model file the demo shows, written by the demo command's converter.
    std::string m_Model = "demo_model.zelm";
};

// Reads "--frames N", "--lose-device-at N" and "--model FILE". false, with a
// message on stderr, for anything else or a number that is not positive.
bool ParseDemoOptions(int argc, char** argv, SDemoOptions& out);

} // namespace zeldemo
