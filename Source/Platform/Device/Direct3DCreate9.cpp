// Entry point of the graphics device layer.
#include "Platform/Device/D3D9Interfaces.h"

#include "Platform/Device/GL/GLDirect3D.h"

IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION)
        return nullptr;
    auto* d3d = new zelplat::CGLDirect3D();
    if (!d3d->IsValid()) {
        d3d->Release();
        return nullptr;
    }
    return d3d;
}
