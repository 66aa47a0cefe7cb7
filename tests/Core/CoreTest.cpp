// The core object: the information lines of its creation, in the debugger
// output and in the log, the order its subsystems are freed in, and a game's
// start-up through it, from the window and the input devices to an
// animation's meshes.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationWatch.h"
#include "Animation/ModelAnimationManager.h"
#include "Core/Core.h"
#include "Core/DebugSystem.h"
#include "Core/Report.h"
#include "Input/InputSystem.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Sound/SoundSystem.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Render/MeshManager/MeshBodyBuilder.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Script/ScriptFunctions.h"
#include "Support/ReportCapture.h"
#include "Window/WindowSystem.h"

using namespace zelcore;

namespace {

// The order is that of creation, and the tests compare the lines joined together, so a new or
// moved subsystem has to be entered here at its place.
const char* const kCreated[] = {"New Window System. OK.", "New Input System. OK.",        "New Render System. OK.",
                                "New Sound System. OK.",  "New Model animation manager.", "New script system."};

// Removes what is queued for this thread, a quit message included, so that one core's end is not
// seen by the next test or attempt.
void DrainMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Gives each test an empty current directory of its own and afterwards puts back the process-wide
// state: the log, its save directory, the message queue and the current directory.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zelplat::SetDebugOutputEnabled(false);
        m_OldDir = std::filesystem::current_path();
        // The process id and the test's name keep test programs running side by side out of each
        // other's files.
        m_Dir =
            std::filesystem::temp_directory_path() / ("zel_core_" + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        std::filesystem::current_path(m_Dir);
    }

    void TearDown() override
    {
        // The log lies in m_Dir, so it is closed and the global debug system pointed elsewhere
        // before the directory is removed.
        GlobalDebugSystem().StopLogging();
        GlobalDebugSystem().SetSaveDirectory(zelplat::Utf8ToWide(m_OldDir.string()).c_str());
        // The window system's end posts the quit message.
        DrainMessages();
        // Has to come before the removal, which would otherwise delete the directory the process
        // is standing in.
        std::filesystem::current_path(m_OldDir);
        std::filesystem::remove_all(m_Dir);
    }

    std::string ReadLog() const
    {
        std::ifstream in(m_Dir / "log.html", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Left to each test to call rather than done in SetUp, because whether the log opens before or
    // after the core's creation is what the first two tests tell apart.
    void OpenLog() { InitDebugSystem(zelplat::Utf8ToWide(m_Dir.string()).c_str(), ZW("log.html")); }

    std::filesystem::path m_Dir;
    std::filesystem::path m_OldDir;
};

TEST_F(CoreTest, CreationBeforeTheLogOpensReachesOnlyTheDebuggerOutput)
{
    // Declared outside the lambda so that the core outlives the capture and is still there when
    // the log opens.
    std::unique_ptr<CCore> core;
    const std::string reports = zeltest::ReportsOf([&] { core = std::make_unique<CCore>(); });
    std::string expected;
    for (const char* line : kCreated)
        expected += std::string("INFO: ") + line + "\n";
    // Each subsystem was given what it needs: nothing else is reported.
    EXPECT_EQ(expected, reports);
    OpenLog();
    core.reset();
    EXPECT_EQ(std::string::npos, ReadLog().find("New "));
}

TEST_F(CoreTest, CreationAfterTheLogOpensWritesBlackInformationLinesInOrder)
{
    OpenLog();
    {
        CCore core;
    }
    std::string expected;
    for (const char* line : kCreated)
        expected += std::string("<font face=\"Arial\" size=\"2\" color=\"#000000\"><b>") + line + "</font><br>\n";
    const std::string log = ReadLog();
    // Skips whatever the log holds ahead of its first entry; the comparison then covers just the
    // length of the six expected lines.
    const std::size_t first = log.find("<font face=\"Arial\" size=\"2\"");
    ASSERT_NE(std::string::npos, first) << log;
    EXPECT_EQ(expected, log.substr(first, expected.size()));
}

TEST_F(CoreTest, SubsystemsAreFreedAnimationsFirstThenInputAndScriptsLast)
{
    auto core = std::make_unique<CCore>();
    // Lists the subsystems in the order they should be freed. The addresses are collected now,
    // since the getters cannot be called once the core is gone.
    const std::vector<const void*> order = {core->GetAnimModelManager(), core->GetInput(),
                                            core->GetRender(),           core->GetSound(),
                                            core->GetWindow(),           core->GetScript()};
    for (const void* subsystem : order)
        ASSERT_NE(nullptr, subsystem);
    coretest::CDeleteWatch watch({order[0], order[1], order[2], order[3], order[4], order[5]});
    core.reset();
    EXPECT_EQ(order, watch.Freed());
}

// The reports of one attempt, and the failure to arm at one of them.
struct SFailure {
    // Has to match the byte count passed to operator new exactly, hence the sizeof of each
    // subsystem's class in the cases.
    std::size_t size;
    // The failure is armed once this text has been reported; an empty text means before the core
    // is constructed.
    const char* after;
};
std::string g_Reports;
SFailure g_Armed;

// Runs inside the core's constructor, between one subsystem's report and the next one's
// allocation, which is what lets it choose the allocation that fails.
void CollectReport(const unsigned short* text, void*)
{
    g_Reports += zelplat::WideToUtf8(text);
    if (g_Reports.find(g_Armed.after) != std::string::npos) {
        coretest::FailNextAllocationOf(g_Armed.size);
        // The text found stays in g_Reports and would match again at every later report, so it is
        // swapped for one not expected in a report. g_Armed is a copy; the case keeps its own
        // text.
        g_Armed.after = "\x01";
    }
}

TEST_F(CoreTest, AnAllocationFailurePropagatesAfterWhatWasMadeIsFreed)
{
    // What the first core makes for the whole process stays out of the count.
    {
        CCore warmUp;
    }
    DrainMessages();
    // Each subsystem's allocation fails in turn, armed by the report before it.
    const SFailure cases[] = {{sizeof(CWindowSystem), ""},
                              {sizeof(CInputSystem), "New Window System. OK.\n"},
                              {sizeof(CRenderSystem), "New Input System. OK.\n"},
                              {sizeof(zelsound::CSoundSystem), "New Render System. OK.\n"},
                              {sizeof(CModelAnimationManager), "New Sound System. OK.\n"},
                              {sizeof(CScriptFunctions), "New Model animation manager.\n"}};
    for (const SFailure& failure : cases) {
        SCOPED_TRACE(failure.after);
        g_Reports.clear();
        // Gets the buffer before the live count is taken, so that collecting reports neither adds
        // to the count nor uses up the armed failure.
        g_Reports.reserve(4096);
        g_Armed = failure;
        if (*failure.after == 0) coretest::FailNextAllocationOf(failure.size);
        zelplat::SetDebugOutputHook(&CollectReport, nullptr);
        const long live = coretest::LiveAllocations();
        // A constructor that throws gets no destructor call, so the subsystems already made must
        // be freed by the unwinding; the live count below shows whether they were.
        EXPECT_THROW(CCore core, std::bad_alloc);
        // Disarms a failure that did not happen, so that it cannot strike the test's own
        // allocations.
        coretest::StopFailing();
        DrainMessages();
        EXPECT_EQ(live, coretest::LiveAllocations());
        zelplat::SetDebugOutputHook(nullptr, nullptr);
        const std::string after = failure.after;
        // The reports must end with the arming text, which shows that no later subsystem was
        // reported. The min keeps the start position from going below zero when fewer characters
        // were collected.
        EXPECT_EQ(after, g_Reports.substr(g_Reports.size() - std::min(after.size(), g_Reports.size()))) << g_Reports;
    }
}

TEST_F(CoreTest, GameStartsUpThroughTheCoreAndPlaysAnAnimation)
{
    // SetUp has already changed the current directory, so the default data folder is looked up
    // from the old one.
    const char* data = std::getenv("ZELCORE_TEST_DATA");
    for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
        std::filesystem::copy_file((data ? std::filesystem::path(data) : m_OldDir / "data") / file, m_Dir / file);
    modeltest::SStaticDesc model;
    model.vertices.assign(6 * 6, 0.5f);
    model.materials.resize(1);
    model.materials[0].triangles = 2;
    const std::vector<unsigned char> bytes = modeltest::BuildStatic(0x0C3A, {model}).bytes;
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // animations load it.
    std::ofstream("box.zelm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream("anims.xml") << R"(<A><Animation Name="spin" FileModel="box.zelm">)"
                                  R"(<Cadr NumberModel="0" MaxTime="1"/></Animation></A>)";

    zeltest::ReportCapture reports;
    auto core = std::make_unique<CCore>();
    CWindowSystem* window = core->GetWindow();
    CRenderSystem* render = core->GetRender();
    int fullScreen = 0;
    // The window comes first because its handle is needed to initialise both rendering and input.
    ASSERT_EQ(ZEL_OK, window->Init(ZW("Core test"), ZW("Core test"), 0, 64, 48, fullScreen, nullptr));
    SDevInitParams params;
    params.m_Width = 64;
    params.m_Height = 48;
    ASSERT_EQ(ZEL_OK, render->Init(window->GetHWnd(), params));
    CInputSystem* input = core->GetInput();
    ASSERT_EQ(ZEL_OK, input->Init(window->GetHWnd()));
    ASSERT_EQ(ZEL_OK, input->Acquire());
    EXPECT_EQ(window->GetHWnd(), input->GetHWnd());

    CModelAnimationManager* animations = core->GetAnimModelManager();
    ASSERT_EQ(1, animations->LoadAnimations(ZW("anims.xml")));
    SInfoAnimModel* spin = nullptr;
    ASSERT_EQ(1, animations->GetAnimation(ZW("spin"), &spin, 0, true, false));
    ASSERT_EQ(1u, spin->m_Cadrs.size());
    EXPECT_FALSE(spin->m_Cadrs[0].m_Mesh.Empty());
    // Shows that the core joined the two subsystems: the animation's mesh belongs to the render
    // system's own mesh manager.
    EXPECT_EQ(render->GetMeshManager(), spin->m_Cadrs[0].m_Mesh.GetManager());
    EXPECT_EQ(1, animations->DeleteAnimation(&spin, 0));

    EXPECT_EQ(input, core->GetInput());
    EXPECT_EQ(window, core->GetWindow());
    EXPECT_EQ(render, core->GetRender());
    EXPECT_EQ(animations, core->GetAnimModelManager());
    EXPECT_NE(nullptr, core->GetSound());
    ASSERT_NE(nullptr, core->GetScript());
    static int s_Runs = 0;
    // The static keeps its value if the test is repeated in one process. It is static because a
    // lambda turned into a plain function pointer cannot capture a local.
    s_Runs = 0;
    ASSERT_EQ(1, core->GetScript()->AddCommand(ZW("run"), reinterpret_cast<void*>(+[] { ++s_Runs; })));
    core->GetScript()->ExecuteCommandVoid(ZW("run"));
    EXPECT_EQ(1, s_Runs);
    // Destroyed before the checks so that errors and warnings reported during the shutdown are
    // caught too.
    core.reset();
    EXPECT_FALSE(reports.Contains("ERROR")) << reports.Text();
    EXPECT_FALSE(reports.Contains("WARNING")) << reports.Text();
}

} // namespace
