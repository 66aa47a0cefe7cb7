// The render settings manager: settings registry, state caches, device loss.
// Cache values are stored before the device call, so a refused call is not
// retried by the next bind; Reset sends the cached value again instead.
#include "Render/RenderSetingsManager/RenderSetingsManager.h"

#include <algorithm>
#include <cstring>

#include "Core/Report.h"
#include "Core/Xml/TiXmlDocument.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"
#include "Render/RenderSetingsManager/RenderConstReader.h"
#include "Render/RenderSetingsManager/RenderSetingsReader.h"
#include "Render/RenderSetingsManager/VertexDeclarationTable.h"

namespace zelcore {
namespace {

// These numbers follow Direct3D 9's own enumerations: sampler states 5, 6 and 7 are the
// magnification, minification and mip filters, and filter values 1 and 2 are point and linear.
// They go straight to SetSamplerState, so they must keep the values the device knows.
constexpr DWORD kSampMagFilter = 5;
constexpr DWORD kSampMinFilter = 6;
constexpr DWORD kSampMipFilter = 7;
constexpr DWORD kTexfPoint = 1;
constexpr DWORD kTexfLinear = 2;

const unsigned short* ConstFileName() { return ZW("RenderConst.xml"); }

// The constant file of the current directory when there is one, else the
// copy installed with the library.
zelplat::WString ConstFilePath()
{
    // The bare file name is relative, so this test looks in the current directory and lets a local
    // copy override the installed one. Without ZELCORE_DATA_DIR the same relative name is returned
    // even when the file is absent, and the load then reports it.
    if (zelplat::FileExists(ConstFileName())) return zelplat::ToWString(ConstFileName());
#ifdef ZELCORE_DATA_DIR
    return zelplat::Utf8ToWide(ZELCORE_DATA_DIR "/RenderConst.xml");
#else
    return zelplat::ToWString(ConstFileName());
#endif
}

// An HRESULT is a failure when its top bit is set, which makes it negative as a signed number:
// 0x80004005 fails, while 0 and positive success codes such as 1 do not.
bool Failed(HRESULT hr) { return hr < 0; }

} // namespace

// The constructor never gives up: a null device, an unreadable constant file and declarations that
// can't be built are each reported, and the object stays usable for what did succeed. The caches
// and marks have no initialisers in the class, so they must be filled here before anything reads
// them.
CRenderSetingsManager::CRenderSetingsManager(IDirect3DDevice9* device) : m_Device(device)
{
    if (m_Device == nullptr) ZEL_ERROR("CRenderSetingsManager. Null device!!!");
    // Reading the constants needs no device, so it runs even after the null-device report above.
    if (LoadRenderConstFromFile(ConstFilePath().c_str()) < 0)
        ZEL_ERROR("No read render const from file %s", ConstFileName());
    // 0xFFFFFFFF only stands for "unknown": a state not yet marked is sent
    // whatever its cache holds, or a wanted 0xFFFFFFFF (a white ambient) would
    // never reach the device.
    std::fill(std::begin(m_RenderState), std::end(m_RenderState), 0xFFFFFFFFu);
    // A two-dimensional array is contiguous, so one fill from its first element over stages times
    // states covers every row.
    std::fill(&m_SamplerState[0][0], &m_SamplerState[0][0] + kStageCount * kSamplerStateCount, 0xFFFFFFFFu);
    std::fill(&m_TextureStageState[0][0], &m_TextureStageState[0][0] + kStageCount * kTextureStageStateCount,
              0xFFFFFFFFu);
    // A zero mark means the state was never set through the manager. Such a state is sent on its
    // first use whatever the cache says, and it is left out when states are sent again after a
    // device loss.
    std::memset(m_RenderStateSet, 0, sizeof m_RenderStateSet);
    std::memset(m_SamplerStateSet, 0, sizeof m_SamplerStateSet);
    std::memset(m_TextureStageStateSet, 0, sizeof m_TextureStageStateSet);
    if (BuildVertexDeclaration() < 0) ZEL_ERROR("MaterialManager. No build vertex declaration.");
    ResetCurrent();
}

CRenderSetingsManager::~CRenderSetingsManager() { Release(); }

// The tables are emptied before the file is opened, so a failed load does not leave the old
// constants behind. Settings already in the registry still bind as before, because binding uses
// the numbers stored in each setting and not these tables.
ZELRESULT CRenderSetingsManager::LoadRenderConstFromFile(const unsigned short* file)
{
    m_RenderStateConst.clear();
    m_SamplerStateConst.clear();
    m_TextureStageStateConst.clear();
    TiXmlDocument document(file);
    if (!document.LoadFile()) {
        ZEL_ERROR("LoadRenderConstFromFile. Not found or invalid xml file %s: %S", file, document.ErrorText());
        return ZEL_FAIL;
    }
    return ReadRenderConst(document, m_RenderStateConst, m_SamplerStateConst, m_TextureStageStateConst);
}

ZELRESULT CRenderSetingsManager::LoadSetingsFromXml(const unsigned short* file, int clear)
{
    // Clearing happens before the file is opened, so a load that fails with clear non-zero leaves
    // the registry empty.
    if (clear != 0) ClearSetings();
    TiXmlDocument document(file);
    if (!document.LoadFile()) {
        ZEL_ERROR("LoadSetingsFromXml. Load render setings from xml file %s: %S", file, document.ErrorText());
        return ZEL_FAIL;
    }
    // The settings are gathered in a local list first. If the reader fails, nothing from the file
    // has reached the registry.
    std::vector<CRenderSeting> read;
    const SRenderConstTables tables{m_RenderStateConst, m_SamplerStateConst, m_TextureStageStateConst};
    // The words of the file are resolved through the constant tables at this point, so the
    // constants must be loaded before any settings file is read.
    if (ReadRenderSetings(document, tables, IsBigDepthSurface(), read) < 0) return ZEL_FAIL;
    for (CRenderSeting& seting : read) {
        // The ID is the size of the list before the append, so this line must come before
        // push_back, and also before the move, which may empty the name. An emplace does not
        // replace an existing key: if a name occurs twice and lands in slots 0 and 1, the name
        // keeps leading to 0, and slot 1 can be reached by its ID alone.
        m_RenderSetingIDs.emplace(seting.m_Name, static_cast<int>(m_RenderSetings.size()));
        m_RenderSetings.push_back(std::move(seting));
    }
    return ZEL_OK;
}

// Adds one setting under a unique name, filling a slot freed by DeleteRenderSeting before growing
// the list. IDs are slot indices, so existing IDs stay valid either way.
int CRenderSetingsManager::CreateRenderSeting(const CRenderSeting& seting)
{
    if (seting.m_Name.empty() || m_RenderSetingIDs.count(seting.m_Name) != 0) {
        ZEL_ERROR("CreateRenderSeting. Invalid name  %s", seting.m_Name.c_str());
        return -1;
    }
    // A file that repeats a name leaves fewer names than slots without a free
    // slot; the setting is then appended.
    const int slot = m_RenderSetingIDs.size() < m_RenderSetings.size() ? FirstFreeSlot() : -1;
    if (slot >= 0) {
        m_RenderSetings[slot] = seting;
        m_RenderSetingIDs.emplace(seting.m_Name, slot);
        // A deleted setting may still be the bound one; binding its new
        // contents under the same ID must not be skipped as a repeat.
        ForgetIfCurrent(slot);
        return slot;
    }
    const int id = static_cast<int>(m_RenderSetings.size());
    m_RenderSetingIDs.emplace(seting.m_Name, id);
    m_RenderSetings.push_back(seting);
    return id;
}

// The lookup goes through the name index and not the list, so a deleted setting is not found
// although its slot still exists.
int CRenderSetingsManager::GetRenderSetingID(const unsigned short* name) const
{
    const auto found = m_RenderSetingIDs.find(zelplat::ToWString(name));
    return found == m_RenderSetingIDs.end() ? -1 : found->second;
}

ZELRESULT CRenderSetingsManager::GetNameRenderSeting(int id, unsigned short* name) const
{
    if (id < 0 || id >= static_cast<int>(m_RenderSetings.size()) || name == nullptr) {
        ZEL_WARNING("GetNameRenderSeting. Invalid ID render setimg. ID = %i", id);
        return ZEL_FAIL;
    }
    // The caller's buffer is 260 units, as for texture names; a longer name
    // (one a settings file may hold) is cut rather than written past it.
    zelplat::WideCopyTruncated(name, zel_string::kSize, m_RenderSetings[id].m_Name.c_str());
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::GetRenderSeting(int id, CRenderSeting& seting) const
{
    if (id < 0 || id >= static_cast<int>(m_RenderSetings.size())) {
        ZEL_ERROR("GetRenderSeting. Invalid ID render setimg. ID = %i", id);
        return ZEL_FAIL;
    }
    seting = m_RenderSetings[id];
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::GetRenderSeting(const unsigned short* name, CRenderSeting& seting) const
{
    const int id = GetRenderSetingID(name);
    if (id < 0) {
        ZEL_ERROR("GetRenderSeting. Invalid render setimg name %s", name);
        return ZEL_FAIL;
    }
    // The ID needs no range check here: the index holds slots that exist, as deleting a setting
    // keeps its slot and clearing empties list and index together.
    seting = m_RenderSetings[id];
    return ZEL_OK;
}

// Deletion empties the name and drops the index entry, but the list never shrinks, so the IDs of
// the other settings do not move. The empty name is what FirstFreeSlot looks for later.
ZELRESULT CRenderSetingsManager::DeleteRenderSeting(int& id)
{
    if (id < 0 || id >= static_cast<int>(m_RenderSetings.size()) || m_RenderSetings[id].m_Name.empty()) {
        ZEL_ERROR("DeleteRenderSeting. Invalid ID render setimg. ID = %i", id);
        return ZEL_FAIL;
    }
    const auto found = m_RenderSetingIDs.find(m_RenderSetings[id].m_Name);
    // A slot whose name is registered for another ID is refused. If slots 0 and 1 share a name
    // that leads to 0, deleting ID 1 stops here, since erasing the entry would make slot 0
    // impossible to find by name.
    if (found == m_RenderSetingIDs.end() || found->second != id) {
        ZEL_ERROR("DeleteRenderSeting. Invalid ID render seting. ID = %i", id);
        return ZEL_FAIL;
    }
    m_RenderSetingIDs.erase(found);
    m_RenderSetings[id].m_Name.clear();
    ForgetIfCurrent(id);
    id = -1;
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::DeleteRenderSeting(const unsigned short* name)
{
    const auto found = m_RenderSetingIDs.find(zelplat::ToWString(name));
    if (found == m_RenderSetingIDs.end() || m_RenderSetings[found->second].m_Name.empty()) {
        ZEL_ERROR("DeleteRenderSeting. Invalid render seting Name = %s", name);
        return ZEL_FAIL;
    }
    // The ID is copied out because the erase below invalidates the iterator it comes from.
    const int id = found->second;
    m_RenderSetings[id].m_Name.clear();
    m_RenderSetingIDs.erase(found);
    ForgetIfCurrent(id);
    return ZEL_OK;
}

// Brings the device to the state of one setting by sending the differences from the caches. The
// pair of id and smooth identifies the current binding, so the same setting with another smooth
// value goes through the whole comparison again.
ZELRESULT CRenderSetingsManager::BindRenderSeting(int id, int smooth)
{
    if (id == m_CurrentRenderSeting && smooth == m_CurrentSmooth) return ZEL_OK;
    // The pair is stored before any check, which is why a refused bind is also remembered as the
    // current one.
    m_CurrentRenderSeting = id;
    m_CurrentSmooth = smooth;
    if (id < 0 || id >= static_cast<int>(m_RenderSetings.size())) {
        ZEL_ERROR("BindRenderSeting. Invalid ID render setimg. ID = %i", id);
        return ZEL_FAIL;
    }
    if (m_Device == nullptr) {
        ZEL_ERROR("BindRenderSeting. Null device!!!");
        return ZEL_FAIL;
    }
    const CRenderSeting& seting = m_RenderSetings[id];
    ApplyRenderStates(seting);
    ApplyStageStates(seting, true);
    ApplyStageStates(seting, false);
    // Smoothing comes last because it overrides the filters of sampler 0, which the sampler states
    // applied above may just have set.
    if (seting.m_Smooth != 0) ApplySmooth(seting, smooth);
    return ZEL_OK;
}

// States of a setting made with CreateRenderSeting were never checked against
// the caches, so each is checked here; the file reader already drops them.
void CRenderSetingsManager::ApplyRenderStates(const CRenderSeting& seting)
{
    for (const SParam2& p : seting.m_RenderStates) {
        const DWORD state = static_cast<DWORD>(p.m_State);
        const DWORD value = static_cast<DWORD>(p.m_Value);
        // The cast to unsigned lets one comparison catch both ends: a state of -1 becomes
        // 0xFFFFFFFF and is refused like any number that is too large. The index must be checked
        // before the caches are touched.
        if (state >= kRenderStateCount) {
            ZEL_ERROR("BindRenderSeting. Invalid render state %i NameRender = %s", p.m_State, seting.m_Name.c_str());
            continue;
        }
        // The old mark has to be read before it is set on the next line, or a first use would look
        // like a repeat and a value equal to the cached one would not be sent.
        const bool known = m_RenderStateSet[state] != 0;
        m_RenderStateSet[state] = 1;
        if (known && m_RenderState[state] == value) continue;
        m_RenderState[state] = value;
        if (!SendRenderState(state, value))
            ZEL_ERROR("BindRenderSeting. SetRenderState(%s,%s) NameRender = %s", p.m_NameState.c_str(),
                      p.m_NameValue.c_str(), seting.m_Name.c_str());
    }
}

// One routine serves both kinds of per-stage state, and samplers picks the list, the limit, the
// mark, the cache and the device call together. A bad entry is reported and skipped, and the rest
// of the setting is still applied.
void CRenderSetingsManager::ApplyStageStates(const CRenderSeting& seting, bool samplers)
{
    const std::vector<SParam3>& states = samplers ? seting.m_SamplerStates : seting.m_TextureStageStates;
    const DWORD stateCount = samplers ? kSamplerStateCount : kTextureStageStateCount;
    for (const SParam3& p : states) {
        const DWORD stage = static_cast<DWORD>(p.m_Stage);
        const DWORD state = static_cast<DWORD>(p.m_State);
        const DWORD value = static_cast<DWORD>(p.m_Value);
        if (stage >= kStageCount || state >= stateCount) {
            ZEL_ERROR("BindRenderSeting. Invalid stage %i state %i NameRender = %s", p.m_Stage, p.m_State,
                      seting.m_Name.c_str());
            continue;
        }
        // Both are references into the chosen arrays, so the writes below update the manager's own
        // mark and cache.
        unsigned char& mark = samplers ? m_SamplerStateSet[stage][state] : m_TextureStageStateSet[stage][state];
        DWORD& cached = samplers ? m_SamplerState[stage][state] : m_TextureStageState[stage][state];
        const bool known = mark != 0;
        mark = 1;
        if (known && cached == value) continue;
        cached = value;
        if (samplers && !SendSamplerState(stage, state, value))
            ZEL_ERROR("BindRenderSeting. SetSamplerState(%i,%s,%s) NameRender = %s", p.m_Stage,
                      p.m_NameState.c_str(), p.m_NameValue.c_str(), seting.m_Name.c_str());
        if (!samplers && !SendTextureStageState(stage, state, value))
            ZEL_ERROR("BindRenderSeting. SetTextureStageState(%i,%s,%s) NameRender = %s", p.m_Stage,
                      p.m_NameState.c_str(), p.m_NameValue.c_str(), seting.m_Name.c_str());
    }
}

// Point filtering keeps small 2D art crisp on screens up to 1024 x 768; on
// larger depth surfaces the art is scaled up and linear filtering looks better.
void CRenderSetingsManager::ApplySmooth(const CRenderSeting& seting, int smooth)
{
    // The three filters are marked because they now belong to the states the manager has set, and
    // they must be sent again after a device reset even if no sampler state of a setting named
    // them.
    m_SamplerStateSet[0][kSampMagFilter] = 1;
    m_SamplerStateSet[0][kSampMinFilter] = 1;
    m_SamplerStateSet[0][kSampMipFilter] = 1;
    // With m_SmoothActive 0 and smooth 1, the mip and magnification filters become point. With
    // smooth 0, or on a large depth surface, they become linear. Minification is linear in both
    // cases.
    const DWORD filter = (seting.m_SmoothActive == 0 && smooth != 0) ? kTexfPoint : kTexfLinear;
    const std::pair<DWORD, DWORD> order[] = {
        {kSampMipFilter, filter}, {kSampMagFilter, filter}, {kSampMinFilter, kTexfLinear}};
    for (const auto& [state, value] : order) {
        // The marks are not consulted here. An entry that was never filled holds 0xFFFFFFFF, which
        // equals neither filter value, so it is sent as well.
        if (m_SamplerState[0][state] == value) continue;
        m_SamplerState[0][state] = value;
        SendSamplerState(0, state, value);
    }
}

// Sets one state outside any setting, sharing cache and marks with BindRenderSeting so that both
// see the same picture of the device.
ZELRESULT CRenderSetingsManager::SetRenderState(DWORD state, DWORD value)
{
    if (state >= kRenderStateCount) {
        ZEL_ERROR("SetRenderState. Invalid state = %i", static_cast<int>(state));
        return ZEL_FAIL;
    }
    const bool known = m_RenderStateSet[state] != 0;
    m_RenderStateSet[state] = 1;
    if (known && m_RenderState[state] == value) return ZEL_OK;
    // The device no longer matches the bound setting, so the setting is forgotten and the next
    // bind of it puts its own value back. A call that changes nothing returns earlier and leaves
    // the binding current.
    m_CurrentRenderSeting = -1;
    m_RenderState[state] = value;
    // The value is already cached and marked at this point, so a state set without a device still
    // reaches it through ReInit.
    if (m_Device == nullptr) {
        ZEL_ERROR("SetRenderState. Null device!!!");
        return ZEL_FAIL;
    }
    const HRESULT hr = m_Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    if (Failed(hr))
        ZEL_ERROR("SetRenderState. State = %i Value = %i", static_cast<int>(state), static_cast<int>(value));
    return hr;
}

// Works as SetRenderState does, with the cache and the mark indexed by sampler first and state
// second.
ZELRESULT CRenderSetingsManager::SetSamplerState(DWORD sampler, DWORD state, DWORD value)
{
    if (sampler >= kStageCount || state >= kSamplerStateCount) {
        ZEL_ERROR("SetSamplerState. Invalid sampler = %i state = %i", static_cast<int>(sampler),
                  static_cast<int>(state));
        return ZEL_FAIL;
    }
    const bool known = m_SamplerStateSet[sampler][state] != 0;
    m_SamplerStateSet[sampler][state] = 1;
    if (known && m_SamplerState[sampler][state] == value) return ZEL_OK;
    m_CurrentRenderSeting = -1;
    m_SamplerState[sampler][state] = value;
    if (m_Device == nullptr) {
        ZEL_ERROR("SetSamplerState. Null device!!!");
        return ZEL_FAIL;
    }
    const HRESULT hr = m_Device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    if (Failed(hr))
        ZEL_ERROR("SetSamplerState. Sampler = %i State = %i Value = %i", static_cast<int>(sampler),
                  static_cast<int>(state), static_cast<int>(value));
    return hr;
}

ZELRESULT CRenderSetingsManager::SetTextureStageState(DWORD stage, DWORD state, DWORD value)
{
    if (stage >= kStageCount || state >= kTextureStageStateCount) {
        ZEL_ERROR("SetTextureStageState. Invalid stage = %i state = %i", static_cast<int>(stage),
                  static_cast<int>(state));
        return ZEL_FAIL;
    }
    const bool known = m_TextureStageStateSet[stage][state] != 0;
    m_TextureStageStateSet[stage][state] = 1;
    if (known && m_TextureStageState[stage][state] == value) return ZEL_OK;
    // As with render states, an actual change ends the current binding, so binding the same
    // setting again compares its states once more instead of returning at once.
    m_CurrentRenderSeting = -1;
    m_TextureStageState[stage][state] = value;
    if (m_Device == nullptr) {
        ZEL_ERROR("SetTextureStageState. Null device!!!");
        return ZEL_FAIL;
    }
    const HRESULT hr = m_Device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
    if (Failed(hr))
        ZEL_ERROR("SetTextureStageState. Stage = %i State = %i Value = %i", static_cast<int>(stage),
                  static_cast<int>(state), static_cast<int>(value));
    return hr;
}

// Answers from the cache without asking the device, so it also works with a null device. On
// failure value is left untouched.
ZELRESULT CRenderSetingsManager::GetRenderState(DWORD state, DWORD& value) const
{
    if (state >= kRenderStateCount) {
        ZEL_ERROR("GetRenderState. Invalid state = %i", static_cast<int>(state));
        return ZEL_FAIL;
    }
    value = m_RenderState[state];
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::GetSamplerState(DWORD sampler, DWORD state, DWORD& value) const
{
    if (sampler >= kStageCount || state >= kSamplerStateCount) {
        ZEL_ERROR("GetSamplerState. Invalid sampler = %i state = %i", static_cast<int>(sampler),
                  static_cast<int>(state));
        return ZEL_FAIL;
    }
    value = m_SamplerState[sampler][state];
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::GetTextureStageState(DWORD stage, DWORD state, DWORD& value) const
{
    if (stage >= kStageCount || state >= kTextureStageStateCount) {
        ZEL_ERROR("GetTextureStageState. Invalid stage = %i state = %i", static_cast<int>(stage),
                  static_cast<int>(state));
        return ZEL_FAIL;
    }
    value = m_TextureStageState[stage][state];
    return ZEL_OK;
}

// Overwrites the caches with what the device reports. For a state already marked, the value read
// here is the one sent again after a reset. For an unmarked state the next set is sent even if it
// equals the value just read.
ZELRESULT CRenderSetingsManager::GetRenderInfoState()
{
    if (m_Device == nullptr) {
        ZEL_ERROR("GetRenderinfoState. Null device!!!");
        return ZEL_FAIL;
    }
    for (DWORD s = 0; s < kRenderStateCount; ++s)
        m_Device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(s), &m_RenderState[s]);
    // Samplers and texture stages share the same stage count, so one outer loop fills both caches.
    for (DWORD i = 0; i < kStageCount; ++i) {
        for (DWORD s = 0; s < kSamplerStateCount; ++s)
            m_Device->GetSamplerState(i, static_cast<D3DSAMPLERSTATETYPE>(s), &m_SamplerState[i][s]);
        for (DWORD s = 0; s < kTextureStageStateCount; ++s)
            m_Device->GetTextureStageState(i, static_cast<D3DTEXTURESTAGESTATETYPE>(s), &m_TextureStageState[i][s]);
    }
    return ZEL_OK;
}

int CRenderSetingsManager::GetDeclarationID(const unsigned short* name) const
{
    const auto found = m_DeclarationIDs.find(zelplat::ToWString(name));
    return found == m_DeclarationIDs.end() ? -1 : found->second;
}

ZELRESULT CRenderSetingsManager::GetNameDeclaration(int id, unsigned short* name) const
{
    if (id < 0 || id >= static_cast<int>(m_Declarations.size()) || name == nullptr) {
        ZEL_WARNING("GetNameDeclaration. Invalid ID vertex declaration. ID = %i", id);
        return ZEL_FAIL;
    }
    zelplat::WideCopyTruncated(name, zel_string::kSize, m_Declarations[id].first.c_str());
    return ZEL_OK;
}

// Makes one of the built declarations current on the device. A vertex declaration and an FVF code
// replace each other in Direct3D 9, so each bind forgets the other kind.
ZELRESULT CRenderSetingsManager::BindDeclaration(int id)
{
    // This must come before the repeat check, so that a later BindFVF with the earlier code is
    // sent again and not taken for a repeat.
    m_CurrentFVF = 0;
    if (id == m_CurrentDeclaration) return ZEL_OK;
    m_CurrentDeclaration = id;
    if (id < 0 || id >= static_cast<int>(m_Declarations.size())) {
        ZEL_ERROR("BindDeclaration. Invalid ID vertex declaration. ID = %i", id);
        return ZEL_FAIL;
    }
    if (m_Device == nullptr) {
        ZEL_ERROR("BindDeclaration. Null device!!!");
        return ZEL_FAIL;
    }
    if (Failed(m_Device->SetVertexDeclaration(m_Declarations[id].second))) {
        ZEL_ERROR("BindDeclaration. Set vertex declaration %s", m_Declarations[id].first.c_str());
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::BindFVF(DWORD fvf)
{
    m_CurrentDeclaration = -1;
    // Zero stands for no current FVF, so a call with fvf 0 is never skipped as a repeat.
    if (m_CurrentFVF != 0 && m_CurrentFVF == fvf) return ZEL_OK;
    m_CurrentFVF = fvf;
    if (m_Device == nullptr) return ZEL_FAIL;
    const HRESULT hr = m_Device->SetFVF(fvf);
    if (Failed(hr)) ZEL_ERROR("SetFVF.");
    return hr;
}

// Creates the device objects for the fixed rows and registers them by name. A refused row does not
// make the result a failure; what does is a null device.
ZELRESULT CRenderSetingsManager::BuildVertexDeclaration()
{
    if (m_Device == nullptr) {
        ZEL_ERROR("BuildVertexDeclaration. Null device!!!");
        return ZEL_FAIL;
    }
    // A ReInit without ReleaseAndSave would otherwise lose the old objects.
    ReleaseDeclarations();
    const SVertexDeclarationRow* rows = VertexDeclarationRows();
    for (std::size_t i = 0; i < kVertexDeclarationCount; ++i) {
        const zelplat::WString name = zelplat::Utf8ToWide(rows[i].m_Name);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        if (Failed(m_Device->CreateVertexDeclaration(rows[i].m_Elements, &declaration)) || declaration == nullptr) {
            ZEL_ERROR("BuildVertexDeclaration. Create %s declaration.", name.c_str());
            continue;
        }
        // The ID is the list size before the append, so it counts the rows created and not the
        // rows read: if the second of three rows is refused, the third gets ID 1.
        m_DeclarationIDs.emplace(name, static_cast<int>(m_Declarations.size()));
        m_Declarations.emplace_back(name, declaration);
    }
    return ZEL_OK;
}

// The caches and marks outlive the device's own state, so they serve as the saved copy. The
// bindings are forgotten afterwards, so the next bind of a setting, declaration or FVF is not
// skipped as a repeat.
ZELRESULT CRenderSetingsManager::Reset()
{
    if (m_Device != nullptr) ResendMarkedStates(ZW("SetRextureStageState. Stage = %i State = %i Value = %i"));
    ResetCurrent();
    return ZEL_OK;
}

ZELRESULT CRenderSetingsManager::ReleaseAndSave()
{
    ReleaseDeclarations();
    return ZEL_OK;
}

// Moves the manager to a new device while settings, constants, caches and marks stay. A null
// argument is refused before anything changes, so the previous device remains in use.
ZELRESULT CRenderSetingsManager::ReInit(IDirect3DDevice9* device)
{
    if (device == nullptr) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // The new device must be stored first, since the declarations, the states and the depth
    // surface check below all go through m_Device.
    m_Device = device;
    const ZELRESULT built = BuildVertexDeclaration();
    if (built < 0) ZEL_ERROR("Build vertex declaration");
    // States are sent even when the declarations failed; that failure is returned at the end.
    ResendMarkedStates(ZW("SetTextureStageState. Stage = %i State = %i Value = %i"));
    const int big = IsBigDepthSurface();
    ResetCurrent();
    for (CRenderSeting& seting : m_RenderSetings)
        if (seting.m_Smooth != 0) seting.m_SmoothActive = big;
    return built < 0 ? ZEL_FAIL : ZEL_OK;
}

ZELRESULT CRenderSetingsManager::Release()
{
    m_Device = nullptr;
    m_RenderSetingIDs.clear();
    m_RenderStateConst.clear();
    m_SamplerStateConst.clear();
    m_TextureStageStateConst.clear();
    // The declarations can still be released with m_Device already null, because each is a COM
    // object called through its own pointer.
    ReleaseDeclarations();
    m_RenderSetings.clear();
    return ZEL_OK;
}

int CRenderSetingsManager::IsBigDepthSurface() const
{
    // Without a device, or when it has no depth surface, the answer is 0, which counts as a small
    // screen.
    if (m_Device == nullptr) return 0;
    IDirect3DSurface9* surface = nullptr;
    if (Failed(m_Device->GetDepthStencilSurface(&surface)) || surface == nullptr) return 0;
    D3DSURFACE_DESC desc{};
    const bool described = !Failed(surface->GetDesc(&desc));
    // GetDepthStencilSurface adds a reference to the surface, so it is given back on every path
    // that obtained one, also when GetDesc failed.
    surface->Release();
    // Both sides must exceed the limit: 1280 x 1024 gives 1, while 1280 x 720 gives 0 because of
    // its height, and exactly 1024 x 768 gives 0.
    return described && desc.Width > 1024 && desc.Height > 768 ? 1 : 0;
}

// The texture-stage failure text differs between Reset and ReInit, as games'
// logs have always shown it, so the caller chooses it.
void CRenderSetingsManager::ResendMarkedStates(const unsigned short* textureStageFailure)
{
    // States without a mark are skipped, so the device keeps its own defaults for them and the
    // 0xFFFFFFFF fill is not sent. A refused state is reported and the loop goes on with the next.
    for (DWORD s = 0; s < kRenderStateCount; ++s)
        if (m_RenderStateSet[s] != 0 && !SendRenderState(s, m_RenderState[s]))
            ZEL_ERROR("SetRenderState. State = %i Value = %i", static_cast<int>(s),
                      static_cast<int>(m_RenderState[s]));
    for (DWORD i = 0; i < kStageCount; ++i)
        for (DWORD s = 0; s < kSamplerStateCount; ++s)
            if (m_SamplerStateSet[i][s] != 0 && !SendSamplerState(i, s, m_SamplerState[i][s]))
                ZEL_ERROR("SetSamplerState. Sampler = %i State = %i Value = %i", static_cast<int>(i),
                          static_cast<int>(s), static_cast<int>(m_SamplerState[i][s]));
    for (DWORD i = 0; i < kStageCount; ++i)
        for (DWORD s = 0; s < kTextureStageStateCount; ++s)
            if (m_TextureStageStateSet[i][s] != 0 && !SendTextureStageState(i, s, m_TextureStageState[i][s]))
                ReportError(textureStageFailure, static_cast<int>(i), static_cast<int>(s),
                            static_cast<int>(m_TextureStageState[i][s]));
}

// Sets each binding to a value that stands for nothing bound: -1 for IDs and smooth, 0 for the
// FVF. The state caches are not touched.
void CRenderSetingsManager::ResetCurrent()
{
    m_CurrentDeclaration = -1;
    m_CurrentRenderSeting = -1;
    m_CurrentFVF = 0;
    m_CurrentSmooth = -1;
}

// Gives back the one reference the manager holds on each declaration, then empties list and index
// together, since the index stores positions in the list. It may be called repeatedly, as an empty
// list has nothing to release.
void CRenderSetingsManager::ReleaseDeclarations()
{
    for (auto& [name, declaration] : m_Declarations)
        if (declaration != nullptr) declaration->Release();
    m_Declarations.clear();
    m_DeclarationIDs.clear();
    m_CurrentDeclaration = -1;
}

void CRenderSetingsManager::ClearSetings()
{
    m_RenderSetings.clear();
    m_RenderSetingIDs.clear();
    // Settings loaded next are numbered from 0 again, so an old current ID could match a new
    // setting and its first bind would be skipped.
    m_CurrentRenderSeting = -1;
}

// The three Send functions pass a value on and leave cache and marks to their callers. They use
// m_Device unchecked, so the callers make sure beforehand that it is not null.
bool CRenderSetingsManager::SendRenderState(DWORD state, DWORD value)
{
    return !Failed(m_Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value));
}

bool CRenderSetingsManager::SendSamplerState(DWORD sampler, DWORD state, DWORD value)
{
    return !Failed(m_Device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value));
}

bool CRenderSetingsManager::SendTextureStageState(DWORD stage, DWORD state, DWORD value)
{
    return !Failed(m_Device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value));
}

// Scans from the front, so the lowest free slot is reused first. The result -1 tells
// CreateRenderSeting to append.
int CRenderSetingsManager::FirstFreeSlot() const
{
    for (std::size_t i = 0; i < m_RenderSetings.size(); ++i)
        if (m_RenderSetings[i].m_Name.empty()) return static_cast<int>(i);
    return -1;
}

// Called whenever the contents or the name of a slot change, so that the next bind of that ID is
// carried out.
void CRenderSetingsManager::ForgetIfCurrent(int id)
{
    if (m_CurrentRenderSeting == id) m_CurrentRenderSeting = -1;
}

} // namespace zelcore
