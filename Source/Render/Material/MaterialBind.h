// The one material bind of the library, shared by the render system and the
// mesh manager's draw: declaration, then as asked the render setting, the
// device material and the textures on consecutive stages.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Interfaces.h"

namespace zelcore {

class CMaterial;
class CRenderSetingsManager;
class CTextureManager;

// Failures are reported and the bind goes on; a missing manager or device
// skips its part. Always 0.
ZELRESULT BindMaterialOn(IDirect3DDevice9* device, CRenderSetingsManager* setings, CTextureManager* textures,
                         CMaterial& material, int bindSeting, int bindTextures, int setMaterial, int useSmooth);

} // namespace zelcore
