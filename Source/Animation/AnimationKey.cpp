// Keyframe tracks: insertion in time order, the interval search and the blend.
#include "Animation/AnimationKey.h"

#include <cmath>

#include "Animation/AnimationFrame.h"
#include "Core/Report.h"

namespace zelcore {

CAnimationKey::CAnimationKey(const CAnimationKey& src)
    : m_NameFrame(src.m_NameFrame), m_KeyFrames(src.m_KeyFrames), m_EndTime(src.m_EndTime)
{
}

CAnimationKey& CAnimationKey::operator=(const CAnimationKey& src)
{
    // Not just a shortcut: going on would unbind the track and reset its time.
    if (this == &src) return *this;
    m_NameFrame = src.m_NameFrame;
    m_KeyFrames = src.m_KeyFrames;
    m_EndTime = src.m_EndTime;
    // The playback state is reset, not copied. Taking over the source's frame pointer would leave
    // two tracks writing to one frame.
    m_CurrentTime = 0.0f;
    m_CurrentKey = 0;
    m_CurrentMatrix = zelmath::Mat4f::Identity();
    m_pFrame = nullptr;
    return *this;
}

CAnimationKey::~CAnimationKey()
{
    Release();
}

ZELRESULT CAnimationKey::Release()
{
    m_NameFrame.clear();
    m_KeyFrames.clear();
    // Caches the time of the last key, so it has to change together with the keys.
    m_EndTime = 0.0f;
    m_CurrentTime = 0.0f;
    m_CurrentKey = 0;
    m_CurrentMatrix = zelmath::Mat4f::Identity();
    m_pFrame = nullptr;
    return ZEL_OK;
}

void CAnimationKey::SetNameFrame(const unsigned short* name)
{
    if (name == nullptr || name[0] == 0) {
        ZEL_ERROR("SetNameFrame. Invalid name frame.");
        return;
    }
    m_NameFrame = name;
}

bool CAnimationKey::AddKeyFrame(float time, const zelmath::Mat4f& matrix)
{
    // An infinite or NaN key time would break the order and give NaN weights.
    if (!(time >= 0.0f) || !std::isfinite(time)) {
        ZEL_ERROR("AddKeyFrame. Invalid time. Name: %s", m_NameFrame.c_str());
        return false;
    }
    // Keys that arrive in time order are appended without a search. Only this branch moves
    // m_EndTime, since a key inserted further down never becomes the last one.
    if (m_KeyFrames.empty() || m_KeyFrames.back().m_Time <= time) {
        m_KeyFrames.push_back({matrix, time});
        m_EndTime = time;
        return true;
    }
    auto at = m_KeyFrames.begin();
    // Needs no end test: the last key is later than time here, or the branch above would have
    // returned. With keys at 0, 1 and 2, a second key at 1 lands just before 2.
    while (at->m_Time <= time)
        ++at;
    m_KeyFrames.insert(at, {matrix, time});
    return true;
}

bool CAnimationKey::GetKeyFrame(DWORD index, float& time, zelmath::Mat4f& matrix) const
{
    if (index >= m_KeyFrames.size()) {
        ZEL_ERROR("GetKeyFrame. Invalid index = %i. Name: %s", static_cast<int>(index), m_NameFrame.c_str());
        return false;
    }
    time = m_KeyFrames[index].m_Time;
    matrix = m_KeyFrames[index].m_Matrix;
    return true;
}

float CAnimationKey::GetBeginTime() const
{
    return m_KeyFrames.empty() ? 0.0f : m_KeyFrames.front().m_Time;
}

float CAnimationKey::GetEndTime() const
{
    return m_KeyFrames.empty() ? 0.0f : m_KeyFrames.back().m_Time;
}

bool CAnimationKey::SetCurrentTime(float time)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
    if (!(time >= 0.0f) || m_KeyFrames.empty()) {
        ZEL_ERROR("SetCurrentTime. Invalid time. Name: %s", m_NameFrame.c_str());
        return false;
    }
    DWORD interval = 0;
    // The cheap scan from the current key is tried first, and bisection serves jumps, backward
    // moves and a time equal to the last key's. A single key has no interval to blend in, so it is
    // held at any accepted time.
    if (time > m_EndTime || m_KeyFrames.size() == 1 ||
        (!StepForward(time, interval) && !FindInterval(time, interval))) {
        HoldLastKey();
        return true;
    }
    m_CurrentKey = interval;
    m_CurrentTime = time;
    m_CurrentMatrix = Interpolate(interval, time);
    WriteFrame();
    return true;
}

bool CAnimationKey::GetMatrix(float time, zelmath::Mat4f& matrix) const
{
    if (!(time >= 0.0f) || m_KeyFrames.empty()) {
        ZEL_ERROR("GetMatrix. Invalid time. Name: %s", m_NameFrame.c_str());
        return false;
    }
    if (time > m_EndTime || m_KeyFrames.size() == 1) {
        matrix = m_KeyFrames.front().m_Matrix;
        return true;
    }
    DWORD interval = 0;
    // The result can be ignored: at least two keys exist here, the only condition FindInterval
    // has.
    FindInterval(time, interval);
    matrix = Interpolate(interval, time);
    return true;
}

bool CAnimationKey::FindInterval(float time, DWORD& index) const
{
    const DWORD count = GetCountKeyFrame();
    if (count < 2) return false;
    DWORD lo = 0, hi = count - 1;
    // lo and hi close in until they are neighbours; the first and last key are never compared,
    // which gives the clamping. For keys at 0, 1, 2, 3 and time 1.5, mid 1 raises lo to 1, mid 2
    // lowers hi to 2, and the index is 1.
    while (hi - lo > 1) {
        const DWORD mid = lo + (hi - lo) / 2;
        if (m_KeyFrames[mid].m_Time <= time)
            lo = mid;
        else
            hi = mid;
    }
    index = lo;
    return true;
}

bool CAnimationKey::StepForward(float time, DWORD& index) const
{
    // Playback with a growing time: the next interval is one or two keys on.
    if (!(m_CurrentTime < time) || m_CurrentKey >= m_KeyFrames.size() || !(m_KeyFrames[m_CurrentKey].m_Time < time))
        return false;
    // The first key later than time ends the interval. With keys at 0, 1, 2 and current key 0,
    // time 1.2 passes key 1, stops at key 2 and gives index 1.
    for (DWORD j = m_CurrentKey + 1; j < m_KeyFrames.size(); ++j) {
        if (m_KeyFrames[j].m_Time > time) {
            index = j - 1;
            return true;
        }
    }
    return false;
}

zelmath::Mat4f CAnimationKey::Interpolate(DWORD index, float time) const
{
    // Reads index + 1 unchecked, so index must be at most the key count minus 2; both searches
    // keep to that.
    const SKeyFrame& a = m_KeyFrames[index];
    const SKeyFrame& b = m_KeyFrames[index + 1];
    const float span = b.m_Time - a.m_Time;
    // Two keys at one time: the later one holds (a zero span would give NaN).
    if (!(span > 0.0f)) return b.m_Matrix;
    // For keys at 1 and 3 and time 1.5, f is 0.5 / 2 = 0.25 and g is 0.75, so the nearer key
    // weighs more.
    const float f = (time - a.m_Time) / span;
    const float g = 1.0f - f;
    zelmath::Mat4f out;
    for (int i = 0; i < 16; ++i) {
        const float weightedA = g * a.m_Matrix.m[i];
        const float weightedB = f * b.m_Matrix.m[i];
        out.m[i] = weightedA + weightedB;
    }
    return out;
}

void CAnimationKey::HoldLastKey()
{
    // Requires at least one key, otherwise the subtraction wraps around; SetCurrentTime has
    // checked that.
    m_CurrentKey = GetCountKeyFrame() - 1;
    m_CurrentMatrix = m_KeyFrames.back().m_Matrix;
    // Stores the end time, not the requested one, so a later restart at a smaller time fails the
    // StepForward test and goes to bisection.
    m_CurrentTime = m_EndTime;
    WriteFrame();
}

void CAnimationKey::WriteFrame()
{
    if (m_pFrame != nullptr) m_pFrame->m_LocalMatrix = m_CurrentMatrix;
}

} // namespace zelcore
