// Where the library finds the data files it ships with ("RenderConst.xml",
// "RenderSetings.xml"): a game's own copy in the current directory comes
// first, then the copy installed with the library.
#pragma once

#include "Platform/Text/WideString.h"

namespace zelcore {

// The path of the named file in the current directory when it exists there,
// else of the installed copy when that exists; empty when neither does.
zelplat::WString FindDataFile(const unsigned short* name);

} // namespace zelcore
