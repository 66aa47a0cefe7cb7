// Writes one log line per second of running: the frame rate over that second
// and what the device received during the last presented frame.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"

namespace zeldemo {

class CFrameReport {
  public:
    // Counts one presented frame; reports when a second or more has passed
    // since the last line.
    void OnFrame(IDirect3DDevice9* device, double seconds);
    // Reports the frames counted since the last line, if any.
    void Flush(IDirect3DDevice9* device, double seconds);

  private:
    void Report(IDirect3DDevice9* device, double seconds);

    double m_Since = 0.0;
    int m_Frames = 0;
};

} // namespace zeldemo
