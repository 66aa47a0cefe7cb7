// A Direct3D object that answers the adapter queries from a scripted table, so
// the adapter table's sorting, merging and filtering can be checked exactly.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Platform/Device/D3D9Interfaces.h"

class CFakeDirect3D9 : public IDirect3D9 {
  public:
    // Modes listed per display format, in the order EnumAdapterModes gives them.
    std::map<D3DFORMAT, std::vector<D3DDISPLAYMODE>> m_Modes;
    // Mode indices whose read fails although they are below the count.
    std::set<UINT> m_FailedReads;
    // Decides CheckDeviceType; by default every combination is accepted.
    std::function<bool(D3DDEVTYPE, D3DFORMAT adapter, D3DFORMAT backBuffer, BOOL windowed)> m_AcceptDeviceType =
        [](D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) { return true; };
    std::set<D3DFORMAT> m_AcceptedDepthFormats;
    // Each CheckDepthStencilMatch call: device type, adapter, render target, depth.
    std::vector<std::tuple<D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT>> m_DepthChecks;
    std::vector<UINT> m_AdaptersAsked;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    UINT GetAdapterCount() override { return 1; }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        m_AdaptersAsked.push_back(adapter);
        auto it = m_Modes.find(format);
        return it == m_Modes.end() ? 0 : static_cast<UINT>(it->second.size());
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override
    {
        m_AdaptersAsked.push_back(adapter);
        auto it = m_Modes.find(format);
        if (it == m_Modes.end() || index >= it->second.size() || m_FailedReads.count(index) != 0) {
            // A failed read must not be trusted by the caller: leave garbage behind.
            *mode = {9999, 9999, 99, format};
            return D3DERR_INVALIDCALL;
        }
        *mode = it->second[index];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return D3DERR_INVALIDCALL; }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBuffer,
                            BOOL windowed) override
    {
        m_AdaptersAsked.push_back(adapter);
        return m_AcceptDeviceType(type, adapterFormat, backBuffer, windowed) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) override
    {
        return D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT target,
                                   D3DFORMAT depth) override
    {
        m_AdaptersAsked.push_back(adapter);
        m_DepthChecks.emplace_back(type, adapterFormat, target, depth);
        return m_AcceptedDepthFormats.count(depth) != 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return D3DERR_INVALIDCALL; }

    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override
    {
        return D3DERR_NOTAVAILABLE;
    }
};
