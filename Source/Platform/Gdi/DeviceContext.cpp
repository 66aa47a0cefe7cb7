// Device contexts of windows, of the screen and in memory, the objects
// selected into them, and the screen facts every context answers with.
#include <SDL.h>

#include <unordered_set>

#include "Platform/Gdi/GdiObjects.h"
#include "Platform/Window/WindowApi.h"
#include "Platform/Window/WindowObject.h"
#include "Platform/Window/WindowSimulation.h"

namespace {

// Keeps the device contexts and the objects selected into them. Two sets record which contexts and
// objects are alive, and the calls look a handle up there before they read through it, so a stale
// handle makes the call fail. Window and memory contexts are allocated per request and freed by
// ReleaseDC or DeleteDC, while the one screen context is shared and stays. Selecting a font or
// bitmap raises its count, and DeleteObject refuses it until the count is back to zero.
HDC__ g_screenDc;

// A function-local static is built on first use, so it is ready when the constructors of the
// global stock brushes register themselves during start-up.
std::unordered_set<const void*>& LiveObjects()
{
    static std::unordered_set<const void*> objects;
    return objects;
}

std::unordered_set<const HDC__*>& LiveDcs()
{
    static std::unordered_set<const HDC__*> dcs{&g_screenDc};
    return dcs;
}

// Registered so that SelectObject accepts it, and marked as stock so that DeleteObject refuses it,
// since it lives in a static array and not on the heap.
struct SStockBrush : zelplat::SGdiObject {
    SStockBrush() : SGdiObject(zelplat::EGdiKind::Brush)
    {
        m_Stock = true;
        zelplat::RegisterGdiObject(this);
    }
};
SStockBrush g_brushes[NULL_BRUSH + 1];

int DisplayRefreshRate()
{
    SDL_DisplayMode mode;
    // SDL reports 0 when the rate is unknown, which is treated like a failure.
    if (!zelplat::EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.refresh_rate == 0) return 60;
    return mode.refresh_rate;
}

HDC NewDc(HWND window, bool memory)
{
    HDC dc = new HDC__();
    dc->m_Window = window;
    dc->m_Memory = memory;
    LiveDcs().insert(dc);
    return dc;
}

// Null is allowed because a context's slot is empty until something is selected.
void Deselect(HGDIOBJ object)
{
    if (object) --static_cast<zelplat::SGdiObject*>(object)->m_Selected;
}

// The counts are given back before the context goes; otherwise its font and bitmap could never be
// deleted.
void FreeDc(HDC dc)
{
    Deselect(dc->m_Font);
    Deselect(dc->m_Bitmap);
    LiveDcs().erase(dc);
    delete dc;
}

} // namespace

namespace zelplat {

// Compares only the address and never reads through it, so any pointer value may be asked about.
bool IsLiveGdiObject(const void* object)
{
    return object && LiveObjects().count(object) != 0;
}

void RegisterGdiObject(SGdiObject* object)
{
    LiveObjects().insert(object);
}

void UnregisterGdiObject(SGdiObject* object)
{
    LiveObjects().erase(object);
}

bool IsLiveDc(const HDC__* dc)
{
    return dc && LiveDcs().count(dc) != 0;
}

} // namespace zelplat

// Each call for a window allocates a new context, which the caller must give back with ReleaseDC.
HDC GetDC(HWND hwnd)
{
    if (hwnd == nullptr || hwnd == GetDesktopWindow()) return &g_screenDc;
    if (zelplat::SdlWindowOf(hwnd) == nullptr) return nullptr;
    return NewDc(hwnd, false);
}

HDC GetWindowDC(HWND hwnd)
{
    return GetDC(hwnd);
}

int ReleaseDC(HWND, HDC dc)
{
    if (!zelplat::IsLiveDc(dc) || dc->m_Memory) return 0;
    // Releasing the screen context succeeds without freeing it.
    if (dc != &g_screenDc) FreeDc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC dc)
{
    // The given context is only checked; the new one takes nothing from it. Null is accepted.
    if (dc && !zelplat::IsLiveDc(dc)) return nullptr;
    return NewDc(nullptr, true);
}

BOOL DeleteDC(HDC dc)
{
    if (!zelplat::IsLiveDc(dc) || dc == &g_screenDc) return FALSE;
    FreeDc(dc);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!zelplat::IsLiveDc(dc)) return 0;
    int width = 0, height = 0;
    switch (index) {
    case HORZRES:
        zelplat::DesktopSize(width, height);
        return width;
    case VERTRES:
        zelplat::DesktopSize(width, height);
        return height;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case VREFRESH:
        return DisplayRefreshRate();
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(int index)
{
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return &g_brushes[index];
}

// Returns the object that was selected before, which is null on the first selection of a font or
// bitmap as well as on failure.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (!zelplat::IsLiveDc(dc) || !zelplat::IsLiveGdiObject(object)) return nullptr;
    auto* record = static_cast<zelplat::SGdiObject*>(object);
    HGDIOBJ previous = nullptr;
    switch (record->m_Kind) {
    case zelplat::EGdiKind::Font:
        previous = dc->m_Font;
        dc->m_Font = static_cast<HFONT>(record);
        break;
    case zelplat::EGdiKind::Bitmap:
        // As on Windows, only memory contexts take bitmaps.
        if (!dc->m_Memory) return nullptr;
        previous = dc->m_Bitmap;
        dc->m_Bitmap = static_cast<HBITMAP>(record);
        break;
    case zelplat::EGdiKind::Brush:
        // Brushes are not stored in the context or counted; returning the brush itself tells the
        // caller the call succeeded.
        return object;
    }
    // Counting up before down keeps the count right when the same object is selected again: 1 goes
    // to 2 and back to 1.
    ++record->m_Selected;
    Deselect(previous);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (!zelplat::IsLiveGdiObject(object)) return FALSE;
    auto* record = static_cast<zelplat::SGdiObject*>(object);
    if (record->m_Stock || record->m_Selected > 0) return FALSE;
    zelplat::UnregisterGdiObject(record);
    delete record;
    return TRUE;
}

BOOL GdiFlush()
{
    return TRUE;
}

int SetMapMode(HDC dc, int mode)
{
    if (!zelplat::IsLiveDc(dc) || mode != MM_TEXT) return 0;
    const int previous = dc->m_MapMode;
    dc->m_MapMode = mode;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    if (!zelplat::IsLiveDc(dc)) return CLR_INVALID;
    const COLORREF previous = dc->m_TextColour;
    // Dropping the top byte also means a stored colour can never equal CLR_INVALID, the failure
    // result.
    dc->m_TextColour = colour & 0xFFFFFF;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    if (!zelplat::IsLiveDc(dc)) return CLR_INVALID;
    const COLORREF previous = dc->m_BkColour;
    dc->m_BkColour = colour & 0xFFFFFF;
    return previous;
}

int SetBkMode(HDC dc, int mode)
{
    if (!zelplat::IsLiveDc(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->m_BkMode;
    dc->m_BkMode = mode;
    return previous;
}

UINT SetTextAlign(HDC dc, UINT align)
{
    if (!zelplat::IsLiveDc(dc)) return GDI_ERROR;
    const UINT previous = dc->m_Align;
    dc->m_Align = align;
    return previous;
}

// A negative height asks for rows stored from the top down; the size kept is its absolute value.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    // Cleared first, so that every refusal below leaves the caller with null.
    if (bits) *bits = nullptr;
    if ((dc && !zelplat::IsLiveDc(dc)) || !info || usage != DIB_RGB_COLORS || section || offset) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const long long height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
    // Refuses what we do not draw into, and sizes beyond any atlas (256 MB).
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 || height <= 0 ||
        static_cast<long long>(header.biWidth) * height > (1LL << 26))
        return nullptr;
    auto* bitmap = new HBITMAP__();
    bitmap->m_Width = header.biWidth;
    bitmap->m_Height = static_cast<int>(height);
    bitmap->m_TopDown = header.biHeight < 0;
    bitmap->m_Pixels.assign(static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(height), 0);
    zelplat::RegisterGdiObject(bitmap);
    // Points into the bitmap's own storage, so it is valid only until DeleteObject frees the
    // bitmap.
    if (bits) *bits = bitmap->m_Pixels.data();
    return bitmap;
}
