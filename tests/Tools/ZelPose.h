// The engine's evaluation of an animated model file read back by the test
// parser: tracks blended linearly between keys (the last key held past the
// end), combined matrices down the frame tree, each bone's final matrix as
// its offset times its frame's combined matrix, and every vertex blended
// with its bone group's palette as the device blends it (the last slot
// takes what the weights before it leave).
#pragma once

#include <vector>

#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"
#include "ZelBodyParser.h"

namespace zeltest {

// The bones' final matrices at time t of an animation (null: the frames'
// own transforms, the bind pose).
std::vector<zelmath::Mat4f> BoneFinals(const SParsedZel& file, const SParsedAnimation* animation, float t);

// A point as a row vector times the matrix.
zelmath::Vec3f TransformPoint(const zelmath::Vec3f& v, const zelmath::Mat4f& m);

// Every vertex of every sub-mesh, in file order, blended with the finals.
std::vector<zelmath::Vec3f> PosedVertices(const SParsedZel& file, const std::vector<zelmath::Mat4f>& finals);

} // namespace zeltest
