// Builds against the installed headers and library: formats a message, runs a
// timer, multiplies two matrices and reports through the library's log, through
// the umbrella header alone.
#include <zelcore/ZELCore.h>

#include <cstdio>

using namespace zelplat::literals;

int main()
{
    const zelplat::WString text = zelplat::WideFormat(u"%s %i"_w, u"zelcore"_w, 1);
    zelcore::CTimer timer;
    const zelmath::Mat4<float> m = zelmath::Mat4<float>::Translation(1, 2, 3) * zelmath::Mat4<float>::Identity();
    std::printf("%s %.1f %s\n", zelplat::WideToUtf8(text).c_str(), m.m[13], timer.GetElapsedTime() >= 0 ? "ok" : "bad");
    const int line = __LINE__ + 1;
    ZEL_INFO("Consumer. Built against the installed package %i.", 1);
    const bool placed = zelcore::PendingError().m_Line == line;
    return text.empty() || m.m[13] != 2.0f || !placed ? 1 : 0;
}
