// Reference counting of device children.
#include "Platform/Device/GL/DeviceChild.h"

#include "Platform/Device/GL/GLDevice.h"

namespace zelplat {

// Hands out serial numbers from 1 up, and keeps the two counts that decide when a device child
// dies: it is deleted once both the public and the internal count are zero. The first public
// reference takes a reference on the device and, for the default pool, adds to the device's count
// of such objects; the last one undoes both.
uint64_t NewObjectSerial()
{
    static uint64_t next = 1;
    return next++;
}

CDeviceChild::CDeviceChild(CGLDevice* device, bool defaultPool) : m_Device(device), m_DefaultPool(defaultPool)
{
    m_Device->AddRef();
    if (m_DefaultPool)
        m_Device->CountDefaultPoolObject(+1);
}

void CDeviceChild::DropInitialPublicReference()
{
    // The initial public reference turns into an internal one, and the constructor's hold on the
    // device is given back, so the two do not keep each other alive.
    m_PublicRefs = 0;
    m_InternalRefs = 1;
    if (m_DefaultPool)
        m_Device->CountDefaultPoolObject(-1);
    m_Device->Release();
}

ULONG CDeviceChild::AddRefPublic()
{
    if (m_PublicRefs++ == 0) {
        m_Device->AddRef();
        if (m_DefaultPool)
            m_Device->CountDefaultPoolObject(+1);
    }
    return m_PublicRefs;
}

ULONG CDeviceChild::ReleasePublic()
{
    if (m_PublicRefs == 0)
        return 0;
    const ULONG left = --m_PublicRefs;
    if (left > 0)
        return left;
    // Kept in a local because the member is gone after the delete.
    CGLDevice* device = m_Device;
    if (m_DefaultPool)
        device->CountDefaultPoolObject(-1);
    // Delete before letting go of the device: the GL objects die in its context.
    if (m_InternalRefs == 0)
        delete this;
    device->Release();
    return 0;
}

void CDeviceChild::ReleaseInternal()
{
    if (m_InternalRefs > 0 && --m_InternalRefs == 0 && m_PublicRefs == 0)
        delete this;
}

template <class Interface>
HRESULT TDeviceChild<Interface>::GetDevice(IDirect3DDevice9** ppDevice)
{
    if (!ppDevice)
        return D3DERR_INVALIDCALL;
    Device()->AddRef();
    *ppDevice = Device();
    return D3D_OK;
}

template class TDeviceChild<IDirect3DTexture9>;
template class TDeviceChild<IDirect3DSurface9>;
template class TDeviceChild<IDirect3DVertexBuffer9>;
template class TDeviceChild<IDirect3DVertexDeclaration9>;
template class TDeviceChild<IDirect3DQuery9>;

}  // namespace zelplat
