// The frame rate shown on screen: frames over the last stretch of time, so
// that it follows the game without jumping from one frame to the next.
#pragma once

namespace zeldemo {

class CFrameRate {
  public:
    // Counts one presented frame at the given time in seconds.
    void OnFrame(double seconds);
    // Frames per second over the last window; 0 before two frames.
    double PerSecond() const { return m_Rate; }

  private:
    static constexpr int kWindow = 32;
    double m_Times[kWindow] = {};
    int m_Count = 0;
    double m_Rate = 0.0;
};

} // namespace zeldemo
