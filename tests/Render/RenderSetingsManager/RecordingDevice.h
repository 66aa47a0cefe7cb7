// A stand-in device for the manager tests: it records the states it is given,
// counts calls as the real device's statistics do, and can be told to refuse
// calls, so that failure paths and the caches can be checked without a GPU.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Platform/Device/D3D9Interfaces.h"

namespace zeltest {

// Implements the Direct3D 9 interfaces in memory, with no drawing. A setter that records first
// raises its counter in m_Stats, then checks its failure switch if it has one, and then stores the
// value, so a refused call is counted but leaves the held state as it was. Getters for those
// states read the same members back. Tests set the public switches before the call under test,
// then compare the held values, the light call log or two snapshots from Stats(). Surfaces and
// declarations keep their own reference counts, which show whether the code under test gave back
// what it took.
class RecordingSurface : public IDirect3DSurface9 {
public:
    RecordingSurface(UINT width, UINT height) : m_Width(width), m_Height(height) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_Refs; }
    // Reaching zero does not delete the surface, so a test can own it as a plain object and still
    // read m_Refs afterwards.
    ULONG Release() override { return --m_Refs; }
    HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override
    {
        *desc = {};
        // The size is the one thing described; format, pool and the other fields stay zero.
        desc->Width = m_Width;
        desc->Height = m_Height;
        return D3D_OK;
    }
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT UnlockRect() override { return D3DERR_INVALIDCALL; }

    UINT m_Width, m_Height;
    // Starts at one for the creator's own reference, so a balanced user leaves it at 1 again.
    ULONG m_Refs = 1;
};

// Counts itself in an integer owned by someone else, from construction until its last Release.
// That integer has to outlive the declaration. Objects must come from new, since the last Release
// deletes them.
class RecordingDeclaration : public IDirect3DVertexDeclaration9 {
public:
    explicit RecordingDeclaration(int* live) : m_Live(live) { ++*m_Live; }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_Refs; }
    ULONG Release() override
    {
        if (--m_Refs != 0) return m_Refs;
        // The counter is lowered before the delete because m_Live is a member and is gone
        // afterwards; for the same reason the return value below is a literal 0 and not m_Refs.
        --*m_Live;
        delete this;
        return 0;
    }
    HRESULT GetDevice(IDirect3DDevice9**) override { return E_NOTIMPL; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9*, UINT*) override { return E_NOTIMPL; }
    // The elements as passed at creation, without the closing end marker.
    std::vector<D3DVERTEXELEMENT9> m_Elements;

private:
    int* m_Live;
    ULONG m_Refs = 1;
};

class RecordingDevice : public IDirect3DDevice9 {
public:
    // The light limit is what GetDeviceCaps reports, so a test can pass a small number to reach
    // the limit with few lights.
    explicit RecordingDevice(DWORD maxActiveLights = 8) : m_MaxActiveLights(maxActiveLights) {}

    // What the device holds now.
    std::map<DWORD, DWORD> m_RenderStates;
    // Keyed by (sampler, state type), so the same type on two samplers makes two entries.
    std::map<std::pair<DWORD, DWORD>, DWORD> m_SamplerStates;
    std::map<std::pair<DWORD, DWORD>, DWORD> m_TextureStageStates;
    std::map<DWORD, D3DLIGHT9> m_LightRecords;
    std::map<DWORD, BOOL> m_LightEnabled;
    D3DMATERIAL9 m_Material{};
    // Held without a reference of its own: it stays valid just as long as the caller keeps the
    // declaration alive.
    IDirect3DVertexDeclaration9* m_Declaration = nullptr;
    DWORD m_FVF = 0;
    // Calls in order, as (kind, index) pairs: kind 'L' SetLight, 'E' enable, 'D' disable.
    std::vector<std::pair<char, DWORD>> m_LightCalls;

    // Failure switches.
    std::set<DWORD> m_RefuseRenderStates;
    std::set<DWORD> m_RefuseDeclarationRows; // by creation call number, from 0
    bool m_RefuseSetLight = false;
    bool m_RefuseLightEnable = false;
    bool m_RefuseMaterial = false;
    // Owned by the test. While it is null, GetDepthStencilSurface reports that there is no depth
    // buffer.
    RecordingSurface* m_Depth = nullptr;
    // Declarations created and not yet fully released; back at 0 after a teardown means none
    // leaked.
    int m_LiveDeclarations = 0;
    // Refused creations count too, so the numbers in m_RefuseDeclarationRows refer to attempts,
    // not to successes.
    UINT m_DeclarationCalls = 0;
    DWORD m_MaxActiveLights;
    SDeviceStatistics m_Stats{};

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The device is not reference counted: both calls return a fixed 1 and nothing is deleted, so
    // its lifetime is that of the test's object.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    UINT GetAvailableTextureMem() override { return 0; }
    HRESULT GetDirect3D(IDirect3D9**) override { return E_NOTIMPL; }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override
    {
        // Everything except the light limit reads as zero, so code that looks at another
        // capability sees it as absent.
        std::memset(caps, 0, sizeof *caps);
        caps->MaxActiveLights = m_MaxActiveLights;
        return D3D_OK;
    }
    HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return E_NOTIMPL; }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override { return E_NOTIMPL; }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override
    {
        *out = m_Depth;
        // The out pointer has already been set to null here, so a caller that ignores the error
        // does not keep an old surface.
        if (m_Depth == nullptr) return D3DERR_NOTFOUND;
        // The reference belongs to the caller, who must release it: m_Refs goes from 1 to 2 and
        // back to 1.
        m_Depth->AddRef();
        return D3D_OK;
    }
    HRESULT BeginScene() override { return D3D_OK; }
    HRESULT EndScene() override { return D3D_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return E_NOTIMPL; }
    HRESULT SetViewport(const D3DVIEWPORT9*) override { return D3D_OK; }
    HRESULT GetViewport(D3DVIEWPORT9*) override { return E_NOTIMPL; }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    {
        // Counted ahead of the refusal check, so a test can tell a refused attempt from a call
        // that was not made.
        ++m_Stats.Materials;
        if (m_RefuseMaterial) return D3DERR_INVALIDCALL;
        m_Material = *material;
        return D3D_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL9* material) override
    {
        *material = m_Material;
        return D3D_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        ++m_Stats.Lights;
        // The log keeps refused attempts as well, so it shows the order in which calls were tried,
        // while m_LightRecords shows what was accepted.
        m_LightCalls.emplace_back('L', index);
        if (m_RefuseSetLight) return D3DERR_INVALIDCALL;
        m_LightRecords[index] = *light;
        return D3D_OK;
    }
    // An index that was not set before reads as an all-zero light, and reading it adds that entry
    // to the map.
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override
    {
        *light = m_LightRecords[index];
        return D3D_OK;
    }
    HRESULT LightEnable(DWORD index, BOOL enable) override
    {
        ++m_Stats.LightEnables;
        // Any nonzero enable is logged as 'E'. Setting light 2 and then enabling it logs ('L', 2),
        // ('E', 2), which lets a test check that the record goes out before the switch.
        m_LightCalls.emplace_back(enable ? 'E' : 'D', index);
        if (m_RefuseLightEnable) return D3DERR_INVALIDCALL;
        m_LightEnabled[index] = enable;
        return D3D_OK;
    }
    // A light that was not switched before reads as FALSE; as in GetLight, the lookup adds an
    // entry.
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override
    {
        *enable = m_LightEnabled[index];
        return D3D_OK;
    }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        ++m_Stats.RenderStates;
        // Refusal is by state number, so one state of a setting can fail while its neighbours are
        // accepted.
        if (m_RefuseRenderStates.count(state) != 0) return D3DERR_INVALIDCALL;
        m_RenderStates[state] = value;
        return D3D_OK;
    }
    // An unset state reads as 0 rather than as the Direct3D default. The count() check keeps the
    // read from adding an entry, so the size of m_RenderStates is the number of states really set.
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        *value = m_RenderStates.count(state) ? m_RenderStates[state] : 0u;
        return D3D_OK;
    }
    HRESULT GetTexture(DWORD, IDirect3DBaseTexture9**) override { return E_NOTIMPL; }
    // Textures are counted but not kept, so a test can check how often one was sent but not which
    // one is bound.
    HRESULT SetTexture(DWORD, IDirect3DBaseTexture9*) override
    {
        ++m_Stats.Textures;
        return D3D_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        *value = m_TextureStageStates.count({stage, type}) ? m_TextureStageStates[{stage, type}] : 0u;
        return D3D_OK;
    }
    // Has no failure switch, and neither does SetSamplerState: both accept whatever they are
    // given.
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        ++m_Stats.TextureStageStates;
        m_TextureStageStates[{stage, type}] = value;
        return D3D_OK;
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override
    {
        *value = m_SamplerStates.count({sampler, type}) ? m_SamplerStates[{sampler, type}] : 0u;
        return D3D_OK;
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        ++m_Stats.SamplerStates;
        m_SamplerStates[{sampler, type}] = value;
        return D3D_OK;
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override
    {
        *out = nullptr;
        // The post-increment compares the number of this call and then moves on, whether or not it
        // is refused. With {1} in the set, the first creation succeeds, the second fails with a
        // null result and the third succeeds.
        if (m_RefuseDeclarationRows.count(m_DeclarationCalls++) != 0) return D3DERR_INVALIDCALL;
        // Born with one reference, which passes to the caller; its Release lowers
        // m_LiveDeclarations again.
        auto* declaration = new RecordingDeclaration(&m_LiveDeclarations);
        // Stream 0xFF is the Direct3D end marker (D3DDECL_END). The array must contain it, as
        // nothing else stops the loop.
        for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) declaration->m_Elements.push_back(*e);
        *out = declaration;
        return D3D_OK;
    }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    {
        ++m_Stats.Declarations;
        // Null is stored like any other value, and the call is counted even when the same
        // declaration is set twice, which is how a missing cache would show.
        m_Declaration = declaration;
        return D3D_OK;
    }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9**) override { return E_NOTIMPL; }
    HRESULT SetFVF(DWORD fvf) override
    {
        ++m_Stats.FVFs;
        m_FVF = fvf;
        return D3D_OK;
    }
    HRESULT GetFVF(DWORD* fvf) override
    {
        *fvf = m_FVF;
        return D3D_OK;
    }
    HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return D3D_OK; }
    HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return E_NOTIMPL; }
    HRESULT CreateQuery(D3DQUERYTYPE, IDirect3DQuery9**) override { return E_NOTIMPL; }
    // The flag is ignored and the counters run on for the device's whole life, so tests work with
    // differences between two readings.
    HRESULT GetStatistics(SDeviceStatistics* out, BOOL) override
    {
        *out = m_Stats;
        return D3D_OK;
    }
    HRESULT SimulateDeviceLoss() override { return D3D_OK; }
    HRESULT SaveScreenshot(const unsigned short*) override { return E_FAIL; }

    // Returns a copy, so a snapshot taken before a step keeps its numbers while the device goes on
    // counting.
    SDeviceStatistics Stats()
    {
        SDeviceStatistics s{};
        GetStatistics(&s, FALSE);
        return s;
    }
};

} // namespace zeltest
