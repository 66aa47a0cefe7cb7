// The registry of the device's fixed-function lights. Lights get integer IDs;
// enabled lights take the free device indices in order, and those enabled
// beyond the device's limit wait and move onto an index as soon as one frees.
#pragma once

#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Math/Vec3.h"
#include "Core/Math/Vec4.h"
#include "Core/Registry.h"
#include "Core/Report.h"
#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Device/RefPtr.h"
#include "Render/LightManager/Light.h"

namespace zelcore {

// Setters store only; the device sees a change at UpdateLight, at enabling or
// at Reset. Setters and the ID operations return 1 on success and 0, with a
// report, for an ID outside the lights vector. The manager holds a reference
// on its device from construction (or ReInit) to Release, so it may outlive
// the game's own reference; a copy holds one of its own.
class CLightManager {
public:
    // Reads MaxActiveLights from the device; a null device is reported and
    // gives a limit of 0 (every enabled light then waits).
    explicit CLightManager(IDirect3DDevice9* device);
    CLightManager(const CLightManager&) = default;
    CLightManager& operator=(const CLightManager&) = default;
    ~CLightManager();

    // A new light's ID; the most recently deleted ID is reused first.
    int CreateLight();
    // Disables the light and frees its ID; id := -1. An ID of -1 returns 1.
    // Deleting an ID that is already free is refused (returns 0).
    int DeleteLight(int& id);

    int SetType(int id, D3DLIGHTTYPE type);
    int SetDiffuse(int id, const zelmath::Vec4f& colour);
    int SetSpecular(int id, const zelmath::Vec4f& colour);
    int SetAmbient(int id, const zelmath::Vec4f& colour);
    int SetPosition(int id, const zelmath::Vec3f& position);
    int SetDirection(int id, const zelmath::Vec3f& direction);
    int SetRange(int id, float value);
    int SetFalloff(int id, float value);
    int SetTheta(int id, float value);
    int SetPhi(int id, float value);
    int SetAttenuation0(int id, float value);
    int SetAttenuation1(int id, float value);
    int SetAttenuation2(int id, float value);

    // 0 also when a device call failed; the bookkeeping stays as the call left it.
    int EnableLight(int id, bool enable);
    // Sends the stored light when it occupies a device index.
    int UpdateLight(int id);
    void DisableAllLights();

    // After a device reset: sends every light on a device index again; 0.
    ZELRESULT Reset();
    // With a new device, whose reference replaces the old one's; the limit is
    // not read again. ZEL_FAIL for null.
    ZELRESULT ReInit(IDirect3DDevice9* device);
    // Before the device is re-created: gives the device reference back and
    // keeps every light as it is, for ReInit to send to the new device; the
    // calls in between that reach the device fail as without one. 0.
    ZELRESULT ReleaseAndSave();
    // Disables the lights, forgets them and gives the device reference back.
    ZELRESULT Release();

    // Read access for the render system and tests; null for an invalid ID.
    const SLight* GetLight(int id) const;
    // Entry k < GetMaxActiveLights() holds the ID on device index k or -1;
    // the entries after them are the waiting IDs in enabling order.
    const std::vector<int>& GetSlots() const { return m_Slots; }
    int GetMaxActiveLights() const { return m_MaxActiveLights; }

private:
    // Setters reach deleted IDs too: only the range of slots ever taken counts.
    bool ValidID(int id) const { return id >= 0 && static_cast<std::size_t>(id) < m_Lights.Capacity(); }
    // The light, or null after reporting message (a format taking the ID)
    // with the setter's place.
    SLight* Checked(int id, SReportFormat message);
    int Enable(int id);
    int Disable(int id);
    // SetLight and LightEnable(TRUE) on index; a failure is reported with
    // the matching message (formats taking the ID and the index) and the
    // caller's place.
    bool PutOnDevice(int id, int index, SReportFormat setFailure, SReportFormat enableFailure);

    zelplat::TRefPtr<IDirect3DDevice9> m_Device;
    int m_MaxActiveLights = 0;
    // Its live IDs are the active IDs, in creation order.
    CRegistry<SLight> m_Lights;
    std::vector<int> m_Slots;
};

} // namespace zelcore
