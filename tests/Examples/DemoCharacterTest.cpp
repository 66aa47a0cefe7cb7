// The demo's character on the real device: assimp's Wuson converted by
// zelconv, loaded with the animation asked for (or the file's first), refused
// with a report for an animation it does not have, looping its animation by
// the animation's own length, and drawn where the camera looks.
#include <cmath>
#include <cstdlib>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "DemoCamera.h"
#include "DemoCharacter.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

namespace {

using zeltest::RenderSystemTest;

// Checks that a character loads, poses and draws from a file made for the test. Before a test body
// runs, SetUp converts the sample model into Wuson.zel in the working directory and opens the
// device, and the body then loads that file through m_Render. Poses are compared as copies of the
// bone matrices, while the drawing test counts pixels read back from a finished frame.
class DemoCharacter : public RenderSystemTest {
  protected:
    void SetUp() override
    {
        RenderSystemTest::SetUp();
        const std::filesystem::path model = std::filesystem::path(ZEL_ASSIMP_MODELS) / "X/Testwuson.X";
        // GTEST_SKIP returns from SetUp and the test body is not run, so a machine without the
        // models skips rather than fails.
        if (!std::filesystem::exists(model)) GTEST_SKIP() << "assimp's sample models are not installed";
        const std::string command =
            std::string("\"") + ZELCONV_EXE + "\" --animated \"" + model.string() + "\" Wuson.zel > zelconv.txt 2>&1";
        // std::system gives a wait status, not the exit code, hence the two macros below. The
        // converter's output goes to zelconv.txt.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        ASSERT_TRUE(Open());
    }

    // The bones' matrices of the pose.
    static std::vector<zelmath::Mat4f> Pose(const zeldemo::CDemoCharacter& character)
    {
        // Copies the matrices, so a pose kept here stays as it was when the character is posed
        // again.
        std::vector<zelmath::Mat4f> out;
        for (const zelcore::SAnimationBone& bone : character.Mesh().GetBones())
            out.push_back(bone.m_FinalMatrix);
        return out;
    }

    // The largest gap between matching matrix elements. Poses with different bone counts give 1e9,
    // which fails a closeness check; two empty poses give 0, which fails the check that the pose
    // moves.
    static float Difference(const std::vector<zelmath::Mat4f>& a, const std::vector<zelmath::Mat4f>& b)
    {
        float most = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            for (int k = 0; k < 16; ++k)
                most = std::max(most, std::fabs(a[i].m[k] - b[i].m[k]));
        return a.size() == b.size() ? most : 1e9f;
    }

    zeldemo::CDemoCharacter m_Character;
};

TEST_F(DemoCharacter, PlaysTheAnimationAskedForOrTheFirst)
{
    ASSERT_TRUE(m_Character.Load(*m_Render, ZW("Wuson.zel"), zelplat::WString(ZW("Wuson_Walk"))));
    EXPECT_EQ(zelplat::WString(ZW("Wuson")), m_Character.Name());
    EXPECT_EQ(zelplat::WString(ZW("Wuson_Walk")), m_Character.AnimationName());
    EXPECT_GT(m_Character.AnimationLength(), 0.5f);
    // An empty animation name selects the file's first one, here Wuson_Run.
    zeldemo::CDemoCharacter first;
    ASSERT_TRUE(first.Load(*m_Render, ZW("Wuson.zel"), zelplat::WString()));
    EXPECT_EQ(zelplat::WString(ZW("Wuson_Run")), first.AnimationName());
}

TEST_F(DemoCharacter, AnAnimationTheFileLacksIsReportedAndRefused)
{
    ClearReports();
    EXPECT_FALSE(m_Character.Load(*m_Render, ZW("Wuson.zel"), zelplat::WString(ZW("Wuson_Fly"))));
    EXPECT_TRUE(Reported("No animation Wuson_Fly in"));
    // Cleared again so that the next check cannot be met by a report from the first refusal.
    ClearReports();
    EXPECT_FALSE(m_Character.Load(*m_Render, ZW("nowhere.zel"), zelplat::WString()));
    EXPECT_TRUE(Reported("CDemoCharacter::Load. Load nowhere.zel."));
}

TEST_F(DemoCharacter, TheAnimationLoopsByItsLength)
{
    ASSERT_TRUE(m_Character.Load(*m_Render, ZW("Wuson.zel"), zelplat::WString(ZW("Wuson_Walk"))));
    const float length = m_Character.AnimationLength();
    m_Character.Pose(0.3f * length);
    const std::vector<zelmath::Mat4f> early = Pose(m_Character);
    // A different time in between shows that the pose depends on time; without it a frozen pose
    // would pass the loop check.
    m_Character.Pose(0.6f * length);
    EXPECT_GT(Difference(early, Pose(m_Character)), 1e-3f) << "the pose does not move";
    // 2.3 lengths is two whole loops plus 0.3, so the pose must match the one taken at 0.3.
    m_Character.Pose(2.3f * length);
    EXPECT_LT(Difference(early, Pose(m_Character)), 1e-3f) << "two loops later the pose differs";
}

TEST_F(DemoCharacter, DrawnAboutTheMiddleOfTheView)
{
    ASSERT_TRUE(m_Character.Load(*m_Render, ZW("Wuson.zel"), zelplat::WString(ZW("Wuson_Walk"))));
    zeldemo::CDemoCamera camera;
    // Cleared to black, so a pixel that reads 0 below counts as background.
    BeginFrame(0xFF000000);
    camera.Apply(*m_Render);
    m_Character.Draw(*m_Render, 0.5f);
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    int drawn = 0, far = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Pixel(x, y) == 0) continue;
            // Splits drawn pixels by a circle about the centre whose radius is a quarter of the
            // height.
            const float r = std::hypot(x - kWidth / 2.0f, y - kHeight / 2.0f);
            (r < kHeight / 4.0f ? drawn : far) += 1;
        }
    // The circle covers about 0.196 of the height squared and the bound is 0.0625 of it, so
    // roughly a third of the circle must be drawn.
    EXPECT_GT(drawn, kHeight * kHeight / 16) << "the middle of the view is empty";
    EXPECT_LT(far, drawn) << "the character lies away from the middle";
}

} // namespace
