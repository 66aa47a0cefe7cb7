// Reading, unpacking and decoding of texture files.
#include "Render/TextureManager/TextureLoader.h"

#include <algorithm>
#include <cstdint>

#include "Core/CoreTypes.h"
#include "Core/Report.h"
#include "Platform/Device/D3DX9.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Image/ImageDecoder.h"
#include "Render/TextureManager/TexturePack.h"

namespace zelcore {

CTextureLoader::CTextureLoader(IDirect3DDevice9* device) : m_Device(device)
{
    if (!device) ZEL_ERROR("TextureLoader. Null device!!!");
}

CTextureLoader::~CTextureLoader()
{
    Release();
}

ZELRESULT CTextureLoader::ReInit(IDirect3DDevice9* device)
{
    if (!device) ZEL_ERROR("TextureLoader. Null device!!!");
    m_Device = device;
    return ZEL_OK;
}

ZELRESULT CTextureLoader::LoadFileInMemory(const unsigned short* file)
{
    m_Buffer.clear();
    m_SizeBuffer = 0;
    // The type belongs to the buffer: a failed read must not leave the last
    // file's packed type on bytes too short to carry the signature.
    m_TypeFile = kTypePlain;
    if (!file || file[0] == 0) {
        ZEL_ERROR("LoadFileInMemory. Invalid file name.");
        return ZEL_FAIL;
    }
    if (!zelplat::ReadFileBytes(file, m_Buffer)) {
        ZEL_ERROR("LoadFileInMemory. No open file. File: %s", file);
        return ZEL_FAIL;
    }
    // The size is kept in 32 bits; larger files are refused like short ones.
    m_SizeBuffer = static_cast<unsigned int>(std::min<size_t>(m_Buffer.size(), UINT32_MAX));
    // The signature test needs a whole header, and this check also keeps the later subtractions of
    // the header size from wrapping below zero.
    if (m_SizeBuffer < kTexturePackHeaderSize || m_Buffer.size() > UINT32_MAX) {
        ZEL_ERROR("LoadFileInMemory. Invalid size file. File: %s", file);
        return ZEL_FAIL;
    }
    // The type has to be set before UnPack, which returns 0 for a buffer not marked as packed.
    if (IsPackedTexture(m_Buffer.data(), m_SizeBuffer)) {
        m_TypeFile = kTypePacked;
        UnPack();
    }
    return ZEL_OK;
}

// LoadFileInMemory already makes the one call a packed buffer needs. The type stays packed
// afterwards, so a further call would apply the mask to the restored bytes again.
int CTextureLoader::UnPack()
{
    if (m_Buffer.empty()) {
        ZEL_WARNING("UnPack. No load file from memmory!");
        return 0;
    }
    if (m_TypeFile != kTypePacked || m_SizeBuffer < kTexturePackHeaderSize) return 0;
    // The header stays in the buffer and only the bytes behind it are restored: with 7 header
    // bytes, a file of 107 has bytes 7 to 106 changed.
    ApplyTexturePackMask(m_Buffer.data() + kTexturePackHeaderSize, m_SizeBuffer - kTexturePackHeaderSize);
    return 1;
}

ZELRESULT CTextureLoader::CreateTextureFromFile(const unsigned short* file, IDirect3DTexture9** texture)
{
    if (FAILED(LoadFileInMemory(file))) {
        ZEL_ERROR("CreateTextureFromFile. Load file in memory. File %s", file);
        return ZEL_FAIL;
    }
    // The image decoder must not see the signature, so a packed file is passed from behind its
    // header with the size cut by the same amount: 107 bytes in the buffer become an image of 100.
    if (m_TypeFile == kTypePacked) {
        if (FAILED(D3DXCreateTextureFromFileInMemory(m_Device, m_Buffer.data() + kTexturePackHeaderSize,
                                                     m_SizeBuffer - kTexturePackHeaderSize, texture))) {
            ZEL_ERROR("CreateTextureFromFile. Create texture from file pack. File %s: %S", file,
                      zelplat::ImageFailureReason());
            return ZEL_FAIL;
        }
        return ZEL_OK;
    }
    if (FAILED(D3DXCreateTextureFromFileInMemory(m_Device, m_Buffer.data(), m_SizeBuffer, texture))) {
        ZEL_ERROR("CreateTextureFromFile. Create texture. File %s: %S", file, zelplat::ImageFailureReason());
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CTextureLoader::Release()
{
    // clear() alone keeps the capacity for the next read; shrink_to_fit asks for the memory back.
    // The pointer from GetBuffer is invalid after this.
    m_Buffer.clear();
    m_Buffer.shrink_to_fit();
    m_SizeBuffer = 0;
    // The device is borrowed, so the pointer is dropped without giving up a reference. ReInit has
    // to supply a device before textures are created again.
    m_Device = nullptr;
    m_TypeFile = kTypePlain;
    return ZEL_OK;
}

} // namespace zelcore
