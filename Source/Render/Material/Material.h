// How a surface is drawn: fixed-function colours, a stack of textures on
// consecutive stages, a render setting ID, a vertex declaration ID and the
// smooth flag handed to the setting's bind. Sub-meshes are materials.
#pragma once

#include <vector>

#include "Platform/Device/D3D9Types.h"
#include "Render/TextureManager/Texture.h"

namespace zelcore {

// Holds texture handles only: copies share the textures (the texture
// manager's counts rise), and the texture manager must outlive the material.
class CMaterial {
public:
    CMaterial() = default;
    CMaterial(const CMaterial&) = default;
    CMaterial& operator=(const CMaterial&) = default;
    ~CMaterial();

    // Alpha of the diffuse and ambient colours; specular and emissive keep theirs.
    void SetAlphaD3DMaterial(float alpha);

    int GetCountTextures() const { return static_cast<int>(m_Textures.size()); }
    // 1 after replacing element i; 0 with a report when i is outside the stack.
    int SetTexture(int i, const CTexture& texture);
    // 1 after assigning element i to texture; 0 without a report outside the stack.
    int GetTexture(int i, CTexture& texture) const;
    void PushTexture(const CTexture& texture);
    // Nothing on an empty stack.
    void PopTexture();
    void LoadTextures();
    void UnLoadTextures();

    void SetSmooth(int smooth) { m_Smooth = smooth; }
    int GetSmooth() const { return m_Smooth; }

    // This material becomes a copy of src; cloneTextures non-zero gives it
    // textures of its own with the same contents instead of shared handles.
    void Clone(const CMaterial& src, int cloneTextures);

    D3DMATERIAL9 m_D3DMaterial{};
    int m_RenderSeting = -1;
    int m_Declaration = -1;
    std::vector<CTexture> m_Textures;
    int m_Smooth = 1;
};

} // namespace zelcore
