// The demo's scene, drawn through the library's managers the way the game
// drives them until the render system exists: a lit, textured, spinning box
// and a few alpha-blended screen quads on top of it.
#pragma once

#include <vector>

#include "DemoGeometry.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Render/LightManager/LightManager.h"
#include "Render/Material/Material.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/Texture.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"

namespace zeldemo {

// Borrows the device, which must outlive the scene. The managers are members
// declared before the handles, so the handles are dropped first.
class CDemoScene {
  public:
    CDemoScene(IDirect3DDevice9* device, unsigned int width, unsigned int height);
    CDemoScene(const CDemoScene&) = delete;
    CDemoScene& operator=(const CDemoScene&) = delete;

    // Reads the render settings, makes the textures, the box and the light;
    // false with a report at the first step that fails.
    bool Init();
    // Clears and draws one frame at the given time in seconds; the caller presents.
    void Draw(float seconds);
    // After the device was reset: the managers forget or resend their state.
    void OnDeviceReset();

  private:
    bool LoadSetings();
    bool CreateTextures();
    bool FillTexture(zelcore::CTexture& texture, const std::vector<uint32_t>& texels, unsigned int size);
    bool CreateBox();
    bool CreateLight();
    bool SetupMaterials();
    bool SetupMaterial(zelcore::CMaterial& material, const unsigned short* seting, const unsigned short* declaration,
                       const zelcore::CTexture& texture);
    void BuildOverlay();

    void BindMaterial(zelcore::CMaterial& material);
    void SetCamera();
    void DrawBox(float seconds);
    void DrawOverlay(float seconds);

    IDirect3DDevice9* m_Device;
    unsigned int m_Width;
    unsigned int m_Height;
    zelcore::CRenderSetingsManager m_Setings;
    zelcore::CTextureManager m_Textures;
    zelcore::CVertexBufferManager m_Buffers;
    zelcore::CLightManager m_Lights;

    zelcore::CTexture m_Checker;
    zelcore::CTexture m_Glow;
    zelcore::CVertexBuffer m_Box;
    zelcore::CMaterial m_BoxMaterial;
    zelcore::CMaterial m_GlowMaterial;
    zelcore::CMaterial m_PanelMaterial;
    int m_Sun = -1;
    std::vector<SScreenVertex> m_Glows;
    std::vector<SScreenVertex> m_Panel;
};

} // namespace zeldemo
