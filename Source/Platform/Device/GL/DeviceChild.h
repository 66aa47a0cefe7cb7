// Reference counting shared by every object a device creates. The public
// count is what AddRef/Release report; while it is above zero the object holds
// a reference to its device, as Direct3D's children do. The device's own
// bindings (a bound texture or stream) hold internal references, which keep
// the object alive without showing in the public count.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"

#include <cstdint>

namespace zelplat {

class CGLDevice;

// A number never handed out twice, for telling GL objects apart where GL
// gives a deleted object's name to the next one.
uint64_t NewObjectSerial();

class CDeviceChild {
public:
    // Starts with one public reference, owned by the creator's caller.
    CDeviceChild(CGLDevice* device, bool defaultPool);
    virtual ~CDeviceChild() = default;
    CDeviceChild(const CDeviceChild&) = delete;
    CDeviceChild& operator=(const CDeviceChild&) = delete;

    ULONG AddRefPublic();
    ULONG ReleasePublic();
    void AddRefInternal() { ++m_InternalRefs; }
    void ReleaseInternal();
    ULONG PublicRefs() const { return m_PublicRefs; }
    CGLDevice* Device() const { return m_Device; }

protected:
    // For objects the device owns from the start (its depth-stencil surface):
    // no public reference until one is handed out.
    void DropInitialPublicReference();

private:
    CGLDevice* m_Device;
    bool m_DefaultPool;
    ULONG m_PublicRefs = 1;
    ULONG m_InternalRefs = 0;
};

// The IUnknown part and GetDevice of an interface implemented by a device child.
template <class Interface>
class TDeviceChild : public Interface, public CDeviceChild {
public:
    TDeviceChild(CGLDevice* device, bool defaultPool) : CDeviceChild(device, defaultPool) {}
    HRESULT QueryInterface(REFIID, void** ppvObj) override
    {
        if (ppvObj)
            *ppvObj = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return AddRefPublic(); }
    ULONG Release() override { return ReleasePublic(); }
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override;
};

}  // namespace zelplat
