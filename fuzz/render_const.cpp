// Feeds arbitrary bytes to the render constant reader as a parsed document and
// resolves every value name it produced, so a read outside the tree shows.
#include <cstddef>
#include <cstdint>

#include "Core/Xml/TiXmlDocument.h"
#include "Platform/Debug/DebugOutput.h"
#include "Render/RenderSetingsManager/RenderConstReader.h"

using namespace zelcore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelplat::SetDebugOutputEnabled(false);
    TiXmlDocument document;
    if (!document.Parse(reinterpret_cast<const char*>(data), size)) return 0;
    TRenderConstTable tables[3];
    if (ReadRenderConst(document, tables[0], tables[1], tables[2]) != ZEL_OK) return 0;
    for (const TRenderConstTable& table : tables) {
        for (const auto& [name, info] : table) {
            DWORD state = 0, value = 0;
            for (const auto& [valueName, number] : info.m_Values) ResolveRenderConst(table, name.c_str(), valueName.c_str(), state, value);
            ResolveRenderConst(table, name.c_str(), name.c_str(), state, value);
        }
    }
    return 0;
}
