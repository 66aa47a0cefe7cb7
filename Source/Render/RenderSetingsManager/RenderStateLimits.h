// The sizes of the manager's state caches. Numbers outside them are refused
// wherever they come from (a settings file, the constant file or a call), so
// that no cache is ever indexed out of bounds.
#pragma once

#include "Platform/PlatformTypes.h"

namespace zelcore {

constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kStageCount = 8;
constexpr DWORD kSamplerStateCount = 32;
constexpr DWORD kTextureStageStateCount = 64;

} // namespace zelcore
