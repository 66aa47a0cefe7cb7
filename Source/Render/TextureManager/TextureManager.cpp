// Texture registry: sharing by name, reference and load counts, lazy loading,
// the stage cache and the save file that carries unique textures across a
// device rebuild.
#include "Render/TextureManager/TextureManager.h"

#include <algorithm>
#include <cstring>

#include "Core/CoreTypes.h"
#include "Core/Report.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideFormat.h"

namespace zelcore {

namespace {

// The stage cache's "nothing known": kept apart from -1, the ID of an empty
// handle, so that binding no texture to a stage in an unknown state still
// reaches the device.
constexpr int kStageUnknown = -2;

zelplat::WString BareName(const unsigned short* name)
{
    const zelplat::WString full = zelplat::ToWString(name);
    const size_t cut = full.find_last_of(zelplat::ToWString(ZW("\\/")));
    return cut == zelplat::WString::npos ? full : full.substr(cut + 1);
}

zelplat::WString JoinPath(const zelplat::WString& dir, const unsigned short* name)
{
    zelplat::WString path = dir;
    path.push_back(u'\\');
    path += zelplat::ToWString(name);
    return path;
}

// Rows of a locked level: compressed formats lock rows of 4x4 blocks, and the
// pitch is the size of one such row.
unsigned int LockedRows(D3DFORMAT format, unsigned int height)
{
    switch (format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        // Partial blocks count as whole ones: a height of 10 gives (10 + 3) / 4 = 3 rows, and a
        // height of 1 still gives 1.
        return std::max(1u, (height + 3) / 4);
    default:
        return height;
    }
}

// The two pitches may differ, so each side steps by its own and a row copies only the smaller.
// From a pitch of 1024 into 1280, 1024 bytes are written per row and the last 256 stay as they
// were. The row count must come from LockedRows, or a compressed level would be overrun.
void CopyRows(const D3DLOCKED_RECT& from, const D3DLOCKED_RECT& to, unsigned int rows, unsigned int fromPitch)
{
    const unsigned int pitch = std::min(fromPitch, static_cast<unsigned int>(to.Pitch));
    for (unsigned int row = 0; row < rows; ++row)
        std::memcpy(static_cast<unsigned char*>(to.pBits) + size_t(row) * to.Pitch,
                    static_cast<const unsigned char*>(from.pBits) + size_t(row) * fromPitch, pitch);
}

// Unique entries, and created ones whatever their kind: a created texture has
// no file to be read from again.
bool GoesThroughSaveFile(const STextureInfo& entry)
{
    return entry.m_Unique || entry.m_Path.empty();
}

} // namespace

CTextureManager::CTextureManager(IDirect3DDevice9* device) : m_Device(device)
{
    // A null device is only reported; the loader is built with it all the same, and the create
    // methods refuse work until ReInit supplies a device.
    if (!device) ZEL_ERROR("CTextureManager. Null d3d device!!!");
    m_Loader = new CTextureLoader(device);
    m_Textures.Reserve(10000);
    ClearTextureStage();
    SetSaveDirectory(zelplat::CurrentDirectory().c_str());
}

CTextureManager::~CTextureManager()
{
    // Release gives up the textures but leaves the loader, which is deleted separately. Handles
    // must be gone by now, because their destructors call back into this object.
    Release();
    delete m_Loader;
    m_Paths.clear();
}

// Stores the full path of the save file, cut to fit 260 units. ReleaseAndSave and ReInit both open
// this path, so it must not change between the two.
void CTextureManager::SetSaveDirectory(const unsigned short* dir)
{
    const zelplat::WString path = zelplat::WideFormat(ZW("%s\\tmanager.ds"), dir);
    zelplat::WideCopyTruncated(m_SaveFile, 260, path.c_str());
}

void CTextureManager::AddPath(const unsigned short* path)
{
    if (!path || path[0] == 0) {
        ZEL_ERROR("AddPath. Invalid path.");
        return;
    }
    const zelplat::WString given = zelplat::ToWString(path);
    // A colon anywhere counts as a drive, so "D:textures" is kept as given and not put behind the
    // current directory.
    if (given.find(u':') != zelplat::WString::npos || zelplat::IsAbsolutePath(path)) {
        m_Paths.push_back(given);
        return;
    }
    // The current directory is joined in now, so changing it later does not move the search path.
    // The separator is added only when missing: "C:\Game" and "data" give "C:\Game\data", while
    // "C:\" gets no second one.
    zelplat::WString current = zelplat::CurrentDirectory();
    if (!current.empty() && current.back() != u'\\' && current.back() != u'/') current.push_back(u'\\');
    m_Paths.push_back(current + given);
}

// Entries keep the full path they were found under, so they can still be reloaded once the list is
// empty.
void CTextureManager::DeletePathes()
{
    m_Paths.clear();
}

// Directories are tried in the order AddPath received them and the first hit wins. On a miss out
// is left untouched and the result is 0.
int CTextureManager::FindInDirectories(zelplat::WString& out, const unsigned short* name) const
{
    for (const zelplat::WString& dir : m_Paths) {
        zelplat::WString candidate = JoinPath(dir, name);
        if (zelplat::FileExists(candidate.c_str())) {
            out = candidate;
            return 1;
        }
    }
    return 0;
}

// The name exactly as given comes before the registered directories, so a file found that way
// hides one of the same name in them.
int CTextureManager::FindFile(zelplat::WString& out, const unsigned short* name) const
{
    if (zelplat::FileExists(name)) {
        out = zelplat::ToWString(name);
        return 1;
    }
    return FindInDirectories(out, name);
}

// With a directory given, the bare name is not tried by itself: the search goes from dir straight
// to the registered directories.
int CTextureManager::FindFile(zelplat::WString& out, const unsigned short* name, const unsigned short* dir) const
{
    if (!dir || dir[0] == 0) return FindFile(out, name);
    zelplat::WString candidate = JoinPath(zelplat::ToWString(dir), name);
    if (zelplat::FileExists(candidate.c_str())) {
        out = candidate;
        return 1;
    }
    return FindInDirectories(out, name);
}

// Finds entries that no handle holds any more as well, as long as they have not been freed;
// ShareEntry then brings their count from 0 back to 1. Unique entries are passed over, and so are
// created ones, whose names are empty. The comparison is exact, letter case included.
int CTextureManager::FindTexture(const unsigned short* name) const
{
    for (const int id : m_Textures.LiveIDs()) {
        const STextureInfo& entry = m_Textures[id];
        if (!entry.m_Unique && !entry.m_Name.empty() && entry.m_Name == name) return id;
    }
    return -1;
}

// The entry takes over the caller's reference to texture and starts with one reference for the
// handle being filled. The load count and the description are left to the caller. Taking a slot
// may move the entries, so references obtained before this call must be fetched again.
int CTextureManager::AddTexture(const zelplat::WString& path, const zelplat::WString& name, bool unique,
                                IDirect3DTexture9* texture)
{
    const int id = m_Textures.Take();
    STextureInfo& entry = m_Textures[id];
    entry.m_Name = name;
    entry.m_Path = path;
    entry.m_Texture = texture;
    entry.m_Unique = unique;
    entry.m_RefCount = 1;
    return id;
}

// Gives null for an entry waiting at count 0 too, so a stale handle cannot use it. The pointer
// holds only until the next AddTexture.
STextureInfo* CTextureManager::LiveEntry(int id)
{
    STextureInfo* entry = m_Textures.Find(id);
    return entry && entry->m_RefCount >= 1 ? entry : nullptr;
}

// Without a texture the last description stays. RestoreEntry relies on that, as it needs size and
// format after the old texture is gone.
void CTextureManager::ReadEntryDesc(STextureInfo& entry)
{
    if (entry.m_Texture) entry.m_Texture->GetLevelDesc(0, &entry.m_Desc);
}

// Makes sure the entry has a texture but counts nothing: raising m_RefLoad is up to the caller. An
// entry that already has one returns at once, so repeated calls do not read the file again.
ZELRESULT CTextureManager::LoadEntry(STextureInfo& entry)
{
    if (entry.m_Texture) return ZEL_OK;
    IDirect3DTexture9* texture = nullptr;
    if (!m_Loader || FAILED(m_Loader->CreateTextureFromFile(entry.m_Path.c_str(), &texture))) {
        ZEL_ERROR("CreateTextureFromFile. Failed create texture. File %s", entry.m_Path.c_str());
        return ZEL_FAIL;
    }
    if (!texture) {
        ZEL_ERROR("CreateTextureFromFile. Null point texture. File %s", entry.m_Path.c_str());
        return ZEL_FAIL;
    }
    entry.m_Texture = texture;
    ReadEntryDesc(entry);
    return ZEL_OK;
}

void CTextureManager::ForgetStage(int id)
{
    for (int& stage : m_Stages) {
        if (stage == id) stage = kStageUnknown;
    }
}

// The device keeps its own reference to a bound texture, so a stage that
// still names a released entry would skip the bind of its reloaded texture.
void CTextureManager::ReleaseEntryTexture(int id)
{
    STextureInfo& entry = m_Textures[id];
    if (entry.m_Texture) entry.m_Texture->Release();
    // The null pointer is what makes the next LoadEntry read the file again; path and description
    // stay in the entry.
    entry.m_Texture = nullptr;
    ForgetStage(id);
}

// A handle holds at most one load reference, however many calls come through here: locking the
// same handle twice raises m_RefLoad once. The description is copied each time, since a handle
// made without loading may still hold zeros.
void CTextureManager::TakeLoadReference(CTexture& tex, STextureInfo& entry)
{
    if (!tex.m_Load) {
        tex.m_Load = 1;
        entry.m_RefLoad += 1;
    }
    tex.m_Desc = entry.m_Desc;
}

ZELRESULT CTextureManager::CreateTextureFromFile(const unsigned short* name, CTexture& tex, bool load, bool unique)
{
    return CreateFromFile(nullptr, name, tex, load, unique);
}

ZELRESULT CTextureManager::CreateTextureFromFile(const unsigned short* dir, const unsigned short* name, CTexture& tex,
                                            bool load, bool unique)
{
    return CreateFromFile(dir, name, tex, load, unique);
}

ZELRESULT CTextureManager::CreateFromFile(const unsigned short* dir, const unsigned short* name, CTexture& tex, bool load,
                                     bool unique)
{
    // Checked before the handle is touched, so a bad name leaves tex bound to its old texture.
    // Failures further down leave it empty.
    if (!name || name[0] == 0) return ZEL_FAIL;
    // The old entry is not freed here, so asking for the same shared name again finds it below.
    if (FAILED(DeleteTexture(tex, 0))) ZEL_WARNING("CreateTextureFromFile. Delete Texture");
    if (!m_Device) {
        ZEL_ERROR("CreateTextureFromFile. Device not inizialize!!!");
        return ZEL_FAIL;
    }
    if (!m_Loader) {
        ZEL_ERROR("CreateTextureFromFile. Texture loader not inizialize\n");
        return ZEL_FAIL;
    }
    // Sharing is decided before the disk is searched, so for a known name dir plays no part. A
    // unique request skips this and gets an entry of its own.
    if (!unique) {
        const int id = FindTexture(name);
        if (id >= 0) return ShareEntry(id, name, tex, load);
    }
    zelplat::WString path;
    // The file must exist even when it is not to be loaded yet, because the entry stores the
    // resolved path for the later load.
    if (!FindFile(path, name, dir)) {
        ZEL_ERROR("CreateTextureFromFile. No find file %s", name);
        return ZEL_FAIL;
    }
    IDirect3DTexture9* texture = nullptr;
    // The texture is created before the entry, so a failed load leaves nothing behind in the
    // registry.
    if (load) {
        if (FAILED(m_Loader->CreateTextureFromFile(path.c_str(), &texture))) {
            ZEL_ERROR("CreateTextureFromFile. Failed create texture. File %s", path.c_str());
            return ZEL_FAIL;
        }
        if (!texture) {
            ZEL_ERROR("CreateTextureFromFile. Null point texture. File %s", path.c_str());
            return ZEL_FAIL;
        }
    }
    // The entry is registered under the bare name, while the handle keeps the name as the caller
    // wrote it.
    const int id = AddTexture(path, BareName(name), unique, texture);
    STextureInfo& entry = m_Textures[id];
    entry.m_RefLoad = load ? 1 : 0;
    ReadEntryDesc(entry);
    tex.m_ID = id;
    tex.m_FileName = zelplat::ToWString(name);
    tex.m_FullFileName = entry.m_Path;
    tex.m_Load = load ? 1 : 0;
    tex.m_Manager = this;
    // Without loading, the handle's description stays zero, so GetWidth and GetHeight return 0
    // until a load fills it in.
    if (load) tex.m_Desc = entry.m_Desc;
    return ZEL_OK;
}

// A shared entry whose file can no longer be loaded gives the caller nothing:
// the handle lets go of the entry again and the request fails.
ZELRESULT CTextureManager::ShareEntry(int id, const unsigned short* name, CTexture& tex, bool load)
{
    STextureInfo& entry = m_Textures[id];
    entry.m_RefCount += 1;
    tex.m_ID = id;
    tex.m_FileName = zelplat::ToWString(name);
    tex.m_FullFileName = entry.m_Path;
    tex.m_Desc = entry.m_Desc;
    tex.m_Load = load ? 1 : 0;
    tex.m_Manager = this;
    if (!load) return ZEL_OK;
    // Flag, count and manager are all set before the load is tried, so that DeleteTexture can undo
    // them together. An entry with 1 reference and no load goes to 2 and 1, and after a failed
    // load back to 1 and 0.
    entry.m_RefLoad += 1;
    if (FAILED(LoadEntry(entry))) {
        DeleteTexture(tex, 0);
        return ZEL_FAIL;
    }
    // The first copy may predate the load; this one carries the size and format just read.
    tex.m_Desc = entry.m_Desc;
    return ZEL_OK;
}

ZELRESULT CTextureManager::CreateTexture(CTexture& tex, unsigned int width, unsigned int height, unsigned int levels,
                                    DWORD usage, D3DFORMAT format, D3DPOOL pool, bool unique)
{
    if (FAILED(DeleteTexture(tex, 0))) ZEL_WARNING("CreateTexture. Delete Texture");
    if (!m_Device) {
        ZEL_ERROR("CreateTexture. Device not inizialize!!!");
        return ZEL_FAIL;
    }
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(m_Device->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr)) || !texture) {
        ZEL_ERROR("CreateTexture. Create texture.");
        return ZEL_FAIL;
    }
    // With neither name nor path the entry is not found by FindTexture, is refused by UnLoad and
    // goes through the save file on a device rebuild.
    const int id = AddTexture(zelplat::WString(), zelplat::WString(), unique, texture);
    STextureInfo& entry = m_Textures[id];
    entry.m_RefLoad = 1;
    ReadEntryDesc(entry);
    tex.m_ID = id;
    tex.m_Desc = entry.m_Desc;
    tex.m_Load = 1;
    tex.m_Manager = this;
    return ZEL_OK;
}

ZELRESULT CTextureManager::CloneTexture(const CTexture& src, CTexture& dst)
{
    // Clearing dst would also clear src when they are the same handle. The copy holds its own
    // reference, so the entry survives the release of dst.
    if (&src == &dst) {
        const CTexture keep(src);
        return CloneTexture(keep, dst);
    }
    if (FAILED(DeleteTexture(dst, 0))) ZEL_WARNING("CloneTexture. Delete Texture");
    const STextureInfo* source = LiveEntry(src.m_ID);
    if (!source) {
        ZEL_ERROR("CloneTexture. Invalid ID texture. ID = %i", src.m_ID);
        return ZEL_FAIL;
    }
    // Copied by value, because the CreateTexture call below may move the entries and leave source
    // dangling.
    const D3DSURFACE_DESC desc = source->m_Desc;
    // One level only, as only level 0 is copied. The clone is unique, so later requests by name do
    // not share its pixels.
    if (FAILED(CreateTexture(dst, desc.Width, desc.Height, 1, desc.Usage, desc.Format, desc.Pool, true))) {
        ZEL_ERROR("CloneTexture. Create new texture");
        return ZEL_FAIL;
    }
    dst.m_FileName = src.m_FileName;
    dst.m_FullFileName = src.m_FullFileName;
    dst.m_XOrientation = src.m_XOrientation;
    dst.m_CountCadr = src.m_CountCadr;
    dst.m_Load = src.m_Load;
    if (!src.m_Load) {
        m_Textures[dst.m_ID].m_RefLoad = 0;
        return ZEL_OK;
    }
    // Creating the clone may have moved the entries.
    STextureInfo& from = m_Textures[src.m_ID];
    STextureInfo& to = m_Textures[dst.m_ID];
    D3DLOCKED_RECT fromRect = {};
    D3DLOCKED_RECT toRect = {};
    // The load comes first in the condition because it guarantees the texture pointer that the
    // lock then uses.
    if (FAILED(LoadEntry(from)) || FAILED(from.m_Texture->LockRect(0, &fromRect, nullptr, 0))) {
        ZEL_ERROR("CloneTexture. Lock texture.");
        // The clone's entry is new and held by dst alone, so it is freed at once instead of
        // waiting at count 0 for FreeNullMemory.
        DeleteTexture(dst, 1);
        return ZEL_FAIL;
    }
    if (FAILED(to.m_Texture->LockRect(0, &toRect, nullptr, 0))) {
        ZEL_ERROR("CloneTexture. Lock clone texture.");
        // The source is already locked here and must be unlocked on this way out as well.
        from.m_Texture->UnlockRect(0);
        DeleteTexture(dst, 1);
        return ZEL_FAIL;
    }
    CopyRows(fromRect, toRect, LockedRows(desc.Format, desc.Height), static_cast<unsigned int>(fromRect.Pitch));
    from.m_Texture->UnlockRect(0);
    to.m_Texture->UnlockRect(0);
    to.m_RefLoad = 1;
    return ZEL_OK;
}

ZELRESULT CTextureManager::AddRefTexture(const CTexture& src, CTexture& dst)
{
    if (&src == &dst) return ZEL_OK;
    // Dropping dst first cannot take away the entry of src, even when both name the same one: src
    // has its own reference, so a count of 2 goes to 1 and back to 2.
    if (FAILED(DeleteTexture(dst, 0))) ZEL_WARNING("AddRefTexture. Delete Texture");
    STextureInfo* entry = LiveEntry(src.m_ID);
    if (!entry) {
        ZEL_ERROR("AddRefTexture. Invalid ID texture. ID = %i", src.m_ID);
        return ZEL_FAIL;
    }
    entry->m_RefCount += 1;
    dst.m_ID = src.m_ID;
    dst.m_Desc = src.m_Desc;
    dst.m_FileName = src.m_FileName;
    dst.m_FullFileName = src.m_FullFileName;
    dst.m_XOrientation = src.m_XOrientation;
    dst.m_CountCadr = src.m_CountCadr;
    // The copied flag is a load reference of its own, which dst will give back later, so it has to
    // be counted below.
    dst.m_Load = src.m_Load;
    dst.m_Manager = src.m_Manager;
    if (src.m_Load) {
        entry->m_RefLoad += 1;
        // A loaded source must already have been counted. Reaching exactly 1 here means the count
        // stood at 0 although src claimed a load reference.
        if (entry->m_RefLoad == 1) ZEL_ERROR("AddRefTexture. Invalid RefLoad texture. ID = %i", src.m_ID);
    }
    return ZEL_OK;
}

ZELRESULT CTextureManager::DeleteTexture(CTexture& tex, int freeNow)
{
    if (tex.m_ID == -1) return ZEL_OK;
    const int id = tex.m_ID;
    STextureInfo* entry = LiveEntry(id);
    if (!entry) {
        // The handle is emptied even on failure, so its destructor does not try, and report, the
        // same dead entry again.
        tex.MakeEmpty();
        ZEL_ERROR("DeleteTexture. Invalid ID texture. ID = %i", id);
        return ZEL_FAIL;
    }
    entry->m_RefCount -= 1;
    if (tex.m_Load) entry->m_RefLoad -= 1;
    // Other handles remain, but the texture goes once none of them is loaded. With 2 references
    // and 1 load, dropping the loaded handle leaves 1 and 0: the entry stays, and a later Load
    // reads the file again.
    if (entry->m_RefCount > 0) {
        if (entry->m_RefLoad < 1) ReleaseEntryTexture(id);
    } else if (freeNow) {
        ReleaseEntryTexture(id);
        *entry = STextureInfo();
        // The slot is given back only after the texture is released and the entry reset, so the
        // next user starts from defaults.
        m_Textures.Free(id);
    } else {
        // The entry stays at count 0 with its name and path. A shared one can be picked up again
        // by name; unique and created ones wait for FreeNullMemory.
        if (entry->m_RefLoad < 1) ReleaseEntryTexture(id);
        ForgetStage(id);
    }
    tex.MakeEmpty();
    return ZEL_OK;
}

int CTextureManager::Load(CTexture& tex)
{
    if (tex.m_Load) return 1;
    STextureInfo* entry = LiveEntry(tex.m_ID);
    if (!entry) {
        ZEL_ERROR("UnLoad. Invalid ID texture. ID = %i", tex.m_ID);
        return 0;
    }
    // An entry without a path has no file to load from, so the request is refused before flag or
    // count change.
    if (entry->m_Path.empty()) return 0;
    tex.m_Load = 1;
    entry->m_RefLoad += 1;
    if (FAILED(LoadEntry(*entry))) return ZEL_FAIL;
    tex.m_Desc = entry->m_Desc;
    if (entry->m_RefLoad <= 0) ZEL_ERROR("Load. invalid refload. ID = %i", tex.m_ID);
    return 1;
}

// Only the last load reference releases the texture: with two loaded handles the first call takes
// the count from 2 to 1 and keeps it, the second reaches 0 and lets it go. The handle stays bound
// to the entry and can be loaded again.
int CTextureManager::UnLoad(CTexture& tex)
{
    if (!tex.m_Load) return 1;
    STextureInfo* entry = LiveEntry(tex.m_ID);
    if (!entry) {
        ZEL_ERROR("UnLoad. Invalid ID texture. ID = %i", tex.m_ID);
        return 0;
    }
    // Unloading an entry without a path would lose its pixels for good, so it is refused and the
    // handle keeps its load reference.
    if (entry->m_Path.empty()) return 0;
    tex.m_Load = 0;
    entry->m_RefLoad -= 1;
    if (entry->m_RefLoad < 1) ReleaseEntryTexture(tex.m_ID);
    if (entry->m_RefLoad < 0) ZEL_ERROR("UnLoad. invalid refload. ID = %i", tex.m_ID);
    return 1;
}

// Loads the texture when needed and leaves the handle with a load reference, which outlasts the
// call. The reference is taken before desc is checked, so a call that fails there still leaves the
// handle loaded.
ZELRESULT CTextureManager::GetLevelDesc(CTexture& tex, unsigned int level, D3DSURFACE_DESC* desc)
{
    STextureInfo* entry = LiveEntry(tex.m_ID);
    if (!entry) {
        ZEL_ERROR("GetLevelDesc. Invalid ID texture. ID = %i", tex.m_ID);
        return ZEL_FAIL;
    }
    if (FAILED(LoadEntry(*entry))) return ZEL_FAIL;
    TakeLoadReference(tex, *entry);
    if (!desc || FAILED(entry->m_Texture->GetLevelDesc(level, desc))) {
        ZEL_ERROR("GetLevelDesc. Get level desc texture. ID = %i File = %s", tex.m_ID, entry->m_Path.c_str());
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CTextureManager::LockRect(CTexture& tex, unsigned int level, D3DLOCKED_RECT* rect, const RECT* area,
                               DWORD flags)
{
    STextureInfo* entry = LiveEntry(tex.m_ID);
    if (!entry) {
        ZEL_ERROR("LockRect. Invalid ID texture. ID = %i", tex.m_ID);
        return ZEL_FAIL;
    }
    if (FAILED(LoadEntry(*entry))) return ZEL_FAIL;
    // This reference keeps the texture alive while the caller works on the locked bits. UnlockRect
    // does not give it back; that takes UnLoad or dropping the handle.
    TakeLoadReference(tex, *entry);
    if (!rect || FAILED(entry->m_Texture->LockRect(level, rect, area, flags))) {
        ZEL_ERROR("LockRect. Lock rect texture. ID = %i File = %s", tex.m_ID, entry->m_Path.c_str());
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CTextureManager::UnlockRect(const CTexture& tex, unsigned int level)
{
    // A successful LockRect leaves the handle loaded, so an unloaded one has nothing to unlock
    // here. Unlock before calling UnLoad: afterwards this returns 1 without reaching the device.
    if (!tex.m_Load) return 1;
    STextureInfo* entry = LiveEntry(tex.m_ID);
    if (!entry) {
        ZEL_ERROR("UnlockRect. Invalid ID texture. ID = %i", tex.m_ID);
        return ZEL_FAIL;
    }
    // No reload is attempted, as a freshly loaded texture would not carry the lock.
    if (!entry->m_Texture || FAILED(entry->m_Texture->UnlockRect(level))) {
        ZEL_ERROR("UnlockRect. Unlock rect texture. ID = %i File = %s", tex.m_ID, entry->m_Path.c_str());
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CTextureManager::BindTexture(DWORD stage, CTexture& tex)
{
    if (!tex.m_Load) tex.Load();
    // Stages from kStageCount upwards have no cache slot, so each bind to them goes to the device.
    int* cached = stage < kStageCount ? &m_Stages[stage] : nullptr;
    // An empty handle has ID -1 and is cached like any other, so clearing an already cleared stage
    // costs no device call.
    if (cached && *cached == tex.m_ID) return ZEL_OK;
    if (cached) *cached = tex.m_ID;
    if (!m_Device) {
        ZEL_ERROR("BindTexture. Device not inizialize!!!");
        return ZEL_FAIL;
    }
    if (tex.m_ID == -1) {
        if (FAILED(m_Device->SetTexture(stage, nullptr))) ZEL_ERROR("SetTexture(%i,NULL)", static_cast<int>(stage));
        return ZEL_OK;
    }
    STextureInfo* entry = LiveEntry(tex.m_ID);
    // A handle can be marked loaded while its entry has no texture, for instance when a restore
    // failed; this tries the file once more.
    if (entry && !entry->m_Texture && !entry->m_Path.empty()) LoadEntry(*entry);
    if (!entry || FAILED(m_Device->SetTexture(stage, entry->m_Texture))) {
        // What the stage holds after a failure is not known, so the next bind must not be skipped.
        if (cached) *cached = kStageUnknown;
        ZEL_ERROR("BindTexture. Set texture. Sampler = %i ID = %i File = %s", static_cast<int>(stage), tex.m_ID,
                  entry ? entry->m_Path.c_str() : ZW(""));
        return ZEL_FAIL;
    }
    // A null texture was bound. Forgetting the stage lets the next bind of the same handle try the
    // load again.
    if (!entry->m_Texture && cached) *cached = kStageUnknown;
    return ZEL_OK;
}

void CTextureManager::ClearTextureStage()
{
    for (int& stage : m_Stages) stage = kStageUnknown;
}

// Only the cache is cleared, so the next bind to each cached stage reaches the device; textures
// and counts are untouched.
ZELRESULT CTextureManager::Reset()
{
    ClearTextureStage();
    return ZEL_OK;
}

// Frees the entries that DeleteTexture left at count 0. Handles are not affected, since a bound
// handle keeps its entry's count above 0.
ZELRESULT CTextureManager::FreeNullMemory()
{
    m_Textures.FreeUnused([](const STextureInfo& entry) { return entry.m_RefCount > 0; },
                          [this](int id, STextureInfo& entry) {
                              if (entry.m_RefCount < 0)
                                  ZEL_ERROR("DeleteFreePointer. Invalid count ref. NameTexture = %s",
                                            entry.m_Path.c_str());
                              ReleaseEntryTexture(id);
                              // Also drops the name and path, so nothing of the old entry is left
                              // in the slot.
                              entry = STextureInfo();
                          });
    return ZEL_OK;
}

bool CTextureManager::SaveEntry(FILE* file, STextureInfo& entry)
{
    // Nothing is written and m_SavedPitch stays 0, which tells RestoreEntry to read nothing for
    // this entry.
    if (!entry.m_Texture) return true;
    D3DLOCKED_RECT rect = {};
    if (FAILED(entry.m_Texture->LockRect(0, &rect, nullptr, 0))) {
        ZEL_ERROR("Lock rect texture.");
        return false;
    }
    // The file holds bare rows with no header, so this pitch and the description are the only
    // record of how many bytes belong to the entry. A 64 by 64 A8R8G8B8 level with a pitch of 256
    // takes 64 * 256 = 16384 bytes. Only level 0 is saved.
    entry.m_SavedPitch = static_cast<unsigned int>(rect.Pitch);
    const size_t bytes = size_t(LockedRows(entry.m_Desc.Format, entry.m_Desc.Height)) * entry.m_SavedPitch;
    bool saved = true;
    if (std::fwrite(rect.pBits, 1, bytes, file) != bytes) {
        ZEL_ERROR("save data buffer.");
        saved = false;
    }
    if (FAILED(entry.m_Texture->UnlockRect(0))) ZEL_ERROR("Unlock texture");
    return saved;
}

// First half of a device rebuild, with ReInit as the second. If the file cannot be opened, it
// returns before any texture is released. The load counts are kept, because ReInit uses them to
// decide what to restore.
ZELRESULT CTextureManager::ReleaseAndSave()
{
    FILE* file = zelplat::OpenFile(m_SaveFile, "wb");
    if (!file) {
        ZEL_ERROR("Create save file.");
        return ZEL_FAIL;
    }
    bool saved = true;
    m_Textures.ForEachLive([&](int, STextureInfo& entry) {
        // A pitch left from an earlier rebuild would make the restore read bytes that were not
        // written this time.
        entry.m_SavedPitch = 0;
        // SaveEntry stands before the && so that one failure does not stop the remaining entries
        // from being saved.
        if (entry.m_RefLoad >= 1 && GoesThroughSaveFile(entry)) saved = SaveEntry(file, entry) && saved;
    });
    std::fclose(file);
    // Freed entries hold no texture: freeing releases it first.
    m_Textures.ForEachLive([this](int id, STextureInfo&) { ReleaseEntryTexture(id); });
    return saved ? ZEL_OK : ZEL_FAIL;
}

// Reads exactly the bytes the save wrote for this entry, so a failure here
// leaves the file in place for the entries after it.
bool CTextureManager::RestoreEntry(FILE* file, STextureInfo& entry)
{
    // A ReInit without a ReleaseAndSave before it finds the old texture held.
    if (entry.m_Texture) entry.m_Texture->Release();
    entry.m_Texture = nullptr;
    // A shared file texture is read again from its own path and leaves the position in the save
    // file alone.
    if (!GoesThroughSaveFile(entry)) return SUCCEEDED(LoadEntry(entry));
    const D3DSURFACE_DESC& desc = entry.m_Desc;
    const unsigned int rows = LockedRows(desc.Format, desc.Height);
    std::vector<unsigned char> saved(size_t(rows) * entry.m_SavedPitch);
    // Reading comes before creating the texture, so the position moves past this entry's bytes
    // even when the creation fails.
    const bool read = saved.empty() || std::fread(saved.data(), 1, saved.size(), file) == saved.size();
    if (!read) ZEL_ERROR("read data buffer.");
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(m_Device->CreateTexture(desc.Width, desc.Height, 1, desc.Usage, desc.Format, desc.Pool, &texture,
                                       nullptr)) ||
        !texture) {
        ZEL_ERROR("Create texture.");
        return false;
    }
    entry.m_Texture = texture;
    // A pitch of 0 means no pixels were saved, so the new texture has nothing to be filled with.
    if (saved.empty()) return read;
    D3DLOCKED_RECT rect = {};
    if (FAILED(texture->LockRect(0, &rect, nullptr, 0))) {
        ZEL_ERROR("Lock rect texture.");
        return false;
    }
    if (read) {
        const D3DLOCKED_RECT from = {static_cast<INT>(entry.m_SavedPitch), saved.data()};
        // The new texture may have another pitch than the saved rows, so they are copied row by
        // row instead of in one block.
        CopyRows(from, rect, rows, entry.m_SavedPitch);
    }
    if (FAILED(texture->UnlockRect(0))) ZEL_ERROR("Unlock texture");
    return read;
}

ZELRESULT CTextureManager::ReInit(IDirect3DDevice9* device)
{
    if (!device) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    m_Device = device;
    // The loader needs the new device before the entries are restored, as shared textures are read
    // through it.
    if (!m_Loader || FAILED(m_Loader->ReInit(device))) {
        ZEL_ERROR("Texture Loader ReInit.");
        return ZEL_FAIL;
    }
    FILE* file = zelplat::OpenFile(m_SaveFile, "rb");
    if (!file) {
        ZEL_ERROR("open save file.");
        return ZEL_FAIL;
    }
    bool restored = true;
    // The save file has no index, so entries must come in the order ReleaseAndSave wrote them. If
    // an entry lost its last load reference in between, its bytes would not be read and the later
    // entries would get the wrong ones. Entries without a load reference are skipped and load on
    // demand.
    m_Textures.ForEachLive([&](int, STextureInfo& entry) {
        if (entry.m_RefLoad > 0) restored = RestoreEntry(file, entry) && restored;
    });
    std::fclose(file);
    std::remove(zelplat::NativePath(m_SaveFile).c_str());
    // The cached IDs describe the stages of the old device; on the new one they would suppress
    // binds that are needed.
    ClearTextureStage();
    return restored ? ZEL_OK : ZEL_FAIL;
}

// Releases the textures whatever their counts say, with a warning for each one still held. Handles
// that remain refer to entries that no longer exist. With the device null, new textures are
// refused.
ZELRESULT CTextureManager::Release()
{
    m_Textures.ForEachLive([](int, STextureInfo& entry) {
        if (!entry.m_Texture) return;
        ZEL_WARNING("Release. No all free memory. NameTexture = %s", entry.m_Path.c_str());
        entry.m_Texture->Release();
        entry.m_Texture = nullptr;
    });
    m_Textures.Clear();
    m_Device = nullptr;
    ClearTextureStage();
    return ZEL_OK;
}

} // namespace zelcore
