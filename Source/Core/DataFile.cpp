// The search for the library's data files.
#include "Core/DataFile.h"

#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"

namespace zelcore {

// Tries the name as given, then, in builds that define ZELCORE_DATA_DIR, the same name under that
// directory; the first that exists wins, and neither gives an empty string.
zelplat::WString FindDataFile(const unsigned short* name)
{
    if (zelplat::FileExists(name)) return zelplat::ToWString(name);
#ifdef ZELCORE_DATA_DIR
    const zelplat::WString installed =
        zelplat::WideFormat(ZW("%s/%s"), zelplat::Utf8ToWide(ZELCORE_DATA_DIR).c_str(), name);
    if (zelplat::FileExists(installed.c_str())) return installed;
#endif
    return {};
}

} // namespace zelcore
