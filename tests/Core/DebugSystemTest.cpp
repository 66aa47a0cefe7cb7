// The HTML log and the reporting convention: the log's bytes are compared
// whole with the pieces the log format fixes, and the debugger output is
// watched through the channel's hook.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/DebugSystem.h"
#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"

using namespace zelcore;
using namespace zelplat;
using namespace zelplat::literals;

namespace {

// Every expected log is assembled from the constants below and compared with a file the logger
// really wrote. The fixture gives each test its own temporary directory and collects the debugger
// texts in debug through the Capture hook. Some tests go through the global log and the pending
// error record, which the whole process shares; others use CDebugSystem objects of their own.
// Opening writes the header, each message is appended as it comes, and closing appends the footer,
// so a file can be read at any stage.
const std::string kHeader = "<html><head><title>Log File</title></head><body>\n"
                            "<font face=\"Arial\" size=\"4\" color=\"#000000\"><b><u>Log File</u></b></font><br>\n";
const std::string kFooter = "</body></html>";
const std::string kInfo = "<font face=\"Arial\" size=\"2\" color=\"#000000\"><b>";
const std::string kError = "<font face=\"Arial\" size=\"2\" color=\"#FF0000\"><b>";
const std::string kWarning = "<font face=\"Arial\" size=\"2\" color=\"#E7651A\"><b>";
const std::string kWhere = "<font face=\"Arial\" size=\"2\" color=\"#00FF00\"><b>";
const std::string kClose = "</font><br>\n";
// A warning's line ends without the line feed that kClose has, so the next entry continues on the
// same line of the file. Swapping the two breaks the byte comparison.
const std::string kWarnClose = "</font><br>";

void Capture(const wchar16* text, void* user)
{
    // The user pointer must be the vector that SetUp registers. The text is kept as UTF-8 so that
    // tests can compare it with plain literals.
    static_cast<std::vector<std::string>*>(user)->push_back(WideToUtf8(text));
}

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zellogXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Disabling the output does not silence the hook: the tests below still find their texts
        // in debug.
        SetDebugOutputEnabled(false);
        SetDebugOutputHook(Capture, &debug);
    }
    void TearDown() override
    {
        // The global log outlives the fixture. It is closed while its directory still exists,
        // because closing appends the footer to the file.
        GlobalDebugSystem().StopLogging();
        // The hook holds a pointer to this fixture's debug member, so it must be gone before the
        // fixture is destroyed.
        SetDebugOutputHook(nullptr, nullptr);
        SetDebugOutputEnabled(true);
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    WString WDir() const { return Utf8ToWide(dir); }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        return stat((dir + "/" + name).c_str(), &st) == 0;
    }
    // Takes the three steps of a report by hand: format the pending record, attach the place, then
    // let emit send the record out. The message travels as an argument of %s, so a percent sign in
    // it, as in "50% done", stays text.
    static void Report(void (*emit)(), const wchar16* message, const wchar16* file, int line)
    {
        InitError(u"%s"_w, message);
        ErrorAddFileAndLine(file, line);
        emit();
    }

    std::string dir;
    std::vector<std::string> debug;
};

} // namespace

// This stands ahead of the tests that call InitDebugSystem, since they point the same global
// object at directories of their own.
TEST_F(LogTest, GlobalLogStartsClosedInTheCurrentDirectory)
{
    const CDebugSystem& log = GlobalDebugSystem();
    EXPECT_EQ(log.m_Open, 0);
    EXPECT_EQ(log.m_Owner, nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(WideToUtf8(log.m_SaveDirectory), cwd);
}

TEST_F(LogTest, WholeFileByteForByte)
{
    InitDebugSystem(WDir().c_str(), u"log.html"_w);
    // The header is already on disk while the log is still open; nothing waits for the close.
    ASSERT_EQ(Read("log.html"), kHeader);

    Report(AddDebugError, u"Init. Create device."_w, u"Core.cpp"_w, 12);
    AddDebugError(); // an unchanged pending record repeats itself
    Report(AddDebugWarning, u"Load. 50% done"_w, u"Mesh.cpp"_w, 7);
    // Information carries no place into the log: Hidden.cpp and 99 are missing from the expected
    // text.
    Report(AddDebugInfo, u"caf\u00e9 \"ok\""_w, u"Hidden.cpp"_w, 99);
    // A direct call formats its own arguments and writes no place line, unlike the reports made
    // from the pending record.
    GlobalDebugSystem().Error(u"Plain %d"_w, 5);
    GlobalDebugSystem().Warning(u"Soft"_w);
    // Message takes finished text rather than a format, so "%s" comes out as it stands.
    GlobalDebugSystem().Message(u"100%s"_w);
    GlobalDebugSystem().StopLogging();
    // Closing a closed log adds nothing; the expected text has a single footer.
    GlobalDebugSystem().StopLogging();

    const std::string error =
        kError + "ERROR: Init. Create device." + kClose + kWhere + "  File: Core.cpp Line: 12" + kClose;
    // The first error appears twice because the second AddDebugError sent the same record again.
    // Both lines of a warning, message and place, use kWarnClose.
    const std::string expected = kHeader + error + error + kWarning + "WARNING: Load. 50% done" + kWarnClose + kWhere +
                                 "  File: Mesh.cpp Line: 7" + kWarnClose + kInfo + "caf\xC3\xA9 \"ok\"" + kClose +
                                 kError + "ERROR: Plain 5" + kClose + kWarning + "WARNING: Soft" + kWarnClose + kInfo +
                                 "100%s" + kClose + kFooter;
    EXPECT_EQ(Read("log.html"), expected);
    EXPECT_EQ(GlobalDebugSystem().m_Open, 0);
}

TEST_F(LogTest, DebuggerTextsInOrder)
{
    Report(AddDebugError, u"E"_w, u"a.cpp"_w, 3);
    Report(AddDebugWarning, u"W"_w, u"b.cpp"_w, 4);
    Report(AddDebugInfo, u"I"_w, u"c.cpp"_w, 5);
    GlobalDebugSystem().Error(u"F%i"_w, 1);
    // An error or warning from the record makes three texts: message, place and a lone line feed.
    // Information is one text with its line feed included, and a direct Error has no place, which
    // leaves two.
    const std::vector<std::string> expected = {"ERROR: E",
                                               "  File: a.cpp Line: 3",
                                               "\n",
                                               "WARNING: W",
                                               "  File: b.cpp Line: 4",
                                               "\n",
                                               "INFO: I\n",
                                               "ERROR: F1",
                                               "\n"};
    EXPECT_EQ(debug, expected);
}

TEST_F(LogTest, ClosedLogWritesNoFile)
{
    InitDebugSystem(WDir().c_str(), u"log.html"_w);
    GlobalDebugSystem().StopLogging();
    // With the file removed, a stray append after closing would create it again and be noticed
    // below.
    ASSERT_EQ(std::remove((dir + "/log.html").c_str()), 0);
    Report(AddDebugError, u"after"_w, u"x.cpp"_w, 1);
    Report(AddDebugInfo, u"after"_w, u"x.cpp"_w, 1);
    EXPECT_FALSE(Exists("log.html"));
    // The debugger output does not depend on the log being open: three texts for the error and one
    // for the information.
    EXPECT_EQ(debug.size(), 4u);
}

TEST_F(LogTest, SaveDirectoryChangeWaitsForTheNextOpen)
{
    mkdir((dir + "/second").c_str(), 0755);
    CDebugSystem log;
    log.SetSaveDirectory(WDir().c_str());
    log.InitLog(u"first.html"_w);
    // The new directory does not touch the path of the open log, so the next message still lands
    // in first.html.
    log.SetSaveDirectory(Utf8ToWide(dir + "/second").c_str());
    log.Message(u"still first"_w);
    EXPECT_EQ(Read("first.html"), kHeader + kInfo + "still first" + kClose);

    // Reopening while open starts the new file and leaves the old one unfinished.
    log.InitHtmlLog(u"next.html"_w);
    log.StopLogging();
    // No footer was added here: the later StopLogging closed only next.html, the file opened last.
    EXPECT_EQ(Read("first.html"), kHeader + kInfo + "still first" + kClose);
    EXPECT_EQ(Read("second/next.html"), kHeader + kFooter);
}

TEST_F(LogTest, FileThatCannotBeCreatedStaysMarkedOpenAndIsRetried)
{
    CDebugSystem log;
    log.SetSaveDirectory(Utf8ToWide(dir + "/later").c_str());
    log.InitLog(u"log.html"_w);
    // InitLog marks the log open although the directory is missing and no file could be made.
    EXPECT_EQ(log.m_Open, 1);
    log.StopLogging(); // footer cannot be appended: stays open
    EXPECT_EQ(log.m_Open, 1);
    mkdir((dir + "/later").c_str(), 0755);
    log.Message(u"retry"_w);
    // The header belongs to opening and is not made up for later, so the file created by the retry
    // begins with the message.
    EXPECT_EQ(Read("later/log.html"), kInfo + "retry" + kClose);

    CDebugSystem closed;
    closed.SetSaveDirectory(Utf8ToWide(dir + "/missing").c_str());
    // InitHtmlLog differs from InitLog here: after the same kind of failure the log stays closed.
    closed.InitHtmlLog(u"log.html"_w);
    EXPECT_EQ(closed.m_Open, 0);
}

TEST_F(LogTest, CopiesAppendToTheSameFile)
{
    CDebugSystem log;
    log.SetSaveDirectory(WDir().c_str());
    log.InitLog(u"shared.html"_w);
    CDebugSystem copy;
    // Assignment carries over the path and the open state, so both objects now append to one file,
    // in the order of the calls.
    copy = log;
    copy.Message(u"from copy"_w);
    log.Message(u"from original"_w);
    copy.StopLogging();
    // The copy has already written the footer. Without clearing the flag, the destructor of log
    // would append a second one.
    log.m_Open = 0;
    EXPECT_EQ(Read("shared.html"), kHeader + kInfo + "from copy" + kClose + kInfo + "from original" + kClose + kFooter);
}

TEST_F(LogTest, FileNameConstructorOpensInTheCurrentDirectory)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    {
        // The inner scope ends the object's life before the file is read: the footer expected
        // below comes from its destructor.
        CDebugSystem log(u"ctor.html"_w);
        EXPECT_EQ(log.m_Open, 1);
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(Read("ctor.html"), kHeader + kFooter);
}

TEST_F(LogTest, OverlongTextsAreCutAtUnit259WithoutSplittingAPair)
{
    CDebugSystem log;
    log.SetSaveDirectory(WDir().c_str());
    log.InitLog(u"cut.html"_w);
    WString longText(300, 'a');
    // The pair fills units 258 and 259, counted from zero. A cut after 259 units would keep its
    // first half alone, so that half goes too and 258 units remain.
    WString straddling(258, 'b');
    straddling += 0xD83D;
    straddling += 0xDE00;
    straddling += 'c';
    log.Message(longText.c_str());
    log.Info(u"%s"_w, straddling.c_str());
    // The pending record's message and file follow the same rule as the log's own texts.
    InitError(u"%s"_w, longText.c_str());
    ErrorAddFileAndLine(straddling.c_str(), 1);
    EXPECT_EQ(WideLength(PendingError().m_Message), 259u);
    EXPECT_EQ(WString(PendingError().m_File), WString(258, 'b'));
    log.StopLogging();
    EXPECT_EQ(Read("cut.html"),
              kHeader + kInfo + std::string(259, 'a') + kClose + kInfo + std::string(258, 'b') + kClose + kFooter);
}

TEST_F(LogTest, OverlongDirectoryOrPathIsRefusedNotCut)
{
    CDebugSystem log;
    log.SetSaveDirectory(WDir().c_str());
    // Neither a directory that is too long nor a null one replaces the directory set before.
    log.SetSaveDirectory(WString(300, 'd').c_str());
    log.SetSaveDirectory(nullptr);
    EXPECT_EQ(WideToUtf8(log.m_SaveDirectory), dir);

    // The directory has 17 units, so the name gets 242 and the path 17 + 1 + 242 = 260. With one
    // unit less the path has 259, which leaves room for the closing zero in 260.
    const WString longName(260 - dir.size() - 1, 'n'); // one unit too many with the backslash
    log.InitHtmlLog(longName.c_str());
    EXPECT_EQ(log.m_Open, 0);
    // A refused path leaves m_LogPath empty rather than cut, so nothing is written under a wrong
    // name.
    EXPECT_EQ(log.m_LogPath[0], 0);
    const WString fitting(longName.size() - 1, 'n');
    log.InitHtmlLog(fitting.c_str());
    EXPECT_EQ(log.m_Open, 1);
    EXPECT_EQ(Read(WideToUtf8(fitting)), kHeader);
}

TEST(MemoryUsage, UnitThresholds)
{
    struct Case {
        uint32_t bytes;
        const char* text;
    } cases[] = {
        {0, "<li>Memory Usage: 0 Bytes"},
        {1023, "<li>Memory Usage: 1023 Bytes"},
        {1024, "<li>Memory Usage: 1.000000 KB"},
        {1048575, "<li>Memory Usage: 1023.999023 KB"},
        {1048576, "<li>Memory Usage: 1.000000 MB"},
        {1073741823, "<li>Memory Usage: 1023.999999 MB"},
        {1073741824, "<li>Memory Usage: 1.000000 GB"},
        {0xFFFFFFFFu, "<li>Memory Usage: 4.000000 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WideToUtf8(CDebugSystem::FormatMemoryUsage(c.bytes)), c.text) << c.bytes;
}

TEST_F(LogTest, LogMemoryUsageEmitsOneInformation)
{
    EXPECT_GT(CDebugSystem::GetMemoryUsage(), 0u);
    CDebugSystem log;
    log.LogMemoryUsage();
    ASSERT_EQ(debug.size(), 1u);
    // The amount differs from run to run, so only the beginning is compared; rfind with position 0
    // can match nowhere else.
    EXPECT_EQ(debug[0].rfind("INFO: <li>Memory Usage: ", 0), 0u) << debug[0];
}

TEST_F(LogTest, UnloadAppendsTheFooterOnce)
{
    // The footer at unload can only be seen after a process has ended, so a child does the
    // logging. The parent reads the file once waitpid has returned.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        InitDebugSystem(WDir().c_str(), u"unload.html"_w);
        GlobalDebugSystem().Message(u"bye"_w);
        // std::exit runs the destructors of static objects but not those of locals, and never
        // returns to the test framework. TearDown therefore does not run in the child, and the
        // directory survives for the parent.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(Read("unload.html"), kHeader + kInfo + "bye" + kClose + kFooter);
}

TEST(ErrorRecord, FormatsAndCopiesAllFields)
{
    CError a;
    EXPECT_EQ(a.m_Line, 0);
    EXPECT_EQ(a.m_File[0], 0);
    a(u"%s=%d"_w, u"x"_w, 4);
    a.AddFileAndLine(u"f.cpp"_w, 9);
    CError b;
    b = a;
    EXPECT_EQ(WideToUtf8(b.m_Message), "x=4");
    EXPECT_EQ(WideToUtf8(b.m_File), "f.cpp");
    EXPECT_EQ(b.m_Line, 9);
    // A null file name is accepted and empties the field instead of keeping "f.cpp".
    a.AddFileAndLine(nullptr, 1);
    EXPECT_EQ(a.m_File[0], 0);
}
