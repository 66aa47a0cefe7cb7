// Collects what the library sends to the debugger channel while it lives, so
// tests can check reports whether or not standard error is silenced.
#pragma once

#include <string>

namespace zeltest {

class ReportCapture {
  public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // Everything reported so far, as UTF-8.
    const std::string& Text() const { return m_Text; }
    bool Contains(const std::string& piece) const { return m_Text.find(piece) != std::string::npos; }

  private:
    static void Collect(const unsigned short* text, void* user);
    std::string m_Text;
};

// Runs f and returns what it reported.
template <typename F>
std::string ReportsOf(F f)
{
    ReportCapture capture;
    f();
    return capture.Text();
}

} // namespace zeltest
