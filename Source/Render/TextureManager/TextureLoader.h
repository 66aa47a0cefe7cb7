// Turns an image file on disk into a device texture. The whole file is read
// into memory; a packed file (see TexturePack.h) is restored in place and its
// image handed on without the signature.
#pragma once

#include "Core/CoreTypes.h"
#include <vector>

#include "Platform/Device/D3D9Interfaces.h"

namespace zelcore {

class CTextureLoader {
public:
    static constexpr int kTypePlain = 1;
    static constexpr int kTypePacked = 2798;

    // The device is borrowed. A null device is reported and kept.
    explicit CTextureLoader(IDirect3DDevice9* device);
    ~CTextureLoader();
    CTextureLoader(const CTextureLoader&) = delete;
    CTextureLoader& operator=(const CTextureLoader&) = delete;

    // Keeps the new device; returns 0 (a null device is reported).
    ZELRESULT ReInit(IDirect3DDevice9* device);
    // Reads the whole file into the buffer and unpacks a packed one.
    // 0x80004005 for a bad name, a file that cannot be read or one shorter
    // than 7 bytes.
    ZELRESULT LoadFileInMemory(const unsigned short* file);
    // 1 when a packed buffer was restored, 0 when there is nothing to unpack.
    int UnPack();
    // 0 and a new texture the caller owns, or 0x80004005 and *texture untouched.
    ZELRESULT CreateTextureFromFile(const unsigned short* file, IDirect3DTexture9** texture);
    ZELRESULT Release();

    int GetTypeFile() const { return m_TypeFile; }
    // The bytes of the last file read, unpacked; valid until the next read.
    const unsigned char* GetBuffer() const { return m_Buffer.data(); }
    unsigned int GetSizeBuffer() const { return m_SizeBuffer; }

private:
    IDirect3DDevice9* m_Device = nullptr;
    int m_TypeFile = kTypePlain;
    std::vector<unsigned char> m_Buffer;
    unsigned int m_SizeBuffer = 0;
};

} // namespace zelcore
