// The handle through which the game and the engine hold a texture of
// CTextureManager. Copies and destruction count references on the entry; a
// handle may also hold a load reference, which keeps the device texture alive.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CTextureManager;

class CTexture {
public:
    CTexture() = default;
    // A copy of a bound handle is another reference (and, when the source is
    // loaded, another load reference) to the same entry.
    CTexture(const CTexture& source);
    CTexture& operator=(const CTexture& source);
    // Drops the references. The manager must outlive its handles.
    ~CTexture();

    // This handle gets a unique copy of src's level 0. An empty src leaves this
    // handle empty; the manager's result, else 0.
    ZELRESULT Clone(const CTexture& src);
    // Drops the references; freeNow also frees the entry when it was the last.
    ZELRESULT Release(int freeNow = 0);

    // Take or drop this handle's load reference: 1 when done or already so,
    // 0 for an invalid entry or a created texture (which cannot be reloaded).
    int Load();
    int UnLoad();

    // Level 0 answers from the handle; 0x80004005 without a manager.
    ZELRESULT GetLevelDesc(unsigned int level, D3DSURFACE_DESC* desc);
    ZELRESULT LockRect(unsigned int level, D3DLOCKED_RECT* rect, const RECT* area, DWORD flags);
    ZELRESULT UnlockRect(unsigned int level);

    unsigned int GetWidth() const { return m_Desc.Width; }
    unsigned int GetHeight() const { return m_Desc.Height; }
    D3DFORMAT GetFormat() const { return m_Desc.Format; }
    int GetCountCadr() const { return m_CountCadr; }
    void SetCountCadr(int count) { m_CountCadr = count; }
    int GetXOrientation() const { return m_XOrientation; }
    // Copy the name, zero included, into a caller's buffer of 260 units.
    void GetFileName(unsigned short* out) const;
    void GetFullFileName(unsigned short* out) const;
    bool Empty() const { return m_ID == -1; }
    int GetID() const { return m_ID; }
    bool IsLoaded() const { return m_Load == 1; }
    bool IsAlpha() const { return m_Desc.Format == D3DFMT_A8R8G8B8; }

private:
    friend class CTextureManager;

    // Forgets the entry; the game's fields (orientation, frames) stay.
    void MakeEmpty();

    int m_ID = -1;
    D3DSURFACE_DESC m_Desc = {};
    zelplat::WString m_FileName;
    zelplat::WString m_FullFileName;
    int m_XOrientation = 1;
    int m_CountCadr = 0;
    int m_Load = 0;
    CTextureManager* m_Manager = nullptr;
};

} // namespace zelcore
