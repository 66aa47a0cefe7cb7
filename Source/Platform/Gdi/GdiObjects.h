// The records behind the gdi32 stand-in's handles. Every object begins with
// its kind, and the layer keeps the set of live ones, so that a stale or
// foreign handle is refused instead of being read.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Gdi/FontFace.h"
#include "Platform/Gdi/Gdi.h"

namespace zelplat {

enum class EGdiKind { Brush, Font, Bitmap };

struct SGdiObject {
    explicit SGdiObject(EGdiKind kind) : m_Kind(kind) {}
    virtual ~SGdiObject() = default;
    EGdiKind m_Kind;
    bool m_Stock = false;
    // Contexts that have it selected; it cannot be deleted while above 0.
    int m_Selected = 0;
};

// True when object is a live object of the layer (stock ones included).
bool IsLiveGdiObject(const void* object);
void RegisterGdiObject(SGdiObject* object);
void UnregisterGdiObject(SGdiObject* object);

} // namespace zelplat

struct HFONT__ : zelplat::SGdiObject {
    HFONT__() : SGdiObject(zelplat::EGdiKind::Font) {}
    std::unique_ptr<zelplat::CFontFace> m_Face;
};

struct HBITMAP__ : zelplat::SGdiObject {
    HBITMAP__() : SGdiObject(zelplat::EGdiKind::Bitmap) {}
    int m_Width = 0;
    int m_Height = 0;
    bool m_TopDown = true;
    std::vector<DWORD> m_Pixels;
    // Row y of the image as drawn, whichever way the rows are stored.
    DWORD* Row(int y) { return m_Pixels.data() + static_cast<std::size_t>(m_TopDown ? y : m_Height - 1 - y) * m_Width; }
};

// A context names the window it belongs to (none for the screen and memory
// contexts) and holds what is selected into it and its text state.
struct HDC__ {
    HWND m_Window = nullptr;
    bool m_Memory = false;
    HFONT m_Font = nullptr;
    HBITMAP m_Bitmap = nullptr;
    COLORREF m_TextColour = 0x000000;
    COLORREF m_BkColour = 0xFFFFFF;
    int m_BkMode = OPAQUE;
    UINT m_Align = TA_LEFT | TA_TOP;
    int m_MapMode = MM_TEXT;
};

namespace zelplat {

// True when dc is a live context of the layer.
bool IsLiveDc(const HDC__* dc);

} // namespace zelplat
