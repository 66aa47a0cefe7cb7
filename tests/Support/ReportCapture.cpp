// The debugger channel hook behind ReportCapture.
#include "Support/ReportCapture.h"

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"

namespace zeltest {

// Hooks the debugger channel for the object's lifetime, with the object itself as the user
// pointer; the destructor sets the hook to null and restores no earlier one.
ReportCapture::ReportCapture()
{
    zelplat::SetDebugOutputHook(&ReportCapture::Collect, this);
}

ReportCapture::~ReportCapture()
{
    zelplat::SetDebugOutputHook(nullptr, nullptr);
}

void ReportCapture::Collect(const unsigned short* text, void* user)
{
    static_cast<ReportCapture*>(user)->m_Text += zelplat::WideToUtf8(text);
}

} // namespace zeltest
