// zelinfo on animated model files: the sub-meshes with their streams and bone
// groups, the bones, the frame tree and the animations of a sound file, and a
// corrupt file refused with a non-zero exit.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Render/MeshManager/ZelBuilder.h"

namespace fs = std::filesystem;

namespace {

// What one run of the tool left: its exit code, or -1 when there was none, and everything it
// printed.
struct SZelinfoRun {
    int m_Exit = -1;
    std::string m_Output;
};

class ZelinfoTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process number keeps test processes running at the same time apart. Tests within one
        // process run in turn and can share the name, because TearDown removes the folder.
        m_Dir = fs::temp_directory_path() / ("zel_zelinfo_" + std::to_string(getpid()));
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    // Stores the bytes as a file, runs the tool on it and returns what it printed. A second call
    // in the same test overwrites both the model and the log.
    SZelinfoRun Run(const std::vector<unsigned char>& bytes)
    {
        const fs::path file = m_Dir / "model.zel";
        // Binary mode keeps the bytes as they are. The temporary stream closes at the end of the
        // statement, before the tool opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const fs::path log = m_Dir / "out.txt";
        // The assignment in front of the command sets the variable for this one command, not for
        // the test process.
        const std::string command = std::string("ZELCORE_QUIET_DEBUG=1 \"") + ZELINFO_EXE + "\" \"" + file.string() +
                                    "\" > \"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        SZelinfoRun run;
        run.m_Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(log);
        run.m_Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return run;
    }

    fs::path m_Dir;
};

TEST_F(ZelinfoTest, PrintsSubMeshesBonesFramesAndAnimations)
{
    zeltest::SZelModelDesc model = zeltest::BendingBar();
    model.subMeshes[0].textures = {u"skin.png"};
    zeltest::SZelFrameDesc hand;
    hand.name = u"Hand";
    // Hand hangs below Arm, giving a tree three levels deep. It is a frame and not a bone, so the
    // expected bone count stays 2.
    model.frame.children[0].children.push_back(hand);
    const SZelinfoRun run = Run(zeltest::BuildZel({model}).bytes);
    EXPECT_EQ(0, run.m_Exit) << run.m_Output;
    // Each text is searched for on its own, so their order is not checked. The frame tree is one
    // text with its line breaks, which fixes both nesting and order. Bone group 1 starts at 6
    // because group 0 holds 2 triangles of 3 corners.
    for (const char* line :
         {"type 0x00C3 (Zel animated mesh), 1 model(s)", "body      12 vertices, 4 triangles, 1 sub-mesh(es)",
          "sub-mesh 0: 12 vertices, declaration \"XYZB1Normal\", setting \"MT_DIFFUSE_SOLID\"",
          "stream 0: type 1 (28 bytes), 12 vertices", "texture 0: \"skin.png\"",
          "bone group 0: start 0, 2 triangles, palette {0}", "bone group 1: start 6, 2 triangles, palette {0, 1}",
          "bones     2", "bone 1: \"Arm\"", "      \"Root\"\n        \"Arm\"\n          \"Hand\"\n", "animations 1",
          "animation 0: \"Bend\", 1 track(s)", "track 0: frame \"Arm\", 2 key(s), time 0 to 1"})
        EXPECT_NE(std::string::npos, run.m_Output.find(line)) << line << "\n" << run.m_Output;
}

TEST_F(ZelinfoTest, ACorruptModelIsRefused)
{
    zeltest::SZelFile file = zeltest::BuildZel({zeltest::BendingBar(), zeltest::BendingBar()});
    // The first record's bone count past the bytes; the count of models past the records.
    const std::size_t bones = file.records[0].bone;
    // The highest byte of a little-endian count: 0x7F makes it more than two thousand million, yet
    // still positive if read as signed.
    file.bytes[bones + 3] = 0x7F;
    // The two low bytes turn the count of 2 models into 65535.
    file.bytes[4] = 0xFF;
    file.bytes[5] = 0xFF;
    const SZelinfoRun run = Run(file.bytes);
    // An exact 1 separates an orderly refusal from a crash, which would end with another value.
    EXPECT_EQ(1, run.m_Exit) << run.m_Output;
    EXPECT_NE(std::string::npos, run.m_Output.find("corrupt: refused")) << run.m_Output;
    // The second record was left intact, so its absence shows that the tool stops at the first bad
    // one.
    EXPECT_EQ(std::string::npos, run.m_Output.find("model 1")) << run.m_Output;
}

} // namespace
