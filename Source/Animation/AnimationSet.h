// One named animation of a skinned mesh: a keyframe track per animated frame.
// Binding the set to a frame tree binds every track to the frame of its name;
// setting the set's time moves every track, which overwrites its frame's local
// matrix.
#pragma once

#include <vector>

#include "Animation/AnimationKey.h"
#include "Core/CoreTypes.h"
#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CAnimationFrame;

// Copies take the name and the tracks; the copied tracks are unbound.
class CAnimationSet {
  public:
    // Destroys the tracks and empties the name; returns 0.
    ZELRESULT Release();

    // A null or empty name is reported and leaves the name as it was.
    void SetNameAnimation(const unsigned short* name);
    const unsigned short* GetNameAnimation() const { return m_NameAnimation.c_str(); }

    // Replaces the tracks by count new empty ones.
    void CreateAnimationKeys(DWORD count);
    DWORD GetCountKeys() const { return static_cast<DWORD>(m_Keys.size()); }
    // The track at index, owned by the set; null, reported, for an index not
    // below the count.
    CAnimationKey* GetKey(DWORD index);

    // Binds every track to the frame of its name under root; a track whose
    // frame is not there is unbound. A null root changes nothing. The tree must
    // outlive the binding and keep its shape.
    void SetFrame(CAnimationFrame* root);
    // Every track to the time, in order; a track that refuses the time reports
    // it and the others go on.
    void SetTime(float time);

    zelplat::WString m_NameAnimation;
    std::vector<CAnimationKey> m_Keys;
};

} // namespace zelcore
