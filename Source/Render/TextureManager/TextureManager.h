// The registry of all textures. Entries are shared by bare file name, counted
// by handle references and by load references (the device texture exists while
// some handle holds one), loaded at once or on first use, and carried across a
// device rebuild: file textures are read from their files again, unique and
// created ones go through the save file "tmanager.ds". It also caches what is bound to
// sampler stages 0 to 7.
#pragma once

#include <cstdio>
#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Registry.h"

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"
#include "Render/TextureManager/Texture.h"
#include "Render/TextureManager/TextureLoader.h"

namespace zelcore {

struct STextureInfo {
    // File name with extension, no directory; empty for created textures.
    zelplat::WString m_Name;
    zelplat::WString m_Path;
    int m_RefCount = 0;
    int m_RefLoad = 0;
    // Owned; null while not loaded.
    IDirect3DTexture9* m_Texture = nullptr;
    // Never shared by name; its pixels go through the save file.
    bool m_Unique = false;
    D3DSURFACE_DESC m_Desc = {};
    // Row pitch of the level written to the save file, 0 when none was
    // written; the restore reads exactly what the save wrote.
    unsigned int m_SavedPitch = 0;
};

class CTextureManager {
public:
    static constexpr int kStageCount = 8;

    // The device is borrowed. A null device is reported and kept.
    explicit CTextureManager(IDirect3DDevice9* device);
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    void SetSaveDirectory(const unsigned short* dir);
    // A path holding a drive colon or starting at the root is kept; others
    // are made absolute against the current directory now.
    void AddPath(const unsigned short* path);
    void DeletePathes();

    // 0, or 0x80004005 with tex empty. Requests for the same bare name share
    // one entry unless unique; load false defers the device texture to its
    // first use.
    ZELRESULT CreateTextureFromFile(const unsigned short* name, CTexture& tex, bool load, bool unique);
    // Searches dir before the search directories.
    ZELRESULT CreateTextureFromFile(const unsigned short* dir, const unsigned short* name, CTexture& tex, bool load,
                               bool unique);
    ZELRESULT CreateTexture(CTexture& tex, unsigned int width, unsigned int height, unsigned int levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool, bool unique);
    // dst gets a unique one-level copy of src's level 0.
    ZELRESULT CloneTexture(const CTexture& src, CTexture& dst);
    ZELRESULT AddRefTexture(const CTexture& src, CTexture& dst);
    ZELRESULT DeleteTexture(CTexture& tex, int freeNow);

    // 1 when done; 0 for an invalid entry or a created texture; 0x80004005
    // when the file could not be loaded (the load reference is still taken).
    int Load(CTexture& tex);
    int UnLoad(CTexture& tex);

    ZELRESULT GetLevelDesc(CTexture& tex, unsigned int level, D3DSURFACE_DESC* desc);
    ZELRESULT LockRect(CTexture& tex, unsigned int level, D3DLOCKED_RECT* rect, const RECT* area, DWORD flags);
    ZELRESULT UnlockRect(const CTexture& tex, unsigned int level);

    // Skips the device call when the stage already has this entry. Stages
    // from 8 on always reach the device.
    ZELRESULT BindTexture(DWORD stage, CTexture& tex);
    void ClearTextureStage();
    ZELRESULT Reset();

    ZELRESULT FreeNullMemory();
    // Writes the level 0 of every loaded unique or created entry to the save
    // file and releases every device texture; handles stay valid. No texture
    // may be created or dropped before the matching ReInit.
    ZELRESULT ReleaseAndSave();
    ZELRESULT ReInit(IDirect3DDevice9* device);
    ZELRESULT Release();

protected:
    int FindTexture(const unsigned short* name) const;
    int FindFile(zelplat::WString& out, const unsigned short* name) const;
    int FindFile(zelplat::WString& out, const unsigned short* name, const unsigned short* dir) const;
    int AddTexture(const zelplat::WString& path, const zelplat::WString& name, bool unique,
                   IDirect3DTexture9* texture);

private:
    ZELRESULT CreateFromFile(const unsigned short* dir, const unsigned short* name, CTexture& tex, bool load,
                        bool unique);
    ZELRESULT ShareEntry(int id, const unsigned short* name, CTexture& tex, bool load);
    STextureInfo* LiveEntry(int id);
    ZELRESULT LoadEntry(STextureInfo& entry);
    void ReleaseEntryTexture(int id);
    void ForgetStage(int id);
    void ReadEntryDesc(STextureInfo& entry);
    void TakeLoadReference(CTexture& tex, STextureInfo& entry);
    int FindInDirectories(zelplat::WString& out, const unsigned short* name) const;
    bool SaveEntry(FILE* file, STextureInfo& entry);
    bool RestoreEntry(FILE* file, STextureInfo& entry);

protected:
    // The registry's records, readable by derived classes (statistics views).
    IDirect3DDevice9* m_Device = nullptr;
    CTextureLoader* m_Loader = nullptr;
    // Live IDs include entries whose count fell to 0, cached until
    // FreeNullMemory; LiveEntry is the lookup for a handle's ID.
    CRegistry<STextureInfo> m_Textures;
    std::vector<zelplat::WString> m_Paths;
    int m_Stages[kStageCount];
    unsigned short m_SaveFile[260] = {};
};

} // namespace zelcore
