// Turns assimp's animation channels (position, rotation and scaling keys,
// each on its own times) into the engine's tracks of whole matrices: one key
// at every time any of the three has a key, the matrix composed from the
// three interpolated there as assimp interpolates them (linear, spherical for
// rotations, held before the first and after the last key).
#pragma once

#include <assimp/anim.h>

#include "ZelWriter.h"

namespace zelconv {

// Ticks per second where the file gives none, as assimp's own viewer takes it.
constexpr double kDefaultTicksPerSecond = 25.0;

// The channel's local transform at a time in ticks.
aiMatrix4x4 ChannelTransform(const aiNodeAnim& channel, double ticks);

// The keys of one channel, times in seconds. Every track gets a key at 0:
// before a track's first key the engine extrapolates, assimp holds the first
// key; and the engine refuses keys before 0, which the pose at 0 stands for.
// Times that differ in ticks but not in seconds as floats stay two keys of
// equal time, which the engine keeps in order. frameName
// is the name the channel's frame has in the written tree.
SZelTrack SampleChannel(const aiNodeAnim& channel, double ticksPerSecond, const zelplat::WString& frameName);

} // namespace zelconv
