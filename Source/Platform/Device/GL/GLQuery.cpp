// Event queries on GL fences.
#include "Platform/Device/GL/GLQuery.h"

#include "Platform/Device/GL/GLDevice.h"

namespace zelplat {

// Issue places a fence in GL's command stream and GetData asks, without blocking, whether GL has
// passed it; having no fence counts as finished.
CGLQuery::CGLQuery(CGLDevice* device) : TDeviceChild(device, false) {}

CGLQuery::~CGLQuery()
{
    DropFence();
}

void CGLQuery::DropFence()
{
    if (!m_Fence)
        return;
    if (Device()->Context().MakeCurrent())
        glDeleteSync(m_Fence);
    m_Fence = nullptr;
}

HRESULT CGLQuery::Issue(DWORD dwIssueFlags)
{
    if (dwIssueFlags != D3DISSUE_END)
        return D3DERR_INVALIDCALL;
    // Issuing again replaces a pending fence, so GetData answers for the latest Issue.
    DropFence();
    if (!Device()->Context().MakeCurrent())
        return D3DERR_INVALIDCALL;
    m_Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return D3D_OK;
}

HRESULT CGLQuery::GetData(void* pData, DWORD dwSize, DWORD dwGetDataFlags)
{
    if (Device()->IsLost())
        return D3DERR_DEVICELOST;
    if (pData && dwSize < sizeof(BOOL))
        return D3DERR_INVALIDCALL;
    if (m_Fence) {
        if (!Device()->Context().MakeCurrent())
            return D3DERR_INVALIDCALL;
        const GLbitfield flags = (dwGetDataFlags & D3DGETDATA_FLUSH) ? GL_SYNC_FLUSH_COMMANDS_BIT : 0;
        // The zero timeout makes this a poll. On S_FALSE the fence is kept for the next call;
        // otherwise it is dropped and later calls skip the wait.
        const GLenum status = glClientWaitSync(m_Fence, flags, 0);
        if (status == GL_TIMEOUT_EXPIRED)
            return S_FALSE;
        DropFence();
    }
    if (pData)
        *static_cast<BOOL*>(pData) = TRUE;
    return D3D_OK;
}

}  // namespace zelplat
