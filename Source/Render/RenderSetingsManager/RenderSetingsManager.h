// The registry of named render settings and vertex declarations, and the one
// road by which the library changes render, sampler and texture-stage states:
// every value set is cached with a mark, unchanged values are not sent, and
// every marked state is sent again after a device reset or re-creation.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"
#include "Render/RenderSetingsManager/RenderEnumConstInfo.h"
#include "Render/RenderSetingsManager/RenderSeting.h"
#include "Render/RenderSetingsManager/RenderStateLimits.h"

namespace zelcore {

// Results are ZEL_OK (0) or ZEL_FAIL (0x80004005) unless stated otherwise;
// every failure is reported before it is returned. The device is borrowed,
// never released; the manager owns the vertex declarations it builds.
class CRenderSetingsManager {
public:
    // Reads "RenderConst.xml" from the current directory, or from the
    // installed data directory when there is none in the current one, and
    // builds the vertex declarations. A null device is reported; the manager
    // then keeps settings but sends nothing until ReInit.
    explicit CRenderSetingsManager(IDirect3DDevice9* device);
    ~CRenderSetingsManager();
    CRenderSetingsManager(const CRenderSetingsManager&) = delete;
    CRenderSetingsManager& operator=(const CRenderSetingsManager&) = delete;

    // Replaces the three constant tables with those of file; they are left
    // empty when the file cannot be read or has no "RenderConst" root.
    ZELRESULT LoadRenderConstFromFile(const unsigned short* file);

    // Reads settings from file; clear non-zero first removes every setting.
    ZELRESULT LoadSetingsFromXml(const unsigned short* file, int clear);
    // The new setting's ID, or -1 when its name is empty or already taken.
    int CreateRenderSeting(const CRenderSeting& seting);
    // The ID registered for name, or -1; nothing is reported.
    int GetRenderSetingID(const unsigned short* name) const;
    // Copies the name with its terminating zero into a buffer of 260 units;
    // a longer name is cut to 259 units.
    ZELRESULT GetNameRenderSeting(int id, unsigned short* name) const;
    // Copies slot id, also a deleted slot.
    ZELRESULT GetRenderSeting(int id, CRenderSeting& seting) const;
    ZELRESULT GetRenderSeting(const unsigned short* name, CRenderSeting& seting) const;
    // Frees the slot for reuse; id := -1 on success. The slot keeps its states.
    ZELRESULT DeleteRenderSeting(int& id);
    ZELRESULT DeleteRenderSeting(const unsigned short* name);
    // Sends the setting's states that differ from the cache or were never set
    // through the manager. A repeated bind of
    // the same id and smooth returns 0 at once, also after a refused one.
    ZELRESULT BindRenderSeting(int id, int smooth);

    // The device's result, 0 when the state was set before to the same value.
    // Numbers outside the caches are refused.
    ZELRESULT SetRenderState(DWORD state, DWORD value);
    ZELRESULT SetSamplerState(DWORD sampler, DWORD state, DWORD value);
    ZELRESULT SetTextureStageState(DWORD stage, DWORD state, DWORD value);
    // The cached value (0xFFFFFFFF before anything was set); ZEL_FAIL only for
    // numbers outside the caches.
    ZELRESULT GetRenderState(DWORD state, DWORD& value) const;
    ZELRESULT GetSamplerState(DWORD sampler, DWORD state, DWORD& value) const;
    ZELRESULT GetTextureStageState(DWORD stage, DWORD state, DWORD& value) const;
    // Fills the caches from the device; the set marks stay as they are.
    ZELRESULT GetRenderInfoState();

    // The declaration's ID, or -1; nothing is reported.
    int GetDeclarationID(const unsigned short* name) const;
    // Copies the name with its terminating zero (at most 23 units) into a
    // buffer of 260 units.
    ZELRESULT GetNameDeclaration(int id, unsigned short* name) const;
    ZELRESULT BindDeclaration(int id);
    // The device's result; 0 when fvf is already current.
    ZELRESULT BindFVF(DWORD fvf);

    // After a device reset: sends every marked state again, forgets what is bound.
    ZELRESULT Reset();
    // Before the device is reset or re-created: releases the declarations.
    ZELRESULT ReleaseAndSave();
    // With a new device: rebuilds the declarations and sends every marked state.
    ZELRESULT ReInit(IDirect3DDevice9* device);
    // Forgets the device and frees settings, tables and declarations.
    ZELRESULT Release();

    const TRenderConstTable& RenderStateConst() const { return m_RenderStateConst; }
    const TRenderConstTable& SamplerStateConst() const { return m_SamplerStateConst; }
    const TRenderConstTable& TextureStageStateConst() const { return m_TextureStageStateConst; }

protected:
    // Builds the fixed list of named declarations; a row the device refuses is
    // reported and left out, so the IDs after it move down by one.
    ZELRESULT BuildVertexDeclaration();

private:
    typedef std::map<zelplat::WString, int> TNameIndex;

    int IsBigDepthSurface() const;
    void ResendMarkedStates(const unsigned short* textureStageFailure);
    void ResetCurrent();
    void ReleaseDeclarations();
    void ClearSetings();
    void ApplyRenderStates(const CRenderSeting& seting);
    void ApplyStageStates(const CRenderSeting& seting, bool samplers);
    void ApplySmooth(const CRenderSeting& seting, int smooth);
    bool SendRenderState(DWORD state, DWORD value);
    bool SendSamplerState(DWORD sampler, DWORD state, DWORD value);
    bool SendTextureStageState(DWORD stage, DWORD state, DWORD value);
    int FirstFreeSlot() const;
    void ForgetIfCurrent(int id);

    IDirect3DDevice9* m_Device = nullptr;
    TRenderConstTable m_RenderStateConst;
    TRenderConstTable m_SamplerStateConst;
    TRenderConstTable m_TextureStageStateConst;
    TNameIndex m_DeclarationIDs;
    TNameIndex m_RenderSetingIDs;
    std::vector<std::pair<zelplat::WString, IDirect3DVertexDeclaration9*>> m_Declarations;
    // Not a CRegistry: a deleted setting keeps its slot and still binds by its
    // ID, and the lowest empty slot is reused first, so the slots have neither
    // a free stack nor a live list.
    std::vector<CRenderSeting> m_RenderSetings;
    DWORD m_RenderState[kRenderStateCount];
    DWORD m_SamplerState[kStageCount][kSamplerStateCount];
    DWORD m_TextureStageState[kStageCount][kTextureStageStateCount];
    unsigned char m_RenderStateSet[kRenderStateCount];
    unsigned char m_SamplerStateSet[kStageCount][kSamplerStateCount];
    unsigned char m_TextureStageStateSet[kStageCount][kTextureStageStateCount];
    int m_CurrentDeclaration = -1;
    int m_CurrentRenderSeting = -1;
    DWORD m_CurrentFVF = 0;
    int m_CurrentSmooth = -1;
};

} // namespace zelcore
