// A ring of the last frames' times.
#include "FrameRate.h"

namespace zeldemo {

void CFrameRate::OnFrame(double seconds)
{
    const int oldest = m_Count < kWindow ? 0 : m_Count % kWindow;
    const int span = m_Count < kWindow ? m_Count : kWindow;
    if (span > 0 && seconds > m_Times[oldest]) m_Rate = span / (seconds - m_Times[oldest]);
    m_Times[m_Count % kWindow] = seconds;
    ++m_Count;
}

} // namespace zeldemo
