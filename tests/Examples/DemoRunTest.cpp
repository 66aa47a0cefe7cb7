// The demo game run as its command runs it, headless for a few frames on the
// skinned character converted from assimp's samples: it leaves a screenshot
// in which the character covers the middle of the frame, lit (after a forced
// device loss too), the panels lie over the scene with the statistics and the
// title written on them, and the clear colour is all there is beyond the
// character's sphere and the panels.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "DemoCamera.h"
#include "DemoPanels.h"
#include "DemoScene.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Text/WideConvert.h"

namespace fs = std::filesystem;

namespace {

struct SDemoRun {
    const char* m_Name;
    const char* m_Arguments;
    int m_Frames;
};

// Each channel above the floor.
bool Above(D3DCOLOR c, int floor)
{
    return int((c >> 16) & 0xFF) > floor && int((c >> 8) & 0xFF) > floor && int(c & 0xFF) > floor;
}

// Near white: the text.
bool Light(D3DCOLOR c)
{
    return Above(c, 190);
}

void PrintTo(const SDemoRun& run, std::ostream* out)
{
    *out << run.m_Name;
}

class DemoRun : public ::testing::TestWithParam<SDemoRun> {
  protected:
    void SetUp() override
    {
        m_Dir = fs::temp_directory_path() / ("zel_demo_" + std::to_string(getpid()) + "_" + GetParam().m_Name);
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        const char* data = std::getenv("ZELCORE_TEST_DATA");
        for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
            fs::copy_file(fs::path(data ? data : "data") / file, m_Dir / file);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    // Runs command in the scratch directory; true when it exits with 0.
    bool Run(const std::string& command)
    {
        const std::string line = "cd \"" + m_Dir.string() + "\" && " + command + " >> run.txt 2>&1";
        const int status = std::system(line.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string Read(const char* file)
    {
        std::ifstream in(m_Dir / file);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    D3DCOLOR Pixel(int x, int y) const
    {
        const unsigned char* p = m_Shot.levels[0].data() + (static_cast<size_t>(y) * m_Shot.width + x) * 4;
        return (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    }

    // Near-white pixels in a rectangle of the virtual screen.
    int LightPixels(const zelmath::Rect2f& area) const
    {
        const int width = static_cast<int>(m_Shot.width), height = static_cast<int>(m_Shot.height);
        int count = 0;
        for (int y = static_cast<int>(area.y1 * height / 768); y < static_cast<int>(area.y2 * height / 768); ++y)
            for (int x = static_cast<int>(area.x1 * width / 1024); x < static_cast<int>(area.x2 * width / 1024); ++x)
                count += Light(Pixel(x, y));
        return count;
    }

    fs::path m_Dir;
    zelplat::DecodedImage m_Shot;
};

bool Inside(const zelmath::Rect2f& virtualArea, int width, int height, int x, int y)
{
    const float sx = width / 1024.0f, sy = height / 768.0f;
    return x >= virtualArea.x1 * sx - 1 && x <= virtualArea.x2 * sx + 1 && y >= virtualArea.y1 * sy - 1 &&
           y <= virtualArea.y2 * sy + 1;
}

TEST_P(DemoRun, ScreenshotShowsTheModelInItsSphereAndTheClearColourBeyond)
{
    const fs::path model = fs::path(ZEL_ASSIMP_MODELS) / "X/Testwuson.X";
    if (!fs::exists(model)) GTEST_SKIP() << "assimp's sample models are not installed";
    ASSERT_TRUE(Run(std::string("\"") + ZELCONV_EXE + "\" --animated \"" + model.string() + "\" Wuson.zel"))
        << Read("run.txt");
    ASSERT_TRUE(
        Run(std::string("\"") + ZELDEMO_EXE + "\" --model Wuson.zel --animation Wuson_Walk " + GetParam().m_Arguments))
        << Read("run.txt");
    EXPECT_NE(std::string::npos,
              Read("demo_log.html").find("Demo. " + std::to_string(GetParam().m_Frames) + " frames presented."));

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(zelplat::ReadFileBytes(zelplat::Utf8ToWide((m_Dir / "demo.png").string()).c_str(), bytes));
    ASSERT_TRUE(zelplat::DecodeImage(bytes.data(), bytes.size(), m_Shot));
    const int width = static_cast<int>(m_Shot.width), height = static_cast<int>(m_Shot.height);
    ASSERT_GT(width, 0);

    // The model is scaled into the unit sphere at the origin, which the camera
    // looks at: on screen a disc about the centre, of the sphere's silhouette.
    const zeldemo::CDemoCamera camera;
    const float distance = camera.Eye().Length();
    const float cotHalfFov = camera.Projection(1.0f).m[5];
    const float radius = cotHalfFov / std::sqrt(distance * distance - 1) * (height / 2.0f);
    const D3DCOLOR clear = zeldemo::kClearColour & 0xFFFFFF;
    int inner = 0, drawn = 0, lit = 0, strays = 0;
    std::set<D3DCOLOR> colours;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const D3DCOLOR c = Pixel(x, y);
            colours.insert(c);
            const float r = std::hypot(x - width / 2.0f, y - height / 2.0f);
            if (r < radius / 2) {
                ++inner;
                drawn += c != clear;
                // The pale character where the lights fall on it.
                lit += Above(c, 120);
            }
            const bool panel = Inside(zeldemo::CDemoPanels::StatisticsArea(), width, height, x, y) ||
                               Inside(zeldemo::CDemoPanels::TitleArea(), width, height, x, y) ||
                               y >= height * 690 / 768;
            if (r > radius * 1.05f && !panel) strays += c != clear;
        }
    EXPECT_GT(colours.size(), 100u) << "a blank or flat frame";
    EXPECT_GT(drawn, inner / 3) << "the model does not cover the middle of its sphere";
    EXPECT_GT(lit, inner / 10) << "the lights do not light the character";
    EXPECT_EQ(0, strays) << "pixels drawn outside the model's sphere and the panels";
    // The statistics and the title are written in light text on their panels.
    EXPECT_GT(LightPixels(zeldemo::CDemoPanels::StatisticsArea()), 300) << "no text on the statistics panel";
    EXPECT_GT(LightPixels(zeldemo::CDemoPanels::TitleArea()), 100) << "no title";
    const zelmath::Rect2f stats = zeldemo::CDemoPanels::StatisticsArea();
    // The panels blend over the clear colour.
    const D3DCOLOR panel =
        Pixel(static_cast<int>((stats.x1 + 4) * width / 1024), static_cast<int>((stats.y2 - 4) * height / 768));
    EXPECT_NE(clear, panel);
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoRun,
                         ::testing::Values(SDemoRun{"Plain", "--frames 4", 4},
                                           SDemoRun{"AfterDeviceLoss", "--frames 5 --lose-device-at 2", 5}),
                         [](const ::testing::TestParamInfo<SDemoRun>& info) { return info.param.m_Name; });

} // namespace
