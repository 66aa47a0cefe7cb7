// Feeds arbitrary bytes to the model animation manager as an animation file,
// checks every definition it keeps against the rules of its cadres, then hands
// out, gives back and frees a record of each one. The render system has no
// device, so every cadre's load is refused and the records keep empty meshes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "Animation/ModelAnimationManager.h"
#include "Platform/Debug/DebugOutput.h"
#include "Render/RenderSystem/RenderSystem.h"

using namespace zelcore;

namespace {

class CheckedManager : public CModelAnimationManager {
  public:
    using CModelAnimationManager::CModelAnimationManager;

    void Check()
    {
        const std::vector<int> live = m_Animations.LiveIDs();
        for (const int id : live) {
            const SAnimModelDesc& definition = m_Animations[id];
            if (FindAnimation(definition.m_Name.c_str()) != id || definition.m_CountRef != 0) std::abort();
            for (const SCadrDesc& cadr : definition.m_Cadrs) {
                if (cadr.m_NumberModel >= 0 && !cadr.m_NameModel.empty()) std::abort();
                if (cadr.m_bTime != (cadr.m_MaxTime > 0.0f && cadr.m_MaxTime != cadr.m_MinTime)) std::abort();
            }
            SInfoAnimModel* info = nullptr;
            if (GetAnimation(definition.m_Name.c_str(), &info, id & 1, true, false) != 1 || !info) std::abort();
            if (info->m_ID != id || info->m_Cadrs.size() != definition.m_Cadrs.size() || definition.m_CountRef != 1)
                std::abort();
            if (DeleteAnimation(&info, 0) != 1 || info) std::abort();
        }
        if (DeleteFreeAnimations() != static_cast<int>(live.size()) || !m_Animations.LiveIDs().empty()) std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelplat::SetDebugOutputEnabled(false);
    static CRenderSystem render(nullptr);
    std::ofstream("model_animations.xml", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CheckedManager manager(&render);
    manager.LoadAnimations(ZW("model_animations.xml"));
    manager.Check();
    return 0;
}
