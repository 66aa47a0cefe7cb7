// The one D3DX helper the library uses: a texture from the bytes of an image file.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"

#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59)

// Recognises the image format from the bytes and creates a managed texture
// with the image's own size and a full mip chain (the file's own chain for
// DDS). The caller owns the texture. D3DXERR_INVALIDDATA for data that is not
// a readable image, D3DERR_INVALIDCALL for null arguments. After a failure,
// zelplat::ImageFailureReason() says why.
HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          LPDIRECT3DTEXTURE9* ppTexture);
