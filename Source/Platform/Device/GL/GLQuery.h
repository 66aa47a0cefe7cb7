// An event query: a GL fence placed by Issue(D3DISSUE_END) and polled by GetData.
#pragma once

#include "Platform/Device/GL/DeviceChild.h"

#include <epoxy/gl.h>

namespace zelplat {

class CGLQuery : public TDeviceChild<IDirect3DQuery9> {
public:
    explicit CGLQuery(CGLDevice* device);
    ~CGLQuery() override;

    D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_EVENT; }
    DWORD GetDataSize() override { return sizeof(BOOL); }
    HRESULT Issue(DWORD dwIssueFlags) override;
    HRESULT GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags) override;

private:
    void DropFence();

    GLsync m_Fence = nullptr;
};

}  // namespace zelplat
