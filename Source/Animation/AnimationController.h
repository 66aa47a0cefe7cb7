// The animations of one animated model and the ones now playing. Setting the
// controller's time moves every playing animation, whose tracks overwrite the
// local matrices of the frames they are bound to.
#pragma once

#include <cstdint>
#include <vector>

#include "Animation/AnimationSet.h"
#include "Core/CoreTypes.h"

namespace zelcore {

class CAnimationFrame;

// Copies take the animations with their tracks unbound and play nothing: a
// copy must be bound to its own frame tree (SetFrame) before it moves one.
class CAnimationController {
  public:
    CAnimationController() = default;
    CAnimationController(const CAnimationController& src);
    CAnimationController& operator=(const CAnimationController& src);
    ~CAnimationController();

    // Destroys the animations and stops playing; returns 0.
    ZELRESULT Release();

    // Replaces the animations by count new empty ones and stops playing. A
    // count below 1 is reported and changes nothing.
    void CreateAnimatios(int count);
    int GetCountAnimations() const { return static_cast<int>(m_Animations.size()); }
    // Null, reported, for an index outside the animations.
    CAnimationSet* GetAnimation(int index);

    // Binds every animation's tracks to the frames of the tree under root.
    void SetFrame(CAnimationFrame* root);

    // Plays every animation named exactly name (none when no animation bears
    // it, silently), each moved to time 0 at once; returns 0.
    ZELRESULT PlayAnimation(const unsigned short* name);
    // The playing animations to the time, in index order: where two drive one
    // frame, the later one wins.
    void SetTime(float time);

    // Indices of the playing animations, ascending.
    const std::vector<int32_t>& GetPlayAnimations() const { return m_PlayAnimations; }

  protected:
    std::vector<CAnimationSet> m_Animations;
    std::vector<int32_t> m_PlayAnimations;
};

} // namespace zelcore
