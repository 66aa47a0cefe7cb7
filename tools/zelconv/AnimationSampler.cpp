// Sampling assimp channels into matrix keys.
#include "AnimationSampler.h"

#include <algorithm>
#include <vector>

#include "SceneImport.h"

namespace zelconv {

namespace {

// The index of the last key at or before the time, and the blend towards the
// next one (0 before the first key, 1 after the last: the key is held).
template <typename Key> const Key& Interval(const Key* keys, unsigned count, double ticks, const Key*& next, double& f)
{
    // Needs at least one key, in rising time order; the callers turn away a count of 0.
    unsigned i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= ticks)
        ++i;
    next = i + 1 < count ? &keys[i + 1] : &keys[i];
    const double span = next->mTime - keys[i].mTime;
    // With keys at 0 and 10, tick 4 gives 0.4. An earlier tick clamps to 0. At the last key next
    // is that key itself, so the span is 0 and the division is skipped.
    f = span > 0.0 ? std::clamp((ticks - keys[i].mTime) / span, 0.0, 1.0) : 0.0;
    return keys[i];
}

// none is the neutral value for a channel without such keys: 1 for scaling, 0 for position.
aiVector3D Lerp(const aiVectorKey* keys, unsigned count, double ticks, const aiVector3D& none)
{
    if (count == 0) return none;
    const aiVectorKey* next = nullptr;
    double f = 0.0;
    const aiVectorKey& key = Interval(keys, count, ticks, next, f);
    return key.mValue + (next->mValue - key.mValue) * static_cast<ai_real>(f);
}

// Without keys the result is the identity rotation. Normalizing removes the rounding drift, which
// would otherwise scale the matrix.
aiQuaternion Slerp(const aiQuatKey* keys, unsigned count, double ticks)
{
    if (count == 0) return aiQuaternion();
    const aiQuatKey* next = nullptr;
    double f = 0.0;
    const aiQuatKey& key = Interval(keys, count, ticks, next, f);
    aiQuaternion out;
    aiQuaternion::Interpolate(out, key.mValue, next->mValue, static_cast<ai_real>(f));
    return out.Normalize();
}

template <typename Key> void AddTimes(const Key* keys, unsigned count, std::vector<double>& times)
{
    for (unsigned i = 0; i < count; ++i)
        times.push_back(keys[i].mTime);
}

} // namespace

aiMatrix4x4 ChannelTransform(const aiNodeAnim& c, double ticks)
{
    const aiVector3D scaling = Lerp(c.mScalingKeys, c.mNumScalingKeys, ticks, aiVector3D(1, 1, 1));
    const aiQuaternion rotation = Slerp(c.mRotationKeys, c.mNumRotationKeys, ticks);
    const aiVector3D position = Lerp(c.mPositionKeys, c.mNumPositionKeys, ticks, aiVector3D(0, 0, 0));
    return aiMatrix4x4(scaling, rotation, position);
}

// Position keys at -5 and 10 with rotation keys at 10 and 20 give the ticks 0, 10 and 20. At 25
// ticks a second they become 0, 0.4 and 0.8 seconds. ticksPerSecond must not be 0, so the caller
// puts in the default.
SZelTrack SampleChannel(const aiNodeAnim& channel, double ticksPerSecond, const zelplat::WString& frameName)
{
    std::vector<double> times;
    AddTimes(channel.mPositionKeys, channel.mNumPositionKeys, times);
    AddTimes(channel.mRotationKeys, channel.mNumRotationKeys, times);
    AddTimes(channel.mScalingKeys, channel.mNumScalingKeys, times);
    // The engine refuses keys before 0: the pose at 0 stands for them.
    for (double& t : times)
        t = std::max(t, 0.0);
    // A channel without keys gets no key at 0 either, and its track stays empty.
    if (!times.empty()) times.push_back(0.0);
    std::sort(times.begin(), times.end());
    // Removes only exact repeats, and only because the sort has put them side by side.
    times.erase(std::unique(times.begin(), times.end()), times.end());

    SZelTrack track;
    track.m_FrameName = frameName;
    for (double ticks : times) {
        SZelKey key;
        key.m_Time = static_cast<float>(ticks / ticksPerSecond);
        // Sampled at the tick in double precision, not at the rounded seconds.
        key.m_Matrix = ToEngineMatrix(ChannelTransform(channel, ticks));
        track.m_Keys.push_back(key);
    }
    return track;
}

} // namespace zelconv
