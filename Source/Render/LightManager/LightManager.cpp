// The light registry. The slots vector is both the map of device indices (its
// first m_MaxActiveLights entries) and the queue of lights waiting for one.
#include "Render/LightManager/LightManager.h"

#include <algorithm>

#include "Core/Report.h"

namespace zelcore {
namespace {

D3DCOLORVALUE Colour(const zelmath::Vec4f& c) { return {c.x, c.y, c.z, c.w}; }
D3DVECTOR Vector(const zelmath::Vec3f& v) { return {v.x, v.y, v.z}; }

// The most lights the fixed-function pipeline of our device turns on at once.
constexpr DWORD kMaxDeviceLights = 8;

// Shared by Enable and Disable, whose device failures read alike; the arguments are the light's ID
// and then its device index.
const unsigned short* const kEnableSetFailure = ZW("EnableLight. SetLight ID = %i index = %i.");
const unsigned short* const kEnableEnableFailure = ZW("EnableLight. LightEnable ID = %i index = %i.");

} // namespace

CLightManager::CLightManager(IDirect3DDevice9* device) : m_Device(device)
{
    if (m_Device == nullptr) {
        ZEL_ERROR("Null memory\n");
        return;
    }
    D3DCAPS9 caps{};
    // Some drivers report "no limit" as 0xFFFFFFFF; the slot table is sized
    // by this, so it is held to what the pipeline can light.
    if (m_Device->GetDeviceCaps(&caps) >= 0)
        m_MaxActiveLights = static_cast<int>(std::min<DWORD>(caps.MaxActiveLights, kMaxDeviceLights));
    // -1 marks a free device index. With a limit of 8 the table starts as eight free entries, and
    // lights waiting for an index are appended from entry 8 on.
    m_Slots.assign(m_MaxActiveLights, -1);
}

CLightManager::~CLightManager() { Release(); }

int CLightManager::CreateLight()
{
    return m_Lights.Take();
}

// Sets the caller's ID to -1 on success, so deleting through the same variable again does nothing
// and returns 1. An ID that is refused is left unchanged.
int CLightManager::DeleteLight(int& id)
{
    if (id == -1) return 1;
    // A free ID pushed twice would later be handed to two lights at once.
    if (!m_Lights.Free(id)) {
        ZEL_ERROR("DeleteLight. Invalid id light. ID = %i.", id);
        return 0;
    }
    EnableLight(id, false);
    id = -1;
    return 1;
}

// Returns null after reporting a bad ID with the caller's own message, which therefore needs one
// placeholder for the ID.
SLight* CLightManager::Checked(int id, SReportFormat message)
{
    if (ValidID(id)) return &m_Lights[id];
    ReportError(message, id);
    return nullptr;
}

// Like the setters below, changes the stored record only. A light already on the device keeps its
// old values there until UpdateLight sends the record again; one that gets its index later is sent
// with the new values.
int CLightManager::SetType(int id, D3DLIGHTTYPE type)
{
    SLight* light = Checked(id, ZW("SetType. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Type = type;
    return 1;
}

int CLightManager::SetDiffuse(int id, const zelmath::Vec4f& colour)
{
    SLight* light = Checked(id, ZW("SetDiffuse. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Diffuse = Colour(colour);
    return 1;
}

int CLightManager::SetSpecular(int id, const zelmath::Vec4f& colour)
{
    SLight* light = Checked(id, ZW("SetSpecular. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Specular = Colour(colour);
    return 1;
}

int CLightManager::SetAmbient(int id, const zelmath::Vec4f& colour)
{
    SLight* light = Checked(id, ZW("SetAmbient. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Ambient = Colour(colour);
    return 1;
}

int CLightManager::SetPosition(int id, const zelmath::Vec3f& position)
{
    SLight* light = Checked(id, ZW("SetPosition. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Position = Vector(position);
    return 1;
}

int CLightManager::SetDirection(int id, const zelmath::Vec3f& direction)
{
    SLight* light = Checked(id, ZW("SetDirection. Invalid id light. ID = %i."));
    if (light == nullptr) return 0;
    light->m_Light.Direction = Vector(direction);
    return 1;
}

// Member is the method's name and field the D3DLIGHT9 member it writes; the generated setters
// behave as the written ones above.
#define ZEL_LIGHT_FLOAT_SETTER(Member, field, message)                                                                 \
    int CLightManager::Member(int id, float value)                                                                     \
    {                                                                                                                  \
        SLight* light = Checked(id, ZW(message));                                                                      \
        if (light == nullptr) return 0;                                                                                \
        light->m_Light.field = value;                                                                                  \
        return 1;                                                                                                      \
    }

ZEL_LIGHT_FLOAT_SETTER(SetRange, Range, "SetRange. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetFalloff, Falloff, "SetFallof. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetTheta, Theta, "SetTheta. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetPhi, Phi, "SetPhi. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetAttenuation0, Attenuation0, "SetAttenuation0. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetAttenuation1, Attenuation1, "SetAttenuation1. Invalid id light. ID = %i.")
ZEL_LIGHT_FLOAT_SETTER(SetAttenuation2, Attenuation2, "SetAttenuation2. Invalid id light. ID = %i.")

#undef ZEL_LIGHT_FLOAT_SETTER

int CLightManager::EnableLight(int id, bool enable)
{
    if (!ValidID(id)) {
        ZEL_ERROR("EnableLight. Invalid id light. ID = %i.", id);
        return 0;
    }
    return enable ? Enable(id) : Disable(id);
}

int CLightManager::Enable(int id)
{
    SLight& light = m_Lights[id];
    if (light.m_bEnable) return 1;
    // Disable leaves the old index in the record, so it is cleared here. Otherwise a light that
    // now has to wait would look as if it were on the device.
    light.m_Index = -1;
    light.m_bEnable = true;
    // The search stops at the device limit, because entries beyond it are waiting lights and not
    // device indices.
    const auto end = m_Slots.begin() + m_MaxActiveLights;
    const auto freeSlot = std::find(m_Slots.begin(), end, -1);
    if (freeSlot == end) {
        // Waiting counts as success: with a limit of 8, the ninth light goes to entry 8, keeps
        // index -1 and is lit when Disable frees an index.
        m_Slots.push_back(id);
        return 1;
    }
    const int index = static_cast<int>(freeSlot - m_Slots.begin());
    // The index and the slot are written only after the device took the light, so a failure leaves
    // the slot free for another one.
    if (!PutOnDevice(id, index, kEnableSetFailure, kEnableEnableFailure)) return 0;
    light.m_Index = index;
    m_Slots[index] = id;
    return 1;
}

// Turns a light off and hands its device index to the light that has waited longest, if there is
// one.
int CLightManager::Disable(int id)
{
    SLight& light = m_Lights[id];
    if (!light.m_bEnable) return 1;
    light.m_bEnable = false;
    const auto slot = std::find(m_Slots.begin(), m_Slots.end(), id);
    // An enabled light is in no slot when the device refused it in Enable; clearing the flag is
    // then enough.
    if (slot == m_Slots.end()) return 1;
    const int p = static_cast<int>(slot - m_Slots.begin());
    if (light.m_Index == -1) {
        // The light was still waiting, so no device call is needed. Erasing keeps the order of
        // those behind it.
        m_Slots.erase(slot);
        return 1;
    }
    if (m_Device == nullptr || m_Device->LightEnable(light.m_Index, FALSE) < 0) {
        ReportError(kEnableEnableFailure, id, light.m_Index);
        return 0;
    }
    // No entries beyond the limit means that nobody waits, and the index simply becomes free.
    if (static_cast<int>(m_Slots.size()) <= m_MaxActiveLights) {
        m_Slots[p] = -1;
        return 1;
    }
    // The first entry past the limit is the front of the queue. With a limit of 8, if light 11
    // stands in entry 8 and the light in slot 2 is disabled, light 11 takes index 2 and the next
    // waiting light moves up to entry 8.
    const int waiting = m_Slots[m_MaxActiveLights];
    if (!PutOnDevice(waiting, p, kEnableSetFailure, kEnableEnableFailure)) return 0;
    m_Lights[waiting].m_Index = p;
    m_Slots[p] = waiting;
    m_Slots.erase(m_Slots.begin() + m_MaxActiveLights);
    return 1;
}

// Sends the stored record before switching the index on, so that the index does not light up with
// the values of its previous holder. Slots and m_Index are left to the caller.
bool CLightManager::PutOnDevice(int id, int index, SReportFormat setFailure, SReportFormat enableFailure)
{
    if (m_Device == nullptr || m_Device->SetLight(index, &m_Lights[id].m_Light) < 0) {
        ReportError(setFailure, id, index);
        return false;
    }
    if (m_Device->LightEnable(index, TRUE) < 0) {
        ReportError(enableFailure, id, index);
        return false;
    }
    return true;
}

int CLightManager::UpdateLight(int id)
{
    if (!ValidID(id)) {
        ZEL_ERROR("UpdateLight. Invalid id light. ID = %i.", id);
        return 0;
    }
    const SLight& light = m_Lights[id];
    // A disabled or waiting light has nothing on the device to refresh. That is a success, since
    // its record is sent when it gets an index.
    if (!light.m_bEnable || light.m_Index == -1) return 1;
    return PutOnDevice(id, light.m_Index, ZW("UpdateLight. SetLight ID = %i index = %i."),
                       ZW("UpdateLight. EnableLight ID = %i index = %i."))
               ? 1
               : 0;
}

// Empties the queue as well as the device indices. Calling Disable for each light instead would
// put waiting lights on the device along the way.
void CLightManager::DisableAllLights()
{
    for (std::size_t i = 0; i < m_Slots.size();) {
        const int id = m_Slots[i];
        if (id == -1) {
            ++i;
            continue;
        }
        SLight& light = m_Lights[id];
        light.m_bEnable = false;
        if (static_cast<int>(i) >= m_MaxActiveLights) {
            // Erasing moves the next waiting light into entry i, so i must not advance here or
            // that light would be passed over.
            m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A device failure is only reported; the slot is freed all the same, so the loop leaves no
        // light ID in the table.
        if (m_Device == nullptr || m_Device->LightEnable(static_cast<DWORD>(i), FALSE) < 0)
            ReportError(kEnableEnableFailure, id, static_cast<int>(i));
        light.m_Index = -1;
        m_Slots[i] = -1;
        ++i;
    }
}

// Sends the lights that hold a device index again, under the same index. One failure is reported
// and does not stop the others or change the result.
ZELRESULT CLightManager::Reset()
{
    for (const int id : m_Lights.LiveIDs())
        if (UpdateLight(id) == 0) ZEL_ERROR("Update light ID = %i", id);
    return 0;
}

ZELRESULT CLightManager::ReInit(IDirect3DDevice9* device)
{
    if (device == nullptr) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    m_Device = zelplat::TRefPtr<IDirect3DDevice9>(device);
    return Reset();
}

// Lets go of the device but keeps the lights, their flags and the slots, from which ReInit
// restores the lighting on the next device.
ZELRESULT CLightManager::ReleaseAndSave()
{
    m_Device.Reset();
    return 0;
}

ZELRESULT CLightManager::Release()
{
    // Must come first: it needs the device to switch lights off and the records that the slots'
    // IDs refer to. Afterwards the slots hold no ID, so the destructor can call Release again
    // after an explicit call.
    DisableAllLights();
    m_Lights.Clear();
    m_Device.Reset();
    return 0;
}

// Unlike the setters, gives null for an invalid ID without reporting it.
const SLight* CLightManager::GetLight(int id) const { return ValidID(id) ? &m_Lights[id] : nullptr; }

} // namespace zelcore
