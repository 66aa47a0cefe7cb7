// The material bind: each part goes through its manager's cache, so binding
// the material already bound sends nothing but the device material.
#include "Render/Material/MaterialBind.h"

#include "Core/Report.h"
#include "Render/Material/Material.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/TextureManager.h"

namespace zelcore {

ZELRESULT BindMaterialOn(IDirect3DDevice9* device, CRenderSetingsManager* setings, CTextureManager* textures,
                         CMaterial& material, int bindSeting, int bindTextures, int setMaterial, int useSmooth)
{
    if (setings != nullptr) {
        setings->BindDeclaration(material.m_Declaration);
        if (bindSeting) setings->BindRenderSeting(material.m_RenderSeting, useSmooth ? material.m_Smooth : 0);
    }
    if (setMaterial && device != nullptr && FAILED(device->SetMaterial(&material.m_D3DMaterial)))
        ZEL_ERROR("BindMaterial. Set d3d material.");
    if (bindTextures && textures != nullptr) {
        for (size_t i = 0; i < material.m_Textures.size(); ++i) {
            if (textures->BindTexture(static_cast<DWORD>(i), material.m_Textures[i]) < 0)
                ZEL_ERROR("BindMaterial. Bind texture.");
        }
    }
    return ZEL_OK;
}

} // namespace zelcore
