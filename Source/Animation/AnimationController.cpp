// The animation controller: its animations, their binding and playback.
#include "Animation/AnimationController.h"

#include "Core/Report.h"

namespace zelcore {

CAnimationController::CAnimationController(const CAnimationController& src) : m_Animations(src.m_Animations)
{
    // Room for every animation at once, so PlayAnimation never allocates.
    m_PlayAnimations.reserve(m_Animations.size());
}

CAnimationController& CAnimationController::operator=(const CAnimationController& src)
{
    // When source and target are the same object, Release would empty the animations before they
    // could be copied.
    if (this == &src) return *this;
    Release();
    m_Animations = src.m_Animations;
    m_PlayAnimations.reserve(m_Animations.size());
    return *this;
}

CAnimationController::~CAnimationController()
{
    Release();
}

ZELRESULT CAnimationController::Release()
{
    m_Animations.clear();
    m_PlayAnimations.clear();
    return ZEL_OK;
}

void CAnimationController::CreateAnimatios(int count)
{
    if (count < 1) {
        ZEL_ERROR("CreateAnimations. Invalid parameter Count.");
        return;
    }
    // Runs only once the count is accepted. Without it, resize would keep the old animations with
    // their tracks.
    Release();
    m_Animations.resize(static_cast<std::size_t>(count));
    m_PlayAnimations.reserve(m_Animations.size());
}

CAnimationSet* CAnimationController::GetAnimation(int index)
{
    if (index < 0 || index >= GetCountAnimations()) {
        ZEL_ERROR("GetAnimation. Invalid parameter index.");
        return nullptr;
    }
    // Points into the vector, so it dangles after Release, CreateAnimatios or an assignment.
    return &m_Animations[static_cast<std::size_t>(index)];
}

void CAnimationController::SetFrame(CAnimationFrame* root)
{
    for (CAnimationSet& animation : m_Animations)
        animation.SetFrame(root);
}

ZELRESULT CAnimationController::PlayAnimation(const unsigned short* name)
{
    // Cleared before the null test, so a null name stops playback.
    m_PlayAnimations.clear();
    if (name == nullptr) return ZEL_OK;
    for (std::size_t i = 0; i < m_Animations.size(); ++i) {
        // The search goes on after a match: with the names walk, run, walk, playing walk stores
        // the indices 0 and 2.
        if (m_Animations[i].m_NameAnimation != name) continue;
        m_PlayAnimations.push_back(static_cast<int32_t>(i));
        m_Animations[i].SetTime(0.0f);
    }
    return ZEL_OK;
}

void CAnimationController::SetTime(float time)
{
    // The indices stay in range because Release, CreateAnimatios and assignment empty this list
    // whenever they replace the animations.
    for (const int32_t index : m_PlayAnimations)
        m_Animations[static_cast<std::size_t>(index)].SetTime(time);
}

} // namespace zelcore
