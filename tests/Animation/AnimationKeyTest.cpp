// Keyframe tracks: key order, the blend between keys, the forward step and the
// bisection, holding the last key, the frame a bound track writes, copies, and
// every refusal with its message.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Animation/AnimationFrame.h"
#include "Animation/AnimationKey.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using zelmath::Mat4f;
using namespace zelplat::literals;

namespace {

// Exposes the state the playback moves.
class Track : public CAnimationKey {
  public:
    using CAnimationKey::FindInterval;
    float EndTime() const { return m_EndTime; }
    float CurrentTime() const { return m_CurrentTime; }
    // The key playback stands on. Within the track it is the first key of the current interval;
    // once a time past the end has been held it is the last key's own index.
    DWORD CurrentKey() const { return m_CurrentKey; }
};

// A matrix whose entries all differ: entry i of key k is 100k + i + 1.
Mat4f KeyMatrix(int k)
{
    // The ranges do not overlap: key 0 holds 1 to 16 and key 1 holds 101 to 116. A swapped entry
    // or a neighbouring key therefore changes the comparison instead of passing by chance.
    Mat4f m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(100 * k + i + 1);
    return m;
}

// The expected value for the tests below, which compare it with ==. A weight f of 0 gives a and 1
// gives b; one outside that range extrapolates, as the test before the first key needs.
Mat4f Blend(const Mat4f& a, const Mat4f& b, float f)
{
    Mat4f out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = (1.0f - f) * a.m[i] + f * b.m[i];
    return out;
}

// Keys k at the given times, key k's matrix KeyMatrix(k).
void Fill(CAnimationKey& track, std::initializer_list<float> times)
{
    int k = 0;
    // The key number follows the order of the list, not the order of the times. A failed
    // ASSERT_TRUE leaves only this helper, so the calling test still runs on with fewer keys.
    for (float t : times)
        ASSERT_TRUE(track.AddKeyFrame(t, KeyMatrix(k++)));
}

Mat4f Current(const CAnimationKey& track)
{
    Mat4f m;
    track.GetCurrentMatrix(m);
    return m;
}

// One NaN or infinity in an entry is enough to fail. It is checked apart from the equality tests
// so that a division by zero shows itself as such.
bool AllFinite(const Mat4f& m)
{
    for (float v : m.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

} // namespace

TEST(AnimationKey, NewTrackIsEmptyUnboundAndIdentity)
{
    Track track;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(track.GetNameFrame())), u"");
    EXPECT_EQ(track.GetCountKeyFrame(), 0u);
    EXPECT_EQ(track.GetBeginTime(), 0.0f);
    EXPECT_EQ(track.GetEndTime(), 0.0f);
    EXPECT_EQ(track.GetFrame(), nullptr);
    EXPECT_EQ(Current(track), Mat4f::Identity());
    // A value that differs from a fresh key index. Without keys there is no interval to name, so
    // the search must answer false even for a valid time.
    DWORD index = 7;
    EXPECT_FALSE(track.FindInterval(1.0f, index));
}

TEST(AnimationKey, BlendsEntryByEntryInTheInterval)
{
    Track track;
    Fill(track, {0, 1, 2, 3});
    // The time lies halfway between keys 1 and 2, so entry 0 becomes 0.5 * 101 + 0.5 * 201 = 151.
    // The current key is the left end of that interval.
    ASSERT_TRUE(track.SetCurrentTime(1.5f));
    EXPECT_EQ(Current(track), Blend(KeyMatrix(1), KeyMatrix(2), 0.5f));
    EXPECT_EQ(track.CurrentKey(), 1u);
    EXPECT_EQ(track.CurrentTime(), 1.5f);

    // Going back uses the bisection.
    ASSERT_TRUE(track.SetCurrentTime(0.25f));
    // A quarter of the way from key 0 to key 1: entry 0 is 0.75 * 1 + 0.25 * 101 = 26.
    EXPECT_EQ(Current(track), Blend(KeyMatrix(0), KeyMatrix(1), 0.25f));
    EXPECT_EQ(track.CurrentKey(), 0u);
}

TEST(AnimationKey, ForwardStepAndBisectionAgreeOnEveryTime)
{
    // One track only moves forward through the loop. The other is never moved itself; it is the
    // source of the copies and answers GetMatrix.
    Track forward, random;
    // Uneven gaps and two keys at time 1 make the search do more than count steps: a move may pass
    // no key, one key or the equal pair.
    Fill(forward, {0, 0.5f, 1, 1, 2, 4, 4.5f});
    Fill(random, {0, 0.5f, 1, 1, 2, 4, 4.5f});
    for (int step = 0; step <= 50; ++step) {
        // Steps of 0.09 run from 0 to about 4.5, the last key's time, and mostly fall between
        // keys.
        const float t = 0.09f * static_cast<float>(step);
        ASSERT_TRUE(forward.SetCurrentTime(t));
        // A fresh copy starts at time 0 and key 0, so it may take either road;
        // going through 0 first forces the bisection for the real time.
        Track fresh = random;
        // With playback at the last key's time, a smaller t is a move back, which the forward step
        // cannot serve.
        ASSERT_TRUE(fresh.SetCurrentTime(4.5f));
        ASSERT_TRUE(fresh.SetCurrentTime(t));
        EXPECT_EQ(Current(forward), Current(fresh)) << "time " << t;
        // The index is compared as well as the matrix, since at a shared key time two neighbouring
        // intervals can give the same matrix.
        EXPECT_EQ(forward.CurrentKey(), fresh.CurrentKey()) << "time " << t;
        Mat4f m;
        ASSERT_TRUE(random.GetMatrix(t, m));
        // Past the end the two calls differ on purpose: SetCurrentTime holds the last key and
        // GetMatrix starts over. They can be compared only up to the last key's time.
        if (t <= 4.5f) {
            EXPECT_EQ(m, Current(forward)) << "time " << t;
        }
    }
}

TEST(AnimationKey, TheLastKeyIsHeldAtAndPastTheEnd)
{
    Track track;
    Fill(track, {0, 1, 2, 3});
    // Exactly at the end the time still belongs to the interval from key 2 to key 3, with a weight
    // of 1. The matrix is key 3's while the index stays 2.
    ASSERT_TRUE(track.SetCurrentTime(3.0f));
    EXPECT_EQ(Current(track), KeyMatrix(3));
    EXPECT_EQ(track.CurrentKey(), 2u);

    // Past the end the stored time is cut back to 3 and the index moves onto the last key, so 5 is
    // not remembered.
    ASSERT_TRUE(track.SetCurrentTime(5.0f));
    EXPECT_EQ(Current(track), KeyMatrix(3));
    EXPECT_EQ(track.CurrentTime(), 3.0f);
    EXPECT_EQ(track.CurrentKey(), 3u);
}

TEST(AnimationKey, GetMatrixPastTheEndStartsOverAndChangesNothing)
{
    Track track;
    Fill(track, {0, 1, 2, 3});
    ASSERT_TRUE(track.SetCurrentTime(1.5f));
    Mat4f m;
    // The track ends at 3. A remainder would turn 5 into 2 and give key 2's matrix, but the
    // expected answer is key 0's.
    ASSERT_TRUE(track.GetMatrix(5.0f, m));
    EXPECT_EQ(m, KeyMatrix(0));
    ASSERT_TRUE(track.GetMatrix(2.5f, m));
    EXPECT_EQ(m, Blend(KeyMatrix(2), KeyMatrix(3), 0.5f));
    // Two queries at other times must leave the playback where 1.5 put it: matrix, key and time.
    EXPECT_EQ(Current(track), Blend(KeyMatrix(1), KeyMatrix(2), 0.5f));
    EXPECT_EQ(track.CurrentKey(), 1u);
    EXPECT_EQ(track.CurrentTime(), 1.5f);
}

TEST(AnimationKey, OneKeyGivesItsMatrixForEveryTime)
{
    for (float t : {0.0f, 0.5f, 2.0f, 100.0f}) {
        // A new track for each time, so that no result depends on where an earlier call left the
        // playback.
        Track track;
        ASSERT_TRUE(track.AddKeyFrame(2.0f, KeyMatrix(4)));
        ASSERT_TRUE(track.SetCurrentTime(t));
        EXPECT_EQ(Current(track), KeyMatrix(4));
        // With a single key there is no interval to blend. The stored time becomes that key's
        // time, whether the asked time was before it, on it or after it.
        EXPECT_EQ(track.CurrentTime(), 2.0f);
        Mat4f m;
        ASSERT_TRUE(track.GetMatrix(t, m));
        EXPECT_EQ(m, KeyMatrix(4));
    }
}

TEST(AnimationKey, BeforeTheFirstKeyTheFirstIntervalIsExtrapolated)
{
    Track track;
    Fill(track, {1, 2});
    ASSERT_TRUE(track.SetCurrentTime(0.5f));
    // The weight is (0.5 - 1) / (2 - 1) = -0.5, so entry 0 becomes 1.5 * 1 - 0.5 * 101 = -49. The
    // first key is not held the way the last one is.
    EXPECT_EQ(Current(track), Blend(KeyMatrix(0), KeyMatrix(1), -0.5f));
    EXPECT_EQ(track.CurrentKey(), 0u);
}

TEST(AnimationKey, KeysAreSortedAndEqualTimesKeepTheirOrder)
{
    Track track;
    ASSERT_TRUE(track.AddKeyFrame(2.0f, KeyMatrix(2)));
    ASSERT_TRUE(track.AddKeyFrame(0.0f, KeyMatrix(0)));
    ASSERT_TRUE(track.AddKeyFrame(1.0f, KeyMatrix(1)));
    // Same time as the key before it. It must go behind that one, which the matrix order 0, 1, 5,
    // 2 below shows.
    ASSERT_TRUE(track.AddKeyFrame(1.0f, KeyMatrix(5)));
    ASSERT_EQ(track.GetCountKeyFrame(), 4u);
    const float times[] = {0, 1, 1, 2};
    const int matrices[] = {0, 1, 5, 2};
    for (DWORD i = 0; i < 4; ++i) {
        // No stored key can have a negative time, so a value left unwritten would fail the
        // comparison.
        float t = -1;
        Mat4f m;
        ASSERT_TRUE(track.GetKeyFrame(i, t, m));
        EXPECT_EQ(t, times[i]);
        EXPECT_EQ(m, KeyMatrix(matrices[i]));
    }
    EXPECT_EQ(track.GetBeginTime(), 0.0f);
    EXPECT_EQ(track.GetEndTime(), 2.0f);
    // The latest key was added first. The stored end must stay at 2 when the earlier times follow
    // it.
    EXPECT_EQ(track.EndTime(), 2.0f);
}

TEST(AnimationKey, FindIntervalByBisection)
{
    Track track;
    Fill(track, {0, 1, 1, 2, 3});
    struct Case {
        float time;
        // The answer is the last key at or before the time, but never the last key of the track,
        // since an interval needs a key after it. Time 1 gives 2, the second of the equal keys,
        // and both 3 and 9 give 3 out of five keys.
        DWORD index;
    } cases[] = {{0.0f, 0}, {0.5f, 0}, {1.0f, 2}, {1.5f, 2}, {2.0f, 3}, {2.9f, 3}, {3.0f, 3}, {9.0f, 3}};
    for (const Case& c : cases) {
        DWORD index = 99;
        ASSERT_TRUE(track.FindInterval(c.time, index));
        EXPECT_EQ(index, c.index) << "time " << c.time;
    }
    Track two;
    Fill(two, {1, 5});
    DWORD index = 99;
    // Two keys have one interval, so even a time far past the end can only give 0.
    ASSERT_TRUE(two.FindInterval(9.0f, index));
    EXPECT_EQ(index, 0u);
}

TEST(AnimationKey, ATimeOnTwoEqualKeysLiesInTheIntervalAfterThem)
{
    Track track;
    Fill(track, {0, 1, 1, 2});
    // Keys 1 and 2 both stand at time 1. The interval from key 2 to key 3 is chosen with weight 0,
    // so key 2's matrix comes out and key 1 is passed over.
    ASSERT_TRUE(track.SetCurrentTime(1.0f));
    EXPECT_EQ(track.CurrentKey(), 2u);
    EXPECT_EQ(Current(track), KeyMatrix(2));
}

// Keys of equal time at the end or the start of a track leave an interval of
// length zero; the later key holds there instead of a division by zero.
TEST(AnimationKey, AnEmptyIntervalGivesTheLaterKeyNotNaN)
{
    struct Case {
        std::initializer_list<float> times;
        float time;
        // In turn: both keys equal, the equal pair at the end, and a time before an equal pair at
        // the start. In the last case interval 0 has no length, and key 1 is expected instead of
        // an extrapolation.
        int key;
    } cases[] = {{{0, 0}, 0.0f, 1}, {{0, 1, 1}, 1.0f, 2}, {{1, 1, 2}, 0.5f, 1}};
    for (const Case& c : cases) {
        Track track;
        Fill(track, c.times);
        ASSERT_TRUE(track.SetCurrentTime(c.time));
        // Dividing by the interval's length would give 0 / 0 or -0.5 / 0 here. GetMatrix is
        // checked below as well, because it has to meet the same case.
        EXPECT_TRUE(AllFinite(Current(track)));
        EXPECT_EQ(Current(track), KeyMatrix(c.key));
        Mat4f m;
        ASSERT_TRUE(track.GetMatrix(c.time, m));
        EXPECT_EQ(m, KeyMatrix(c.key));
    }
}

TEST(AnimationKey, ABoundTrackWritesItsFrameAndAnUnboundOneDoesNot)
{
    CAnimationFrame frame;
    // A matrix that no blend of the two keys can give, so any write to the frame is seen.
    const Mat4f initial = Mat4f::Translation(7, 8, 9);
    frame.m_LocalMatrix = initial;
    Track track;
    Fill(track, {0, 2});

    ASSERT_TRUE(track.SetCurrentTime(1.0f));
    EXPECT_EQ(frame.m_LocalMatrix, initial);

    track.SetFrame(&frame);
    EXPECT_EQ(track.GetFrame(), &frame);
    ASSERT_TRUE(track.SetCurrentTime(1.5f));
    // The weight is 1.5 / 2 = 0.75, so entry 0 is 0.25 * 1 + 0.75 * 101 = 76.
    EXPECT_EQ(frame.m_LocalMatrix, Blend(KeyMatrix(0), KeyMatrix(1), 0.75f));
    ASSERT_TRUE(track.SetCurrentTime(8.0f));
    EXPECT_EQ(frame.m_LocalMatrix, KeyMatrix(1));

    // GetMatrix leaves the frame alone.
    frame.m_LocalMatrix = initial;
    Mat4f m;
    ASSERT_TRUE(track.GetMatrix(0.5f, m));
    EXPECT_EQ(frame.m_LocalMatrix, initial);

    // Taking the binding away leaves the last matrix in the frame and stops further writes, though
    // the track itself still moves.
    track.SetFrame(nullptr);
    ASSERT_TRUE(track.SetCurrentTime(1.0f));
    EXPECT_EQ(frame.m_LocalMatrix, initial);
}

TEST(AnimationKey, ACopyHasTheKeysButIsUnboundAndAtTheStart)
{
    CAnimationFrame frame;
    Track track;
    track.SetNameFrame(u"Bone01"_w);
    Fill(track, {0, 1, 2});
    track.SetFrame(&frame);
    ASSERT_TRUE(track.SetCurrentTime(1.5f));

    Track copied(track);
    Track assigned;
    // The target of the assignment has a key, a binding and a playback time of its own, so the
    // assignment must replace old state and not just fill an empty track.
    ASSERT_TRUE(assigned.AddKeyFrame(9.0f, KeyMatrix(9)));
    assigned.SetFrame(&frame);
    ASSERT_TRUE(assigned.SetCurrentTime(9.0f));
    assigned = track;
    for (Track* copy : {&copied, &assigned}) {
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(copy->GetNameFrame())), u"Bone01");
        EXPECT_EQ(copy->GetCountKeyFrame(), 3u);
        EXPECT_EQ(copy->EndTime(), 2.0f);
        EXPECT_EQ(copy->GetFrame(), nullptr);
        EXPECT_EQ(copy->CurrentTime(), 0.0f);
        EXPECT_EQ(copy->CurrentKey(), 0u);
        // The source stands at 1.5 with a blended matrix. A copy starts from identity and computes
        // a matrix only when its time is set.
        EXPECT_EQ(Current(*copy), Mat4f::Identity());
        // The tracks bound above have already written to this frame, so it is reset before the
        // copy moves.
        frame.m_LocalMatrix = Mat4f::Identity();
        ASSERT_TRUE(copy->SetCurrentTime(0.5f));
        EXPECT_EQ(frame.m_LocalMatrix, Mat4f::Identity());
    }
}

TEST(AnimationKey, ReleaseReturnsToANewTrack)
{
    CAnimationFrame frame;
    Track track;
    track.SetNameFrame(u"Bone01"_w);
    Fill(track, {0, 1, 2});
    track.SetFrame(&frame);
    ASSERT_TRUE(track.SetCurrentTime(1.5f));
    // The track has a name, keys, a binding and a playback position, so each of the checks below
    // would fail if Release left that part alone.
    EXPECT_EQ(track.Release(), 0);
    EXPECT_EQ(track.GetNameFrame()[0], 0);
    EXPECT_EQ(track.GetCountKeyFrame(), 0u);
    EXPECT_EQ(track.EndTime(), 0.0f);
    EXPECT_EQ(track.CurrentTime(), 0.0f);
    EXPECT_EQ(track.CurrentKey(), 0u);
    EXPECT_EQ(track.GetFrame(), nullptr);
    EXPECT_EQ(Current(track), Mat4f::Identity());
}

TEST(AnimationKey, InvalidTimesAreRefusedWithTheirMessages)
{
    // NaN compares false with everything, so a test for a negative time alone would let it
    // through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Track track;
    track.SetNameFrame(u"Hand"_w);
    Fill(track, {0, 1});
    ASSERT_TRUE(track.SetCurrentTime(0.5f));
    const Mat4f before = Current(track);

    for (float bad : {-0.5f, nan}) {
        std::string text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.SetCurrentTime(bad)); });
        EXPECT_NE(text.find("SetCurrentTime. Invalid time. Name: Hand"), std::string::npos) << text;
        // A known matrix, to show that a refused call leaves the caller's output untouched.
        Mat4f m = KeyMatrix(7);
        text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.GetMatrix(bad, m)); });
        EXPECT_NE(text.find("GetMatrix. Invalid time. Name: Hand"), std::string::npos) << text;
        EXPECT_EQ(m, KeyMatrix(7));
    }
    // Infinity is refused for a key: an interval that ends there would have no finite length to
    // divide by.
    for (float bad : {-0.5f, nan, inf}) {
        const std::string text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.AddKeyFrame(bad, KeyMatrix(3))); });
        EXPECT_NE(text.find("AddKeyFrame. Invalid time. Name: Hand"), std::string::npos) << text;
    }
    EXPECT_EQ(track.GetCountKeyFrame(), 2u);
    // Neither the refused times nor the refused keys may disturb the playback, which still stands
    // halfway between the two keys.
    EXPECT_EQ(Current(track), before);
    EXPECT_EQ(track.CurrentTime(), 0.5f);
}

TEST(AnimationKey, ATrackWithoutKeysCannotGiveAMatrix)
{
    Track track;
    track.SetNameFrame(u"Empty"_w);
    std::string text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.SetCurrentTime(1.0f)); });
    EXPECT_NE(text.find("SetCurrentTime. Invalid time. Name: Empty"), std::string::npos) << text;
    Mat4f m;
    // Time 0 is valid in itself. It is refused because there is no key to take a matrix from,
    // under the same message as a bad time.
    text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.GetMatrix(0.0f, m)); });
    EXPECT_NE(text.find("GetMatrix. Invalid time. Name: Empty"), std::string::npos) << text;
}

TEST(AnimationKey, GetKeyFrameRefusesAnIndexAtTheCount)
{
    Track track;
    track.SetNameFrame(u"Foot"_w);
    Fill(track, {0, 1});
    float t = 42.0f;
    Mat4f m = KeyMatrix(7);
    // With two keys the valid indices are 0 and 1, so 2 is the first one refused. Both outputs
    // keep the values given above.
    const std::string text = zeltest::ReportsOf([&] { EXPECT_FALSE(track.GetKeyFrame(2, t, m)); });
    EXPECT_NE(text.find("GetKeyFrame. Invalid index = 2. Name: Foot"), std::string::npos) << text;
    EXPECT_EQ(t, 42.0f);
    EXPECT_EQ(m, KeyMatrix(7));
}

TEST(AnimationKey, AnEmptyNameIsRefusedAndTheOldOneKept)
{
    Track track;
    track.SetNameFrame(u"Spine"_w);
    // The cast gives both entries of the list one type; a bare nullptr beside a pointer would
    // leave the loop's element type undeduced.
    for (const unsigned short* bad : {static_cast<const unsigned short*>(nullptr), u""_w}) {
        const std::string text = zeltest::ReportsOf([&] { track.SetNameFrame(bad); });
        EXPECT_NE(text.find("SetNameFrame. Invalid name frame."), std::string::npos) << text;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(track.GetNameFrame())), u"Spine");
    }
}
