// Bone limits and palettes for the fixed-function blend of four matrices.
#include "BoneGrouping.h"

#include <algorithm>
#include <map>

namespace zelconv {

namespace {

// The sorted bones of one triangle.
using BoneSet = std::vector<uint32_t>;

// Every three corners in a row are one triangle. Sorting and removing repeats gives triangles on
// the same bones equal sets, which GroupTriangles relies on when it uses them as map keys.
BoneSet TriangleBones(const std::vector<SSkinWeights>& corners, std::size_t triangle)
{
    BoneSet bones;
    for (std::size_t k = 0; k < 3; ++k) {
        const SSkinWeights& c = corners[3 * triangle + k];
        for (uint32_t i = 0; i < c.m_Count; ++i)
            bones.push_back(c.m_Influences[i].m_Bone);
    }
    std::sort(bones.begin(), bones.end());
    bones.erase(std::unique(bones.begin(), bones.end()), bones.end());
    return bones;
}

// The number of palette slots that taking in this set would cost; 0 means it is covered already.
std::size_t NewBones(const BoneSet& set, const BoneSet& palette)
{
    std::size_t count = 0;
    for (uint32_t b : set)
        count += std::find(palette.begin(), palette.end(), b) == palette.end() ? 1 : 0;
    return count;
}

// A corner that loses all its bones follows the fallback with full weight, since without a weight
// it would follow nothing. The others are rescaled: 0.5 and 0.3 left over become 0.625 and 0.375.
void KeepOnly(SSkinWeights& corner, const BoneSet& kept, uint32_t fallback)
{
    std::vector<SInfluence> left;
    for (uint32_t i = 0; i < corner.m_Count; ++i) {
        const SInfluence& inf = corner.m_Influences[i];
        if (std::find(kept.begin(), kept.end(), inf.m_Bone) != kept.end()) left.push_back(inf);
    }
    if (left.empty()) left.push_back({fallback, 1.0f});
    corner = LimitInfluences(std::move(left));
}

} // namespace

// Repeated bones are added up first, so a bone split over several entries is ranked by its whole
// weight. The map hands bones over in rising order and the sort is stable, so among equal weights
// the lower number stays. Of 0.4, 0.3, 0.1, 0.1, 0.1 the last goes, and the rest are divided by
// 0.9.
SSkinWeights LimitInfluences(std::vector<SInfluence> influences)
{
    std::map<uint32_t, float> byBone;
    for (const SInfluence& inf : influences) {
        if (inf.m_Weight > 0.0f) byBone[inf.m_Bone] += inf.m_Weight;
    }
    std::vector<SInfluence> merged;
    for (const auto& [bone, weight] : byBone)
        merged.push_back({bone, weight});
    std::stable_sort(merged.begin(), merged.end(),
                     [](const SInfluence& a, const SInfluence& b) { return a.m_Weight > b.m_Weight; });
    SSkinWeights out;
    // If no weight is above 0 the count is 0, and the division by the sum below is never reached.
    out.m_Count = static_cast<uint32_t>(std::min(merged.size(), kMaxPaletteBones));
    float sum = 0.0f;
    for (uint32_t i = 0; i < out.m_Count; ++i)
        sum += merged[i].m_Weight;
    for (uint32_t i = 0; i < out.m_Count; ++i)
        out.m_Influences[i] = {merged[i].m_Bone, merged[i].m_Weight / sum};
    return out;
}

// Makes each triangle fit one palette, as GroupTriangles needs, and returns how many had to
// change. Bones are dropped for the triangle as a whole, because its three corners share the
// palette.
std::size_t FitTriangles(std::vector<SSkinWeights>& corners)
{
    std::size_t changed = 0;
    for (std::size_t t = 0; t < corners.size() / 3; ++t) {
        const BoneSet bones = TriangleBones(corners, t);
        if (bones.size() <= kMaxPaletteBones) continue;
        std::vector<SInfluence> totals;
        for (uint32_t b : bones)
            totals.push_back({b, 0.0f});
        for (std::size_t k = 0; k < 3; ++k) {
            const SSkinWeights& c = corners[3 * t + k];
            for (uint32_t i = 0; i < c.m_Count; ++i) {
                for (SInfluence& total : totals) {
                    if (total.m_Bone == c.m_Influences[i].m_Bone) total.m_Weight += c.m_Influences[i].m_Weight;
                }
            }
        }
        std::stable_sort(totals.begin(), totals.end(),
                         [](const SInfluence& a, const SInfluence& b) { return a.m_Weight > b.m_Weight; });
        BoneSet kept;
        // More bones than the limit got this far, so the index stays in range.
        for (std::size_t i = 0; i < kMaxPaletteBones; ++i)
            kept.push_back(totals[i].m_Bone);
        // The fallback is the bone with the most weight over the whole triangle.
        for (std::size_t k = 0; k < 3; ++k)
            KeepOnly(corners[3 * t + k], kept, kept.front());
        ++changed;
    }
    return changed;
}

// Take {1,2} with 10 triangles, {2,3} with 4 and {5,6,7} with 2. The first group takes {1,2}, then
// {2,3} for one more bone; {5,6,7} would make six, so it opens a second group at vertex 3 * 14 =
// 42. m_Order lists the old triangle numbers in their new order, and the vertices must be written
// in that order for the group starts to hold.
SBoneGrouping GroupTriangles(const std::vector<SSkinWeights>& corners)
{
    // Triangles with the same bones go together: the greedy choice works on
    // the distinct sets, of which a skin has few.
    std::map<BoneSet, std::vector<uint32_t>> bySet;
    for (std::size_t t = 0; t < corners.size() / 3; ++t)
        bySet[TriangleBones(corners, t)].push_back(static_cast<uint32_t>(t));
    std::vector<std::pair<BoneSet, std::vector<uint32_t>>> left(bySet.begin(), bySet.end());

    SBoneGrouping out;
    while (!left.empty()) {
        SZelBoneGroup group;
        group.m_StartVertex = static_cast<uint32_t>(3 * out.m_Order.size());
        for (;;) {
            // Sets already covered first, else the one adding the fewest
            // bones (the most triangles among equals).
            std::size_t best = left.size();
            // Higher than any cost that fits, so the first fitting set always wins. This also
            // keeps the tie test from reading left[best] before best is a real index.
            std::size_t bestNew = kMaxPaletteBones + 1;
            for (std::size_t i = 0; i < left.size(); ++i) {
                const std::size_t added = NewBones(left[i].first, group.m_Bones);
                if (group.m_Bones.size() + added > kMaxPaletteBones) continue;
                if (added < bestNew || (added == bestNew && left[i].second.size() > left[best].second.size())) {
                    best = i;
                    bestNew = added;
                }
            }
            if (best == left.size()) break;
            for (uint32_t b : left[best].first) {
                // New bones go at the end, so the palette is in joining order, not sorted, and a
                // bone's slot never moves.
                if (std::find(group.m_Bones.begin(), group.m_Bones.end(), b) == group.m_Bones.end())
                    group.m_Bones.push_back(b);
            }
            out.m_Order.insert(out.m_Order.end(), left[best].second.begin(), left[best].second.end());
            group.m_PrimitiveCount += static_cast<uint32_t>(left[best].second.size());
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
        }
        // Only a triangle of more than four bones fits no empty palette: it
        // stays out, and the writer refuses groups that miss triangles.
        if (group.m_PrimitiveCount == 0) break;
        out.m_Groups.push_back(std::move(group));
    }
    return out;
}

// Turns weights by bone into weights by palette slot. For the palette {7,2}, a corner with 0.75 on
// bone 2 and 0.25 on bone 7 gives 0.25, 0.75, 0, 0. Slots past the palette's end stay 0, and a
// bone the palette lacks adds nothing, so pass the palette of the corner's own group.
void SlotWeights(const SSkinWeights& corner, const std::vector<uint32_t>& palette, float (&out)[kMaxPaletteBones])
{
    for (std::size_t slot = 0; slot < kMaxPaletteBones; ++slot) {
        out[slot] = 0.0f;
        for (uint32_t i = 0; i < corner.m_Count && slot < palette.size(); ++i) {
            if (corner.m_Influences[i].m_Bone == palette[slot]) out[slot] = corner.m_Influences[i].m_Weight;
        }
    }
}

} // namespace zelconv
