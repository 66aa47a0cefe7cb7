// Feeds arbitrary bytes to the render settings reader, with small constant
// tables of every value kind, and checks that every state it keeps fits the
// manager's caches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Xml/TiXmlDocument.h"
#include "Platform/Debug/DebugOutput.h"
#include "Render/RenderSetingsManager/RenderConstReader.h"
#include "Render/RenderSetingsManager/RenderSetingsReader.h"
#include "Render/RenderSetingsManager/RenderStateLimits.h"

using namespace zelcore;

namespace {

// A fixed constants document is turned once into three lookup tables, and each input that parses
// as XML is then read as settings against them. Every setting that comes out must have a name and
// hold only stage and state numbers below the shared limits. A broken rule aborts, so the fuzzer
// sees it as a crash.
const char kConst[] = R"(<RenderConst>
  <RenderState>
    <A Type="27" TypeEnum="ENUM"><TRUE Type="1"/><FALSE Type="0"/></A>
    <B Type="24" TypeEnum="DWORD"/><C Type="36" TypeEnum="FLOAT"/><BIG Type="4000" TypeEnum="DWORD"/>
  </RenderState>
  <SamplerState><S Type="5" TypeEnum="ENUM"><P Type="1"/></S><BIG Type="32" TypeEnum="DWORD"/></SamplerState>
  <TextureStageState><T Type="1" TypeEnum="DWORD"/><BIG Type="64" TypeEnum="DWORD"/></TextureStageState>
</RenderConst>)";

struct STables {
    TRenderConstTable rs, ss, tss;
    STables()
    {
        TiXmlDocument document;
        // The size of the array counts the literal's closing zero, which is not part of the text,
        // hence the minus one.
        document.Parse(kConst, sizeof kConst - 1);
        ReadRenderConst(document, rs, ss, tss);
    }
};

void Check(const std::vector<SParam3>& states, DWORD stateCount)
{
    // The cast to an unsigned type tests both bounds at once: a stage of -1 becomes 4294967295 and
    // fails the upper limit.
    for (const SParam3& p : states)
        if (static_cast<DWORD>(p.m_Stage) >= kStageCount || static_cast<DWORD>(p.m_State) >= stateCount) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelplat::SetDebugOutputEnabled(false);
    // Built on the first call and kept for later ones; being const, the tables cannot carry
    // changes from one input to the next.
    static const STables tables;
    TiXmlDocument document;
    if (!document.Parse(reinterpret_cast<const char*>(data), size)) return 0;
    std::vector<CRenderSeting> setings;
    ReadRenderSetings(document, {tables.rs, tables.ss, tables.tss}, 1, setings);
    for (const CRenderSeting& seting : setings) {
        if (seting.m_Name.empty()) std::abort();
        for (const SParam2& p : seting.m_RenderStates)
            if (static_cast<DWORD>(p.m_State) >= kRenderStateCount) std::abort();
        Check(seting.m_SamplerStates, kSamplerStateCount);
        Check(seting.m_TextureStageStates, kTextureStageStateCount);
    }
    return 0;
}
