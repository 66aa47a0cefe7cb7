// One draw call of a skinned sub-mesh with its bone palette.
#pragma once

#include <cstdint>
#include <vector>

namespace zelcore {

struct SBoneGroup {
    static constexpr uint32_t kUnusedSlot = 0xFFFFFFFFu;

    uint32_t m_StartVertex = 0;
    uint32_t m_PrimitiveCount = 0;
    // Bone index per palette slot (slot j feeds world matrix j), kUnusedSlot
    // for a slot not in use.
    std::vector<uint32_t> m_Bones;

    bool SlotInUse(std::size_t slot) const { return slot < m_Bones.size() && m_Bones[slot] != kUnusedSlot; }
};

} // namespace zelcore
