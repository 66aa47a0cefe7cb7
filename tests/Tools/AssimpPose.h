// assimp's own evaluation of a pose: its keys interpolated at a time (held
// before the first and after the last, rotations spherical), its node tree
// combined, its bone weights (four largest, renormalised) skinning the
// vertices.
#pragma once

#include <cstddef>
#include <set>

#include <assimp/scene.h>

#include "Core/Math/AABBox3.h"

namespace zeltest {

// The box of every triangle's corners posed by assimp's data at t ticks of
// the animation (null: the bind pose); fitTriangles: with the four-bone
// limit of a draw applied.
zelmath::AABBox3f AssimpPosedBox(const aiScene& scene, const aiAnimation* a, double t, bool fitTriangles = true);

// The triangles the posed box takes: skinned meshes once, rigid ones at
// every node naming them.
std::size_t AssimpTriangleCount(const aiScene& scene);

// The animation's ticks per second (25 when it gives none).
double TicksPerSecond(const aiAnimation& a);

// The distinct key times of a channel (before 0 counted as 0), 0 included.
std::set<double> KeyTimes(const aiNodeAnim& c);

} // namespace zeltest
