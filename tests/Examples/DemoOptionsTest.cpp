// The demo's command line and its on-screen frame rate: options read into
// their fields, everything else refused; the rate over a window of frames,
// following a change of pace once the window has moved past it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoOptions.h"
#include "FrameRate.h"

namespace {

bool Parse(std::vector<std::string> arguments, zeldemo::SDemoOptions& out)
{
    arguments.insert(arguments.begin(), "zeldemo");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    testing::internal::CaptureStderr();
    const bool parsed = zeldemo::ParseDemoOptions(static_cast<int>(argv.size()), argv.data(), out);
    testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(DemoOptions, ReadsEveryOption)
{
    zeldemo::SDemoOptions options;
    ASSERT_TRUE(Parse({}, options));
    EXPECT_EQ(120, options.m_Frames);
    EXPECT_EQ(-1, options.m_LoseDeviceAt);
    EXPECT_EQ("Wuson.zel", options.m_Model);
    EXPECT_EQ("", options.m_Animation);
    ASSERT_TRUE(Parse({"--frames", "7", "--lose-device-at", "3", "--model", "a b.zel", "--animation", "Run"}, options));
    EXPECT_EQ(7, options.m_Frames);
    EXPECT_EQ(3, options.m_LoseDeviceAt);
    EXPECT_EQ("a b.zel", options.m_Model);
    EXPECT_EQ("Run", options.m_Animation);
}

TEST(DemoOptions, RefusesWhatItDoesNotKnow)
{
    const std::vector<std::vector<std::string>> refused = {
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-2"},
        {"--frames", "12x"},
        {"--frames", ""},
        {"--frames", "2000000"},
        {"--lose-device-at", "0"},
        {"--model", ""},
        {"--animation"},
        {"--animation", ""},
        {"--fps", "3"},
        {"extra"},
    };
    for (const std::vector<std::string>& arguments : refused) {
        zeldemo::SDemoOptions options;
        EXPECT_FALSE(Parse(arguments, options)) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    }
}

TEST(FrameRate, CountsFramesOverItsWindow)
{
    zeldemo::CFrameRate rate;
    EXPECT_EQ(0.0, rate.PerSecond());
    rate.OnFrame(1.0);
    EXPECT_EQ(0.0, rate.PerSecond());
    double t = 1.0;
    for (int i = 0; i < 10; ++i)
        rate.OnFrame(t += 0.01);
    EXPECT_NEAR(100.0, rate.PerSecond(), 1e-6);
    // A slower pace shows fully once the window holds only slow frames.
    for (int i = 0; i < 40; ++i)
        rate.OnFrame(t += 0.04);
    EXPECT_NEAR(25.0, rate.PerSecond(), 1e-6);
}

} // namespace
