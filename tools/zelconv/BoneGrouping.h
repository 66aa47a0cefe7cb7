// How skinned triangles fit the device's four blend matrices: each vertex
// keeps its four largest bone weights, each triangle at most four bones, and
// the triangles of a sub-mesh are ordered into runs (bone groups) whose
// palettes hold at most four bones, one draw each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZelWriter.h"

namespace zelconv {

struct SInfluence {
    uint32_t m_Bone = 0;
    float m_Weight = 0.0f;
};

// At most four influences of distinct bones, largest first, summing to 1.
struct SSkinWeights {
    SInfluence m_Influences[kMaxPaletteBones];
    uint32_t m_Count = 0;
};

// The four largest positive weights (the lower bone first among equal
// weights), scaled to sum to 1; a bone named twice counts its weights
// together. No positive weight gives no influence.
SSkinWeights LimitInfluences(std::vector<SInfluence> influences);

// Makes every triangle (three weights in a row) use at most four bones:
// a triangle that needs more keeps the four with the largest weight summed
// over its corners, each corner renormalised over those (a corner left
// without any follows the first of them). Returns how many triangles changed.
std::size_t FitTriangles(std::vector<SSkinWeights>& corners);

struct SBoneGrouping {
    // Triangle indices in drawing order.
    std::vector<uint32_t> m_Order;
    // Start vertices and counts refer to that order.
    std::vector<SZelBoneGroup> m_Groups;
};

// Groups fitted triangles: a group takes every triangle whose bones its
// palette already holds, then the one that adds the fewest bones, until no
// triangle fits. A triangle without bones is never given (the converter
// binds every vertex to some bone).
SBoneGrouping GroupTriangles(const std::vector<SSkinWeights>& corners);

// A corner's weights by palette slot (slots its bones do not use get 0).
void SlotWeights(const SSkinWeights& corner, const std::vector<uint32_t>& palette, float (&out)[kMaxPaletteBones]);

} // namespace zelconv
