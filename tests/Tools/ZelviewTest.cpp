// zelview run headless on models converted by zelconv: the screenshot is
// the model drawn lit and framed on the background, the frame figures it
// prints are the draws and triangles of the models it was asked for, and a
// bad command line, a file it cannot read or a model the file lacks ends the
// run with a failure and no picture.
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Image/ImageDecoder.h"
#include "ZelmBodyParser.h"

namespace fs = std::filesystem;

namespace {

// The viewer's back buffer and clear colour.
constexpr uint32_t kWidth = 800, kHeight = 600;
constexpr uint32_t kBackground = 0x303640;

struct SRun {
    int m_Exit = -1;
    std::string m_Output;
};

std::string Quoted(const fs::path& p)
{
    return "\"" + p.string() + "\"";
}

// Runs a tool in dir with the arguments, standard output and error together.
SRun RunTool(const char* tool, const fs::path& dir, const std::string& arguments)
{
    const fs::path log = dir / "log.txt";
    const std::string command =
        "cd " + Quoted(dir) + " && " + Quoted(tool) + " " + arguments + " > " + Quoted(log) + " 2>&1";
    const int status = std::system(command.c_str());
    SRun run;
    run.m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    run.m_Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// The draws and triangles of the frame line "NAME - F fps, D draws, T triangles".
bool ReadFrameFigures(const std::string& output, unsigned& draws, unsigned& triangles)
{
    std::smatch match;
    static const std::regex line(R"( - [0-9.]+ fps, ([0-9]+) draws, ([0-9]+) triangles)");
    if (!std::regex_search(output, match, line)) return false;
    draws = static_cast<unsigned>(std::stoul(match[1]));
    triangles = static_cast<unsigned>(std::stoul(match[2]));
    return true;
}

// What the screenshot shows: the pixels off the background, their bounds and
// how many colours they take.
struct SPicture {
    uint32_t m_Width = 0, m_Height = 0;
    std::size_t m_Drawn = 0;
    uint32_t m_Left = ~0u, m_Top = ~0u, m_Right = 0, m_Bottom = 0;
    std::size_t m_Colours = 0;
};

bool ReadPicture(const fs::path& png, SPicture& out)
{
    const std::vector<unsigned char> bytes = zeltest::ReadFileBytes(png.string());
    zelplat::DecodedImage image;
    if (bytes.empty() || !zelplat::DecodeImage(bytes.data(), bytes.size(), image) || image.levels.empty() ||
        (image.format != zelplat::kImageFormatX8R8G8B8 && image.format != zelplat::kImageFormatA8R8G8B8))
        return false;
    out = SPicture{};
    out.m_Width = image.width;
    out.m_Height = image.height;
    std::set<uint32_t> colours;
    const std::vector<uint8_t>& texels = image.levels[0];
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = &texels[(static_cast<std::size_t>(y) * image.width + x) * 4];
            const uint32_t rgb = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            if (rgb == kBackground) continue;
            ++out.m_Drawn;
            colours.insert(rgb);
            out.m_Left = std::min(out.m_Left, x);
            out.m_Right = std::max(out.m_Right, x);
            out.m_Top = std::min(out.m_Top, y);
            out.m_Bottom = std::max(out.m_Bottom, y);
        }
    out.m_Colours = colours.size();
    return true;
}

class ZelviewTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_Models = ZEL_ASSIMP_MODELS;
        std::string pattern = (fs::temp_directory_path() / "zelview_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << pattern;
        m_Dir = pattern;
        // The render constants and default settings a game ships beside itself.
        const char* data = std::getenv("ZELCORE_TEST_DATA");
        for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
            fs::copy_file(fs::path(data ? data : "data") / file, m_Dir / file);
    }
    void TearDown() override
    {
        if (!m_Dir.empty()) fs::remove_all(m_Dir);
    }

    // Converts a sample model into "model.zelm" and reads what it holds.
    void Convert(const char* sample)
    {
        if (m_Models.empty() || !fs::exists(m_Models / sample))
            GTEST_SKIP() << "assimp's sample models (assimp-testmodels) are not installed";
        const SRun run = RunTool(ZELCONV_EXE, m_Dir, Quoted(m_Models / sample) + " model.zelm");
        ASSERT_EQ(0, run.m_Exit) << run.m_Output;
        std::string error;
        ASSERT_TRUE(zeltest::ParseZelm(zeltest::ReadFileBytes((m_Dir / "model.zelm").string()), m_File, error))
            << error;
    }

    // The draws (one a material, one for a model without any) and the triangles of a model.
    static void Figures(const zeltest::SParsedModel& model, unsigned& draws, unsigned& triangles)
    {
        draws += static_cast<unsigned>(std::max<std::size_t>(model.m_Materials.size(), 1));
        triangles += model.m_VertexCount / 3;
    }

    fs::path m_Models;
    fs::path m_Dir;
    zeltest::SParsedFile m_File;
};

class ZelviewSampleTest : public ZelviewTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZelviewSampleTest, ScreenshotShowsTheWholeModelLitAndFramed)
{
    Convert(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    const SRun run = RunTool(ZELVIEW_EXE, m_Dir, "model.zelm --screenshot shot.png --frames 3");
    ASSERT_EQ(0, run.m_Exit) << run.m_Output;
    SPicture picture;
    ASSERT_TRUE(ReadPicture(m_Dir / "shot.png", picture)) << run.m_Output;
    EXPECT_EQ(kWidth, picture.m_Width);
    EXPECT_EQ(kHeight, picture.m_Height);
    const std::size_t area = std::size_t(kWidth) * kHeight;
    // Not blank, and not a screen filled by a camera inside the model.
    EXPECT_GT(picture.m_Drawn, area / 50) << run.m_Output;
    EXPECT_LT(picture.m_Drawn, area * 9 / 10);
    // Lit and textured surfaces shade: far more than a flat fill's colours.
    EXPECT_GT(picture.m_Colours, 64u);
    // Framed: the model is whole (off every edge) and sits about the middle.
    EXPECT_GT(picture.m_Left, 0u);
    EXPECT_GT(picture.m_Top, 0u);
    EXPECT_LT(picture.m_Right, kWidth - 1);
    EXPECT_LT(picture.m_Bottom, kHeight - 1);
    const double centreX = (picture.m_Left + picture.m_Right) / 2.0, centreY = (picture.m_Top + picture.m_Bottom) / 2.0;
    EXPECT_NEAR(kWidth / 2.0, centreX, kWidth * 0.15);
    EXPECT_NEAR(kHeight / 2.0, centreY, kHeight * 0.15);
    EXPECT_GT(std::max(picture.m_Right - picture.m_Left, picture.m_Bottom - picture.m_Top), kHeight / 3);

    unsigned expectedDraws = 0, expectedTriangles = 0, draws = 0, triangles = 0;
    for (const zeltest::SParsedModel& model : m_File.m_Models)
        Figures(model, expectedDraws, expectedTriangles);
    ASSERT_TRUE(ReadFrameFigures(run.m_Output, draws, triangles)) << run.m_Output;
    EXPECT_EQ(expectedDraws, draws);
    EXPECT_EQ(expectedTriangles, triangles);
}

INSTANTIATE_TEST_SUITE_P(SampleModels, ZelviewSampleTest,
                         ::testing::Values("Collada/duck.dae", "glTF2/BoxTextured-glTF/BoxTextured.gltf",
                                           "OBJ/spider.obj"));

TEST_F(ZelviewTest, DrawsOnlyTheModelNamedOrNumbered)
{
    Convert("glTF/CesiumMilkTruck/CesiumMilkTruck.gltf");
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_GE(m_File.m_Models.size(), 2u);
    for (std::size_t i = 0; i < m_File.m_Models.size(); ++i) {
        const zeltest::SParsedModel& model = m_File.m_Models[i];
        unsigned expectedDraws = 0, expectedTriangles = 0;
        Figures(model, expectedDraws, expectedTriangles);
        for (const std::string& which : {std::to_string(i), Quoted(model.m_Name)}) {
            fs::remove(m_Dir / "shot.png");
            const SRun run = RunTool(ZELVIEW_EXE, m_Dir, "model.zelm " + which + " --screenshot shot.png");
            ASSERT_EQ(0, run.m_Exit) << which << "\n" << run.m_Output;
            unsigned draws = 0, triangles = 0;
            ASSERT_TRUE(ReadFrameFigures(run.m_Output, draws, triangles)) << run.m_Output;
            EXPECT_EQ(expectedDraws, draws) << which;
            EXPECT_EQ(expectedTriangles, triangles) << which;
            SPicture picture;
            ASSERT_TRUE(ReadPicture(m_Dir / "shot.png", picture)) << which;
            EXPECT_GT(picture.m_Drawn, 0u) << which;
        }
    }
}

// The screenshot's pixels, to compare two runs.
std::vector<uint8_t> ReadTexels(const fs::path& png)
{
    const std::vector<unsigned char> bytes = zeltest::ReadFileBytes(png.string());
    zelplat::DecodedImage image;
    if (bytes.empty() || !zelplat::DecodeImage(bytes.data(), bytes.size(), image) || image.levels.empty()) return {};
    return image.levels[0];
}

TEST_F(ZelviewTest, AnimatedFilePlaysItsFirstAnimationAndThePoseMoves)
{
    if (m_Models.empty() || !fs::exists(m_Models / "X/Testwuson.X"))
        GTEST_SKIP() << "assimp's sample models (assimp-testmodels) are not installed";
    const SRun convert =
        RunTool(ZELCONV_EXE, m_Dir, "--animated " + Quoted(m_Models / "X/Testwuson.X") + " character.zel");
    ASSERT_EQ(0, convert.m_Exit) << convert.m_Output;
    std::vector<uint8_t> shots[2];
    const int frames[2] = {1, 15};
    for (int i = 0; i < 2; ++i) {
        const std::string shot = "shot" + std::to_string(frames[i]) + ".png";
        const SRun run =
            RunTool(ZELVIEW_EXE, m_Dir, "character.zel --screenshot " + shot + " --frames " + std::to_string(frames[i]));
        ASSERT_EQ(0, run.m_Exit) << run.m_Output;
        // The first animation's name in the title, and the bone groups drawn.
        EXPECT_NE(std::string::npos, run.m_Output.find("character.zel [Wuson_Run] - ")) << run.m_Output;
        unsigned draws = 0, triangles = 0;
        ASSERT_TRUE(ReadFrameFigures(run.m_Output, draws, triangles)) << run.m_Output;
        EXPECT_GT(draws, 1u);
        EXPECT_EQ(3732u, triangles);
        SPicture picture;
        ASSERT_TRUE(ReadPicture(m_Dir / shot, picture));
        EXPECT_GT(picture.m_Drawn, std::size_t(kWidth) * kHeight / 50) << shot;
        shots[i] = ReadTexels(m_Dir / shot);
    }
    ASSERT_EQ(shots[0].size(), shots[1].size());
    std::size_t changed = 0;
    for (std::size_t t = 0; t < shots[0].size(); t += 4)
        changed += std::memcmp(&shots[0][t], &shots[1][t], 3) != 0;
    EXPECT_GT(changed, std::size_t(kWidth) * kHeight / 500) << "the pose did not move";
    // A fixed step a frame: the same run gives the same picture.
    const SRun again = RunTool(ZELVIEW_EXE, m_Dir, "character.zel --screenshot again.png --frames 15");
    ASSERT_EQ(0, again.m_Exit) << again.m_Output;
    EXPECT_EQ(shots[1], ReadTexels(m_Dir / "again.png"));
}

TEST_F(ZelviewTest, ModelTheFileLacksFailsWithoutAPicture)
{
    Convert("glTF/TwoBoxes/TwoBoxes.gltf");
    if (IsSkipped() || HasFatalFailure()) return;
    for (const std::string& which : {std::to_string(m_File.m_Models.size()), std::string("NoSuchModel")}) {
        const SRun run = RunTool(ZELVIEW_EXE, m_Dir, "model.zelm " + which + " --screenshot shot.png");
        EXPECT_EQ(1, run.m_Exit) << which << "\n" << run.m_Output;
        EXPECT_FALSE(fs::exists(m_Dir / "shot.png")) << which;
    }
}

TEST_F(ZelviewTest, FileThatIsNoModelFailsWithoutAPicture)
{
    {
        std::ofstream text(m_Dir / "notes.zelm");
        text << "not a model file";
    }
    for (const char* file : {"notes.zelm", "missing.zelm"}) {
        const SRun run = RunTool(ZELVIEW_EXE, m_Dir, std::string(file) + " --screenshot shot.png");
        EXPECT_EQ(1, run.m_Exit) << file << "\n" << run.m_Output;
        EXPECT_NE(std::string::npos, run.m_Output.find(file)) << run.m_Output;
        EXPECT_FALSE(fs::exists(m_Dir / "shot.png")) << file;
    }
}

TEST_F(ZelviewTest, BadCommandLineShowsTheUsage)
{
    const char* const lines[] = {
        "",                                      // no file
        "model.zelm --frames 0",                 // no frame to draw
        "model.zelm --frames 3x",                // not a number
        "model.zelm --frames -2",                // negative
        "model.zelm --screenshot",               // no file for the picture
        "model.zelm --zoom 2",                   // an option it does not know
        "model.zelm 0 extra --screenshot s.png", // a third name
    };
    for (const char* line : lines) {
        const SRun run = RunTool(ZELVIEW_EXE, m_Dir, line);
        EXPECT_EQ(2, run.m_Exit) << line << "\n" << run.m_Output;
        EXPECT_NE(std::string::npos, run.m_Output.find("zelview")) << line;
        EXPECT_FALSE(fs::exists(m_Dir / "s.png")) << line;
    }
}

} // namespace
