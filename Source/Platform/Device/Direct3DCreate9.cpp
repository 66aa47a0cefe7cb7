// Entry point of the graphics device layer.
#include "Platform/Device/D3D9Interfaces.h"

IDirect3D9* Direct3DCreate9(UINT)
{
    return nullptr;
}
