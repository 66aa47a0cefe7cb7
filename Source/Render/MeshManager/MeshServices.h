// What the mesh side needs of the render system, and nothing more: the device
// and the managers it draws and loads through, and the back-buffer size 2D
// meshes are fitted to. The render system fills one and hands it to the mesh
// manager again whenever the device or the back buffer changes.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Render/TextureManager/Texture.h"
#include "Render/VertexBufferManager/VertexBuffer.h"

namespace zelcore {

class CRenderSeting;
class CRenderSetingsManager;
class CTextureManager;
class CVertexBufferManager;

// Not owned: the render system owns the device and the managers and must keep
// them alive while the mesh manager uses them.
struct SMeshServices {
    IDirect3DDevice9* m_Device = nullptr;
    CVertexBufferManager* m_VertexBuffers = nullptr;
    CTextureManager* m_Textures = nullptr;
    CRenderSetingsManager* m_Setings = nullptr;
    UINT m_Width = 0;
    UINT m_Height = 0;

    // True when none of the managers is there.
    bool Empty() const { return m_VertexBuffers == nullptr && m_Textures == nullptr && m_Setings == nullptr; }

    // The render system's calls the readers and the manager make, with its
    // results; a missing manager fails them (ID -1, or 0x80004005).
    int GetRenderSetingID(const unsigned short* name) const;
    int CreateRenderSeting(const CRenderSeting& seting) const;
    int GetDeclarationID(const unsigned short* name) const;
    ZELRESULT LoadTexture(const unsigned short* file, CTexture& texture, bool load, bool unique) const;
    ZELRESULT LoadTexture(const unsigned short* dir, const unsigned short* name, CTexture& texture, bool load,
                          bool unique) const;
    // A block that may share a device buffer.
    ZELRESULT CreateVertexBuffer(UINT length, UINT stride, DWORD usage, DWORD fvf, D3DPOOL pool,
                                 CVertexBuffer& buffer) const;
};

} // namespace zelcore
