// The one report call: a format chosen at run time, a helper reporting for
// its caller, and the platform layer's failures all name the statement that
// reports, and the platform's failures become library errors in the log.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Core/DebugSystem.h"
#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Text/WideConvert.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using namespace zelplat::literals;

namespace {

// Each test makes one report and then looks at where it arrived: the pending error record, the
// captured debugger text and, in one case, the log file. These small helpers read the record as
// UTF-8. The record is global and holds the latest report, so it has to be read before the next
// report is made. Platform failures reach the record through a sink, which the last test takes out
// for a while.
std::string PendingFile()
{
    return zelplat::WideToUtf8(PendingError().m_File);
}
std::string PendingMessage()
{
    return zelplat::WideToUtf8(PendingError().m_Message);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size check comes first because the unsigned subtraction would wrap for a shorter text.
    // Only the end of a path is compared, since its leading directories depend on how the build
    // names the source.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reports on behalf of its caller, as a manager's checked lookup does.
void ReportForCaller(SReportFormat message, int id)
{
    // The place travels inside SReportFormat, which is made where the caller passes its format.
    // Handing the same object on keeps the caller's line; a plain pointer parameter would make
    // this line the reported one.
    ReportWarning(message, id);
}

const unsigned short* ChooseFormat(bool error)
{
    return error ? ZW("Bind. Invalid ID = %i") : ZW("Bind. Unknown ID = %i");
}

} // namespace

TEST(Report, AFormatChosenAtRunTimeNamesTheCallersFileAndLine)
{
    zeltest::ReportCapture capture;
    // The variable is expected to be unset, so getenv returns null and the "Invalid" text is
    // chosen, but only at run time.
    const unsigned short* format = ChooseFormat(std::getenv("ZELCORE_NO_SUCH_VARIABLE") == nullptr);
    // The report must stay on the very next line, here and in the tests below, or the expected
    // number is wrong.
    const int line = __LINE__ + 1;
    ReportError(format, 42);
    EXPECT_EQ(PendingMessage(), "Bind. Invalid ID = 42");
    EXPECT_TRUE(EndsWith(PendingFile(), "ReportTest.cpp")) << PendingFile();
    EXPECT_EQ(PendingError().m_Line, line);
    EXPECT_TRUE(capture.Contains("ReportTest.cpp Line: " + std::to_string(line))) << capture.Text();
}

TEST(Report, AHelperThatTakesTheFormatNamesItsCallerNotItself)
{
    const int line = __LINE__ + 1;
    ReportForCaller(ZW("SetRange. Invalid id light. ID = %i."), 3);
    EXPECT_EQ(PendingMessage(), "SetRange. Invalid id light. ID = 3.");
    EXPECT_TRUE(EndsWith(PendingFile(), "ReportTest.cpp")) << PendingFile();
    EXPECT_EQ(PendingError().m_Line, line);
}

TEST(Report, TheMacrosNameTheirOwnLine)
{
    const int line = __LINE__ + 1;
    ZEL_INFO("Loaded %s", ZW("box.zel"));
    EXPECT_EQ(PendingMessage(), "Loaded box.zel");
    EXPECT_EQ(PendingError().m_Line, line);
    EXPECT_TRUE(EndsWith(PendingFile(), "ReportTest.cpp")) << PendingFile();
}

TEST(Report, DeviceFailuresAreErrorsOfTheLogNamingTheReportingStatement)
{
    char pattern[] = "/tmp/zelreportXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    InitDebugSystem(zelplat::Utf8ToWide(dir).c_str(), ZW("log.html"));
    zeltest::ReportCapture capture;
    const int line = __LINE__ + 1;
    // %S takes narrow text. It is an argument and is not formatted a second time, so its own "%s"
    // needs no value.
    zelplat::ReportDeviceFailure(u"The shader log: %S"_w, "100% wrong %s\n");
    // The log is closed and read before its directory is removed; the checks then work on the copy
    // in memory.
    GlobalDebugSystem().StopLogging();
    std::ifstream in(dir + "/log.html", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::system(("rm -rf '" + dir + "'").c_str());

    // A percent sign in the text is text, and GL's line end is dropped.
    EXPECT_EQ(PendingMessage(), "Device. The shader log: 100% wrong %s");
    EXPECT_EQ(PendingError().m_Line, line);
    EXPECT_TRUE(EndsWith(PendingFile(), "ReportTest.cpp")) << PendingFile();
    const std::string where = "ReportTest.cpp Line: " + std::to_string(line);
    EXPECT_TRUE(capture.Contains("ERROR: Device. The shader log: 100% wrong %s")) << capture.Text();
    EXPECT_TRUE(capture.Contains(where)) << capture.Text();
    EXPECT_NE(
        log.find("<font face=\"Arial\" size=\"2\" color=\"#FF0000\"><b>ERROR: Device. The shader log: 100% wrong %s"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find(where), std::string::npos) << log;
}

TEST(Report, ADeviceFailureLongerThanTheRecordReachesTheDebuggerChannelWhole)
{
    const std::string log(600, 'x');
    zeltest::ReportCapture capture;
    zelplat::ReportDeviceFailure(u"Link: %S"_w, log.c_str());
    // The record keeps one place for the closing zero, so 600 characters are cut to kFieldSize -
    // 1. The debugger channel gets the text before this cut.
    EXPECT_EQ(PendingMessage().size(), std::size_t(CError::kFieldSize - 1));
    EXPECT_TRUE(capture.Contains("Device. Link: " + log + "\n")) << capture.Text();
}

TEST(Report, WithoutTheSinkAPlatformFailureStillReachesTheDebuggerChannel)
{
    zeltest::ReportCapture capture;
    const zelplat::FailureSink library = zelplat::SetFailureSink(nullptr);
    EXPECT_NE(library, nullptr) << "the library installs its sink when it is loaded";
    zelplat::ReportDeviceFailure(u"No sink %i"_w, 1);
    // The sink belongs to the whole process, so it is put back before the check, whatever the
    // check finds.
    zelplat::SetFailureSink(library);
    // Without the sink the text has neither the "ERROR: " prefix nor a place line; the sink's side
    // adds those.
    EXPECT_EQ(capture.Text(), "Device. No sink 1\n");
}
