// Texture creation from image file bytes: the image reader decodes, the device
// stores the levels as they come.
#include "Platform/Device/D3DX9.h"

#include "Platform/Device/GL/DeviceReport.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Image/ImageFailure.h"

#include <cstring>
#include <new>

using namespace zelplat::literals;

// Decodes an image held in memory and hands it to the device as a managed texture. The decoder
// yields the size, the format and one byte array for each mip level. The texture is created with
// that many levels, then each one is locked, compared with the byte count its layout demands, and
// copied. The caller's pointer stays null until the last level is in, and a failure on the way
// releases the half-filled texture.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE9* ppTexture)
{
    if (!pDevice || !pSrcData || !ppTexture) {
        zelplat::RefuseImage("a null device, data or texture pointer");
        return D3DERR_INVALIDCALL;
    }
    *ppTexture = nullptr;
    zelplat::DecodedImage image;
    try {
        // Running out of memory while decoding arrives as an exception and leaves as a return
        // code, so nothing is thrown at a Direct3D caller.
        if (!zelplat::DecodeImage(pSrcData, SrcDataSize, image) || image.levels.empty())
            return D3DXERR_INVALIDDATA;
    } catch (const std::bad_alloc&) {
        zelplat::ReportDeviceFailure(u"D3DXCreateTextureFromFileInMemory. Out of memory for the image."_w);
        return E_OUTOFMEMORY;
    }
    IDirect3DTexture9* texture = nullptr;
    const HRESULT created =
        pDevice->CreateTexture(image.width, image.height, static_cast<UINT>(image.levels.size()), 0,
                               static_cast<D3DFORMAT>(image.format), D3DPOOL_MANAGED, &texture, nullptr);
    if (FAILED(created)) {
        zelplat::RefuseImage("the device refused a texture of this size and format");
        return created;
    }
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            zelplat::RefuseImage("the device could not lock a level of the texture");
            texture->Release();
            return D3DERR_INVALIDCALL;
        }
        const std::vector<uint8_t>& bytes = image.levels[level];
        D3DSURFACE_DESC desc;
        // The check needs this level's own size: level 2 of a 256x64 texture is 64x16.
        texture->GetLevelDesc(level, &desc);
        // A level whose size disagrees with the layout would overrun the lock.
        if (bytes.size() != zelplat::ImageLevelSize(image.format, desc.Width, desc.Height)) {
            texture->UnlockRect(level);
            texture->Release();
            zelplat::RefuseImage("a level's size disagrees with its layout");
            return D3DXERR_INVALIDDATA;
        }
        std::memcpy(locked.pBits, bytes.data(), bytes.size());
        texture->UnlockRect(level);
    }
    *ppTexture = texture;
    return D3D_OK;
}
