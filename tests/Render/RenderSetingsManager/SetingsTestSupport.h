// Helpers of the render settings tests: tiny XML files written from text, the
// source data directory, and the message of the last report.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Text/WideConvert.h"

namespace zeltest {

inline std::string DataDir()
{
    const char* dir = std::getenv("ZELCORE_TEST_DATA");
    return dir != nullptr ? dir : "data";
}

inline zelplat::WString Wide(const std::string& text) { return zelplat::Utf8ToWide(text); }

// Writes text to a fresh file in the temporary directory; returns its path.
inline zelplat::WString WriteTempFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("zel_" + std::to_string(getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return Wide(path.string());
}

inline std::string LastReport() { return zelplat::WideToUtf8(zelcore::PendingError().m_Message); }

// Marks the pending record, so a test can tell whether anything reported since.
inline void ClearReport() { zelcore::InitError(ZW("<none>")); }

// Runs the test body with the source data directory as the current one, where
// the manager finds "RenderConst.xml" as a game's would.
class DataDirScope {
public:
    DataDirScope() : m_Old(std::filesystem::current_path()) { std::filesystem::current_path(DataDir()); }
    ~DataDirScope() { std::filesystem::current_path(m_Old); }

private:
    std::filesystem::path m_Old;
};

} // namespace zeltest
