// Sampling an assimp channel into matrix keys: one key at every time any of
// position, rotation and scaling has one, each part interpolated there as
// assimp interpolates it, a key at 0, and nothing before 0.
#include <cmath>

#include <gtest/gtest.h>

#include "AnimationSampler.h"
#include "SceneImport.h"

namespace {

// A channel that owns its keys for the length of a test.
struct SChannel {
    std::vector<aiVectorKey> m_Positions, m_Scalings;
    std::vector<aiQuatKey> m_Rotations;
    aiNodeAnim m_Anim;

    SChannel() = default;
    SChannel(const SChannel&) = delete;
    ~SChannel()
    {
        // aiNodeAnim frees its arrays: give them back to the vectors' care.
        m_Anim.mPositionKeys = nullptr;
        m_Anim.mRotationKeys = nullptr;
        m_Anim.mScalingKeys = nullptr;
    }
    aiNodeAnim& Anim()
    {
        m_Anim.mNumPositionKeys = static_cast<unsigned>(m_Positions.size());
        m_Anim.mPositionKeys = m_Positions.data();
        m_Anim.mNumRotationKeys = static_cast<unsigned>(m_Rotations.size());
        m_Anim.mRotationKeys = m_Rotations.data();
        m_Anim.mNumScalingKeys = static_cast<unsigned>(m_Scalings.size());
        m_Anim.mScalingKeys = m_Scalings.data();
        return m_Anim;
    }
};

const zelplat::WString kFrame = {'a', 'r', 'm'};

aiQuaternion AboutZ(float angle)
{
    return aiQuaternion(aiVector3D(0, 0, 1), angle);
}

} // namespace

TEST(AnimationSamplerTest, KeysAtEveryPartsTimesWithThePartsInterpolated)
{
    SChannel c;
    c.m_Positions = {aiVectorKey(10, aiVector3D(0, 0, 0)), aiVectorKey(30, aiVector3D(4, 0, 0))};
    c.m_Rotations = {aiQuatKey(10, AboutZ(0)), aiQuatKey(20, AboutZ(1.0f))};
    c.m_Scalings = {aiVectorKey(10, aiVector3D(2, 2, 2))};
    const zelconv::SZelTrack track = zelconv::SampleChannel(c.Anim(), 10.0, kFrame);

    EXPECT_EQ(track.m_FrameName, kFrame);
    ASSERT_EQ(track.m_Keys.size(), 4u);
    const float times[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(track.m_Keys[i].m_Time, times[i]);
    // At 0, before every part's first key, the first keys hold.
    EXPECT_EQ(track.m_Keys[0].m_Matrix, track.m_Keys[1].m_Matrix);
    // At 20 ticks: half way along the positions, the rotation's second key,
    // the one scaling: row vectors, so the translation is in the last row.
    const zelmath::Mat4f& m = track.m_Keys[2].m_Matrix;
    EXPECT_NEAR(m.m[12], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[0], 2 * std::cos(1.0f), 1e-5f);
    EXPECT_NEAR(m.m[1], 2 * std::sin(1.0f), 1e-5f);
    EXPECT_NEAR(m.m[4], -2 * std::sin(1.0f), 1e-5f);
    EXPECT_EQ(m, zelconv::ToEngineMatrix(zelconv::ChannelTransform(c.Anim(), 20)));
    // Past the rotation's last key it holds; the position goes on to its end.
    EXPECT_NEAR(track.m_Keys[3].m_Matrix.m[12], 4.0f, 1e-5f);
    EXPECT_NEAR(track.m_Keys[3].m_Matrix.m[1], 2 * std::sin(1.0f), 1e-5f);
}

TEST(AnimationSamplerTest, RotationsBlendSphericallyBetweenKeys)
{
    SChannel c;
    c.m_Rotations = {aiQuatKey(0, AboutZ(0)), aiQuatKey(4, AboutZ(2.0f))};
    c.m_Positions = {aiVectorKey(1, aiVector3D(0, 0, 0))};
    const zelconv::SZelTrack track = zelconv::SampleChannel(c.Anim(), 1.0, kFrame);
    ASSERT_EQ(track.m_Keys.size(), 3u);
    // A quarter of the way: a quarter of the angle, at unit length.
    EXPECT_NEAR(track.m_Keys[1].m_Matrix.m[0], std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(track.m_Keys[1].m_Matrix.m[1], std::sin(0.5f), 1e-5f);
}

TEST(AnimationSamplerTest, KeysBeforeTheStartBecomeThePoseAtZero)
{
    SChannel c;
    c.m_Positions = {aiVectorKey(-2, aiVector3D(-2, 0, 0)), aiVectorKey(2, aiVector3D(2, 0, 0))};
    const zelconv::SZelTrack track = zelconv::SampleChannel(c.Anim(), 1.0, kFrame);
    ASSERT_EQ(track.m_Keys.size(), 2u);
    EXPECT_EQ(track.m_Keys[0].m_Time, 0.0f);
    EXPECT_NEAR(track.m_Keys[0].m_Matrix.m[12], 0.0f, 1e-6f);
    EXPECT_EQ(track.m_Keys[1].m_Time, 2.0f);
}

TEST(AnimationSamplerTest, AChannelWithoutKeysGivesNoKeys)
{
    SChannel c;
    EXPECT_TRUE(zelconv::SampleChannel(c.Anim(), 1.0, kFrame).m_Keys.empty());
}
