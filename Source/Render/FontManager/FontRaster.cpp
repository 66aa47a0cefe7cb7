// System fonts: the codes 0 to 255 of a face measured and drawn one by one
// through the GDI text calls into a bitmap laid out in rows, and copied into
// an alpha texture that becomes the record's atlas.
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "Core/Report.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/CodePage.h"
#include "Render/FontManager/FontManager.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelcore {

namespace {

constexpr int kSystemGlyphs = 256;

// The context, font and bitmap of one rasterisation, freed however it ends:
// the context first, which lets go of what is selected into it.
struct SGdiScratch {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    ~SGdiScratch()
    {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        if (font) DeleteObject(font);
    }
};

// The character drawn for an atlas code: codes from 128 up are bytes of the
// ANSI code page, as Windows' 8-bit text calls take them.
void AtlasCharacters(unsigned short (&chars)[kSystemGlyphs])
{
    for (int code = 0; code < kSystemGlyphs; ++code) {
        chars[code] = static_cast<unsigned short>(code);
        if (code < 128) continue;
        const char byte = static_cast<char>(code);
        const zelplat::WString wide = zelplat::AnsiToWide(&byte, 1);
        if (!wide.empty()) chars[code] = wide[0];
    }
}

// The pixel height of size points at dpi, held in an int: a size too large
// for one gives the largest, which no face takes.
int PixelHeight(int size, int dpi)
{
    const long long pixels = static_cast<long long>(size) * dpi / 72;
    return static_cast<int>(std::clamp<long long>(pixels, -INT_MAX, INT_MAX));
}

// False when the device's largest texture cannot hold the atlas: a row as
// tall as the face's cells, 16 cells at least as wide as 'x' across. Known
// before the 256 glyphs are rendered, which at such sizes takes gigabytes.
bool AtlasCanFit(HDC dc, CRenderSystem& renderSystem)
{
    TEXTMETRICW metrics = {};
    D3DCAPS9 caps = {};
    if (!GetTextMetricsW(dc, &metrics) || FAILED(renderSystem.GetDeviceCaps(&caps))) return true;
    return 16LL * (metrics.tmAveCharWidth + 1) <= static_cast<long long>(caps.MaxTextureWidth) &&
           metrics.tmHeight <= static_cast<long long>(caps.MaxTextureHeight);
}

struct SAtlasLayout {
    int cellW = 0, rowH = 0;
    int width = 64, height = 64;
};

// Rows left to right with a pixel between glyphs and between rows; u, v, du
// and dv are pixels until the atlas size is known.
SAtlasLayout PlaceGlyphs(const int (&widths)[kSystemGlyphs], int rowH, std::vector<SGlyph>& glyphs)
{
    SAtlasLayout layout;
    layout.rowH = rowH;
    for (int w : widths)
        layout.cellW = std::max(layout.cellW, w + 1);
    while (layout.width < 16 * layout.cellW)
        layout.width *= 2;
    int x = 0, y = 0;
    for (int code = 0; code < kSystemGlyphs; ++code) {
        const int w = widths[code];
        if (x + w + 1 > layout.width) {
            y += rowH + 1;
            x = 0;
        }
        SGlyph& g = glyphs[code];
        g.u = static_cast<float>(x);
        g.v = static_cast<float>(y);
        g.du = g.w = static_cast<float>(w);
        g.dv = g.h = static_cast<float>(rowH);
        g.exists = 1;
        x += w + 1;
    }
    while (layout.height < y + rowH)
        layout.height *= 2;
    return layout;
}

// The DIB's pixels into the locked level, each row at the lock's pitch: the
// coverage as 8-bit alpha, or its top four bits over white for A4R4G4B4.
void CopyCoverage(const DWORD* pixels, int width, int height, const D3DLOCKED_RECT& locked, D3DFORMAT format)
{
    auto* base = static_cast<unsigned char*>(locked.pBits);
    for (int y = 0; y < height; ++y) {
        const DWORD* row = pixels + static_cast<std::size_t>(y) * width;
        unsigned char* out = base + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        if (format == D3DFMT_A8) {
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<unsigned char>(row[x] & 0xFF);
            continue;
        }
        auto* texels = reinterpret_cast<unsigned short*>(out);
        for (int x = 0; x < width; ++x) {
            const unsigned alpha = (row[x] >> 4) & 0xF;
            texels[x] = alpha ? static_cast<unsigned short>(alpha << 12 | 0x0FFF) : 0;
        }
    }
}

} // namespace

ZELRESULT CFontManager::RasteriseSystemFont(CFont& font, const unsigned short* name, const zelplat::WString& key,
                                            int size, int bold)
{
    SFontInfo record;
    record.m_Glyphs.resize(kSystemGlyphs);
    SGdiScratch gdi;
    gdi.dc = CreateCompatibleDC(nullptr);
    if (gdi.dc) {
        const int height = -PixelHeight(size, GetDeviceCaps(gdi.dc, LOGPIXELSY));
        gdi.font = ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, name);
    }
    if (!gdi.font) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    SetMapMode(gdi.dc, MM_TEXT);
    SelectObject(gdi.dc, gdi.font);
    SetTextColor(gdi.dc, RGB(255, 255, 255));
    SetBkColor(gdi.dc, RGB(0, 0, 0));
    SetTextAlign(gdi.dc, TA_LEFT | TA_TOP);
    if (!AtlasCanFit(gdi.dc, *m_RenderSystem)) {
        ZEL_ERROR("Create texture font.");
        return ZEL_FAIL;
    }

    unsigned short chars[kSystemGlyphs];
    AtlasCharacters(chars);
    int widths[kSystemGlyphs] = {};
    int rowH = 0;
    for (int code = 0; code < kSystemGlyphs; ++code) {
        SIZE extent = {};
        GetTextExtentPoint32W(gdi.dc, &chars[code], 1, &extent);
        widths[code] = extent.cx;
        rowH = std::max<int>(rowH, extent.cy);
    }
    const SAtlasLayout layout = PlaceGlyphs(widths, rowH, record.m_Glyphs);

    D3DFORMAT format = D3DFMT_A8;
    if (m_RenderSystem->CheckDeviceFormat(D3DRTYPE_TEXTURE, 0, D3DFMT_A8) < 0 ||
        m_RenderSystem->CreateTexture(record.m_Texture, layout.width, layout.height, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED) <
            0) {
        format = D3DFMT_A4R4G4B4;
        if (m_RenderSystem->CreateTexture(record.m_Texture, layout.width, layout.height, 1, 0, D3DFMT_A4R4G4B4,
                                          D3DPOOL_MANAGED) < 0) {
            ZEL_ERROR("Create texture font.");
            return ZEL_FAIL;
        }
    }

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = layout.width;
    info.bmiHeader.biHeight = -layout.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi.bitmap = CreateDIBSection(gdi.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.bitmap) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    SelectObject(gdi.dc, gdi.bitmap);
    for (int code = 0; code < kSystemGlyphs; ++code) {
        SGlyph& g = record.m_Glyphs[code];
        ExtTextOutW(gdi.dc, static_cast<int>(g.u), static_cast<int>(g.v), ETO_OPAQUE, nullptr, &chars[code], 1,
                    nullptr);
        g.u /= static_cast<float>(layout.width);
        g.du /= static_cast<float>(layout.width);
        g.v /= static_cast<float>(layout.height);
        g.dv /= static_cast<float>(layout.height);
    }
    GdiFlush();

    D3DLOCKED_RECT locked = {};
    if (record.m_Texture.LockRect(0, &locked, nullptr, 0) < 0) {
        ZEL_ERROR("CreateFont. Lock texture font.");
        return ZEL_FAIL;
    }
    CopyCoverage(static_cast<const DWORD*>(bits), layout.width, layout.height, locked, format);
    if (record.m_Texture.UnlockRect(0) < 0) {
        ZEL_ERROR("Unlock texture font\n");
        return ZEL_FAIL;
    }

    record.m_RefCount = 1;
    record.m_Key = name;
    record.m_CountGlyphs = kSystemGlyphs;
    // The line height is the atlas row's, in pixels, so that lines measured
    // and drawn one under the other do not overlap.
    record.m_Height = rowH;
    const int id = AddFont(record);
    if (id == -1) {
        ZEL_ERROR("CreateFont. No add font.");
        return ZEL_FAIL;
    }
    m_NameMap[key] = id;

    font.m_Name = name;
    font.m_IntervalX = font.m_IntervalY = 1;
    font.m_ScaleX = font.m_ScaleY = font.m_Scale = 1.0f;
    font.m_ID = id;
    font.m_Key = key;
    font.m_bChange = true;
    font.m_pManager = this;
    font.m_Height = static_cast<float>(record.m_Height);
    return ZEL_OK;
}

} // namespace zelcore
