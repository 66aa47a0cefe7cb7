// The animation of one frame of a skeleton within one animation: keys sorted by
// time, each a whole matrix, blended linearly entry by entry between the two
// neighbouring keys (no decomposition, no re-orthonormalisation). When bound,
// setting the time writes the blended matrix into the frame's local matrix.
#pragma once

#include <vector>

#include "Animation/KeyFrame.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Mat4.h"
#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CAnimationFrame;

// The bound frame is not owned and must outlive the binding. Copies keep the
// name and the keys only: they start unbound, at time 0, with the identity.
class CAnimationKey {
  public:
    CAnimationKey() = default;
    CAnimationKey(const CAnimationKey& src);
    CAnimationKey& operator=(const CAnimationKey& src);
    ~CAnimationKey();

    // Back to the state of a new track; returns 0.
    ZELRESULT Release();

    // A null or empty name is reported and leaves the name as it was.
    void SetNameFrame(const unsigned short* name);
    const unsigned short* GetNameFrame() const { return m_NameFrame.c_str(); }
    // Null unbinds.
    void SetFrame(CAnimationFrame* frame) { m_pFrame = frame; }
    CAnimationFrame* GetFrame() const { return m_pFrame; }

    // Inserts a key after every key of a time not greater than its own. False,
    // reported, for a negative or non-finite time.
    bool AddKeyFrame(float time, const zelmath::Mat4f& matrix);
    DWORD GetCountKeyFrame() const { return static_cast<DWORD>(m_KeyFrames.size()); }
    // False, reported, for an index not below the count (outputs untouched).
    bool GetKeyFrame(DWORD index, float& time, zelmath::Mat4f& matrix) const;
    // 0 without keys.
    float GetBeginTime() const;
    float GetEndTime() const;

    // Moves the track to the time: the blended matrix becomes the current one
    // and, when bound, the frame's local matrix. A time past the last key holds
    // the last key. False, reported and nothing changed, for a negative or NaN
    // time or a track without keys.
    bool SetCurrentTime(float time);
    // The matrix for a time, the track unchanged. A time past the last key gives
    // the first key's matrix (playback starts over). False, reported, for a
    // negative or NaN time or a track without keys.
    bool GetMatrix(float time, zelmath::Mat4f& matrix) const;
    void GetCurrentMatrix(zelmath::Mat4f& matrix) const { matrix = m_CurrentMatrix; }

  protected:
    // Index of the key that starts the interval of the time, by bisection: the
    // last key at or before it, clamped to the first and the last interval.
    // False with fewer than two keys.
    bool FindInterval(float time, DWORD& index) const;
    // Linear blend in the interval from key index to key index + 1.
    zelmath::Mat4f Interpolate(DWORD index, float time) const;
    // The interval of a time that follows the current one, found by scanning up
    // from the current key; false when the scan does not apply or finds none.
    bool StepForward(float time, DWORD& index) const;
    void HoldLastKey();
    void WriteFrame();

    zelplat::WString m_NameFrame;
    std::vector<SKeyFrame> m_KeyFrames;
    float m_EndTime = 0.0f;
    float m_CurrentTime = 0.0f;
    DWORD m_CurrentKey = 0;
    zelmath::Mat4f m_CurrentMatrix = zelmath::Mat4f::Identity();
    CAnimationFrame* m_pFrame = nullptr;
};

} // namespace zelcore
