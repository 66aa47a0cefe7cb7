// Texture creation from image file bytes.
#include "Platform/Device/D3DX9.h"

HRESULT D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9, LPCVOID, UINT, LPDIRECT3DTEXTURE9*)
{
    return E_NOTIMPL;
}
