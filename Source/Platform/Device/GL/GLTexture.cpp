// Texture storage, level locks and uploads.
#include "Platform/Device/GL/GLTexture.h"

#include "Platform/Device/GL/DeviceLimits.h"
#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Device/GL/GLDevice.h"
#include "Platform/Device/GL/GLSurface.h"

#include <algorithm>
#include <new>

namespace zelplat {

using namespace literals;

// Keeps 2D textures twice, as bytes per mip level in system memory and as a GL texture. Create
// limits the level count and total size, constructs the object and has AllocateStorage fill both
// sides. After that the application writes through LockRect into the system copy, and UnlockRect
// passes the level to Upload, which sends it to GL. The vector of levels is sized once during
// creation, so level indices and locked pointers stay valid as long as the texture lives.
UINT CGLTexture::FullChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    // Halving rounds down, as the level sizes do. 256x64 gives 9 levels and 5x3 gives 3: 5x3, 2x1
    // and 1x1.
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++levels;
    return levels;
}

HRESULT CGLTexture::Create(CGLDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                           const STextureFormat& format, D3DPOOL pool, IDirect3DTexture9** out)
{
    const UINT fullChain = FullChainLength(width, height);
    // A request for more levels than the size allows is cut to the full chain, since GL refuses
    // storage with more.
    const UINT count = levels == 0 ? fullChain : std::min(levels, fullChain);
    uint64_t bytes = 0;
    // The shorter side reaches 0 before the longer one does, so it is held at 1: level 7 of 256x64
    // is 2x1. The sum is 64 bits wide, and the check comes before any memory is taken.
    for (UINT i = 0; i < count; ++i)
        bytes += LevelSize(format, std::max(1u, width >> i), std::max(1u, height >> i));
    if (bytes > kMaxTextureBytes) {
        ReportDeviceFailure(u"CreateTexture. %ux%u in %u levels is more than the %u MiB a texture may hold."_w, width,
                            height, count, static_cast<UINT>(kMaxTextureBytes >> 20));
        return D3DERR_INVALIDCALL;
    }
    CGLTexture* texture = nullptr;
    try {
        texture = new CGLTexture(device, usage, format, pool);
    } catch (const std::bad_alloc&) {
        ReportDeviceFailure(u"CreateTexture. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    // The storage comes after construction, so that a failure takes the
    // ordinary road out and gives the device its reference back.
    const HRESULT stored = texture->AllocateStorage(width, height, count);
    if (FAILED(stored)) {
        texture->Release();
        return stored;
    }
    *out = texture;
    return D3D_OK;
}

// The format is kept as a reference, so the object passed in must outlive the texture.
CGLTexture::CGLTexture(CGLDevice* device, DWORD usage, const STextureFormat& format, D3DPOOL pool)
    : TDeviceChild(device, pool == D3DPOOL_DEFAULT), m_Format(format), m_Usage(usage), m_Pool(pool)
{
}

HRESULT CGLTexture::AllocateStorage(UINT width, UINT height, UINT count)
{
    try {
        // The system copies come first because Upload reads its size and bytes from them.
        m_Levels.resize(count);
        for (UINT i = 0; i < count; ++i) {
            SLevel& level = m_Levels[i];
            level.width = std::max(1u, width >> i);
            level.height = std::max(1u, height >> i);
            level.bytes.assign(LevelSize(m_Format, level.width, level.height), 0);
        }
    } catch (const std::bad_alloc&) {
        m_Levels.clear();
        ReportDeviceFailure(u"CreateTexture. Out of memory for %ux%u in %u levels."_w, width, height, count);
        return E_OUTOFMEMORY;
    }
    if (!Device()->Context().MakeCurrent())
        return D3DERR_INVALIDCALL;
    glCreateTextures(GL_TEXTURE_2D, 1, &m_Texture);
    // This storage is immutable: size, format and level count are now fixed, and later uploads can
    // only replace texels.
    glTextureStorage2D(m_Texture, static_cast<GLsizei>(count), m_Format.internalFormat, static_cast<GLsizei>(width),
                       static_cast<GLsizei>(height));
    glTextureParameteri(m_Texture, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count - 1));
    glTextureParameteriv(m_Texture, GL_TEXTURE_SWIZZLE_RGBA, m_Format.swizzle);
    // GL leaves new storage undefined, so the zeroed copies are sent at once and both sides start
    // out equal.
    for (UINT i = 0; i < count; ++i)
        Upload(i);
    if (CGLContext::OutOfMemory()) {
        ReportDeviceFailure(u"CreateTexture. GL is out of memory for %ux%u in %u levels."_w, width, height, count);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

CGLTexture::~CGLTexture()
{
    CGLContext& context = Device()->Context();
    // The name is 0 when creation stopped before GL was reached, and then there is nothing to
    // delete.
    if (!m_Texture || !context.MakeCurrent())
        return;
    glDeleteTextures(1, &m_Texture);
    // GL may hand the freed name to a later texture, so the context must not go on taking it for
    // this one.
    context.ForgetTexture(m_Texture);
}

HRESULT CGLTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= m_Levels.size() || !pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = {m_Format.format,       D3DRTYPE_SURFACE, m_Usage, m_Pool, D3DMULTISAMPLE_NONE, 0,
              m_Levels[Level].width, m_Levels[Level].height};
    return D3D_OK;
}

// Makes a new surface object at each call, so two calls for the same level give different
// pointers.
HRESULT CGLTexture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    if (Level >= m_Levels.size() || !ppSurfaceLevel)
        return D3DERR_INVALIDCALL;
    try {
        *ppSurfaceLevel = new CGLSurface(Device(), this, Level);
    } catch (const std::bad_alloc&) {
        *ppSurfaceLevel = nullptr;
        ReportDeviceFailure(u"GetSurfaceLevel. Out of memory."_w);
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Ignores the flags, so a read-only lock is uploaded at unlock like any other. A level takes one
// lock at a time, but different levels may be locked together.
HRESULT CGLTexture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD)
{
    if (Level >= m_Levels.size() || !pLockedRect || m_Levels[Level].locked)
        return D3DERR_INVALIDCALL;
    SLevel& level = m_Levels[Level];
    const uint32_t pitch = LevelPitch(m_Format, level.width);
    size_t offset = 0;
    if (pRect) {
        // An empty or reversed rectangle is refused, as is one that leaves the level. The flag is
        // set only after these checks, so a refused lock leaves nothing to unlock.
        if (pRect->left < 0 || pRect->top < 0 || pRect->right > static_cast<LONG>(level.width) ||
            pRect->bottom > static_cast<LONG>(level.height) || pRect->left >= pRect->right ||
            pRect->top >= pRect->bottom)
            return D3DERR_INVALIDCALL;
        // Compressed formats are addressed in blocks of 4x4 texels, and the pitch covers one row
        // of blocks. With 8-byte blocks and a pitch of 128, left 8 and top 4 give 1 * 128 + 2 * 8
        // = 144. A corner inside a block is rounded down to the block's start.
        if (m_Format.blockBytes)
            offset = static_cast<size_t>(pRect->top / 4) * pitch + static_cast<size_t>(pRect->left / 4) * m_Format.blockBytes;
        else
            offset = static_cast<size_t>(pRect->top) * pitch + static_cast<size_t>(pRect->left) * m_Format.bytesPerPixel;
    }
    level.locked = true;
    pLockedRect->Pitch = static_cast<INT>(pitch);
    pLockedRect->pBits = level.bytes.data() + offset;
    return D3D_OK;
}

HRESULT CGLTexture::UnlockRect(UINT Level)
{
    if (Level >= m_Levels.size() || !m_Levels[Level].locked)
        return D3DERR_INVALIDCALL;
    // The lock ends before the upload, so the level can be locked again even when the upload
    // fails. The whole level is sent, however small the locked rectangle was.
    m_Levels[Level].locked = false;
    return Upload(Level) ? D3D_OK : D3DERR_INVALIDCALL;
}

bool CGLTexture::Upload(UINT index)
{
    const SLevel& level = m_Levels[index];
    if (!Device()->Context().MakeCurrent())
        return false;
    const GLsizei w = static_cast<GLsizei>(level.width), h = static_cast<GLsizei>(level.height);
    // Compressed data needs its own GL call, which takes the byte count and the same internal
    // format the storage was made with.
    if (m_Format.blockBytes)
        glCompressedTextureSubImage2D(m_Texture, static_cast<GLint>(index), 0, 0, w, h, m_Format.internalFormat,
                                      static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
    else
        glTextureSubImage2D(m_Texture, static_cast<GLint>(index), 0, 0, w, h, m_Format.pixelFormat,
                            m_Format.pixelType, level.bytes.data());
    return true;
}

}  // namespace zelplat
