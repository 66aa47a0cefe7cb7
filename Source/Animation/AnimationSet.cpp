// Animation sets: the tracks of one animation, bound and moved together.
#include "Animation/AnimationSet.h"

#include "Animation/AnimationFrame.h"
#include "Core/Report.h"

namespace zelcore {

ZELRESULT CAnimationSet::Release()
{
    m_Keys.clear();
    m_NameAnimation.clear();
    return ZEL_OK;
}

void CAnimationSet::SetNameAnimation(const unsigned short* name)
{
    if (name == nullptr || name[0] == 0) {
        ZEL_ERROR("SetNameAnimation. Invalid name.");
        return;
    }
    m_NameAnimation = name;
}

void CAnimationSet::CreateAnimationKeys(DWORD count)
{
    // Without the clear, resize would keep existing tracks along with their keys and bindings.
    m_Keys.clear();
    m_Keys.resize(count);
}

CAnimationKey* CAnimationSet::GetKey(DWORD index)
{
    if (index >= m_Keys.size()) {
        ZEL_ERROR("GetKey. Invalid index = %i Name: %s", static_cast<int>(index), m_NameAnimation.c_str());
        return nullptr;
    }
    // Valid until the tracks are replaced or released, as it points into the vector.
    return &m_Keys[index];
}

void CAnimationSet::SetFrame(CAnimationFrame* root)
{
    if (root == nullptr) return;
    // FindFrame's null for a missing frame is passed on deliberately: it drops a binding left over
    // from an earlier tree.
    for (CAnimationKey& key : m_Keys)
        key.SetFrame(root->FindFrame(key.GetNameFrame()));
}

void CAnimationSet::SetTime(float time)
{
    // Where two tracks are bound to one frame, the later one overwrites the earlier one's matrix.
    for (CAnimationKey& key : m_Keys)
        key.SetCurrentTime(time);
}

} // namespace zelcore
