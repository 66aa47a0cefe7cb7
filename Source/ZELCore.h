// ZELCore: the one header a game includes. It brings the whole public interface
// of the library and the platform types and constants that interface uses.
#pragma once

#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"
