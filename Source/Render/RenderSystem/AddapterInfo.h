// The table of what the default display adapter can show, built once from the
// Direct3D object: display formats with modes and, per device type, the
// accepted back-buffer formats and screen sizes with their rates. Games offer
// resolutions from it and check a mode before the device is created.
#pragma once

#include <cstddef>
#include <vector>

#include "Platform/Device/D3D9Interfaces.h"
#include "Render/RenderSystem/BackBufferFormatInfo.h"
#include "Render/RenderSystem/DisplayModeI.h"
#include "Render/RenderSystem/FindModeParams.h"

namespace zelcore {

class CAddapterInfo {
  public:
    // Borrows d3d (never released here; it must outlive this table) and builds
    // the table at once. Without an object every list stays empty and every
    // query fails.
    explicit CAddapterInfo(IDirect3D9* d3d = nullptr);

    // Fills out with the part of one record that params keeps. E_FAIL without
    // a Direct3D object, for a device type other than HAL, REF or SW, or for a
    // full-screen query whose adapter format has no record. Succeeds, possibly
    // with nothing kept, otherwise. out's largest mode is left as it was.
    HRESULT FindMode(const SFindModeParams& params, SDisplayModeI& out) const;
    // S_OK when mode (its format as back-buffer format, size and rate) is in the
    // table of that device type, full screen or windowed; E_FAIL otherwise.
    HRESULT FindMode(D3DDEVTYPE devType, int fullScreen, D3DDISPLAYMODE mode) const;
    // The first of D16, D16_LOCKABLE, D15S1 that Direct3D accepts with this
    // adapter format as display and render-target format; D3DFMT_UNKNOWN when
    // none is, or without a Direct3D object. Asks Direct3D on every call.
    D3DFORMAT GetDepthFormat(D3DDEVTYPE devType, D3DFORMAT adapterFormat) const;
    // The largest size of the windowed record of the reference device type.
    SBackBufferFormatInfo GetMaxMode() const;

  protected:
    // Enumerates everything into the table; the constructor runs it.
    void FindMode();
    // Refills out's back-buffer formats and modes for one device type and
    // adapter format; its adapter format is the caller's to set.
    void BuildMode(D3DDEVTYPE devType, D3DFORMAT adapterFormat, int fullScreen, SDisplayModeI& out);
    // HAL 0, REF 1, SW 2; DEV_TYPE_COUNT for any other type.
    static int GetNumberDevType(D3DDEVTYPE devType);
    // The inverse of GetNumberDevType; D3DDEVTYPE_FORCE_DWORD for any other index.
    static D3DDEVTYPE GetDevType(int index);

    static constexpr int DEV_TYPE_COUNT = 3;

  private:
    // The record a query searches, or null when there is none.
    const SDisplayModeI* SourceRecord(D3DDEVTYPE devType, int fullScreen, D3DFORMAT adapterFormat) const;

    IDirect3D9* m_D3D;
    SDisplayModeI m_WindowedModes[DEV_TYPE_COUNT];
    // One record per entry of m_AdapterFormats, in that order.
    std::vector<SDisplayModeI> m_FullScreenModes[DEV_TYPE_COUNT];
    std::vector<D3DFORMAT> m_AdapterFormats;
};

// Bits per pixel of a colour format; 0 for a format this table does not know.
int GetSizeFormat(D3DFORMAT format);

// Room for the longest format name ("A16B16G16R16") and its terminator.
constexpr std::size_t FORMAT_NAME_SIZE = 13;

// Writes the format's name without its D3DFMT_ prefix into name (capacity
// units, cut and always terminated if smaller than FORMAT_NAME_SIZE). A format
// this table does not know leaves name untouched.
void GetFormatToString(D3DFORMAT format, unsigned short* name, std::size_t capacity = FORMAT_NAME_SIZE);

} // namespace zelcore
