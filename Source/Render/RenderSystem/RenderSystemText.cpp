// The render system's text: the font manager's life among the managers, the
// game's font calls passed on, and text drawn in the 2D pixel space from the
// quads the font manager lays out into each font's own buffer.
#include <new>

#include "Core/Report.h"
#include "Render/FontManager/FontManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Render/TextureManager/Texture.h"

namespace zelcore {

// Serves both the first start and a later one. An existing manager is kept and only initialised
// again; reinit picks which of its two methods runs and which wording is reported. If that step
// fails the manager stays allocated, and the next call tries again on the same object.
bool CRenderSystem::CreateFontManager(bool reinit)
{
    // The nothrow form gives null instead of an exception, which the test below depends on.
    if (!m_FontManager) m_FontManager = new (std::nothrow) CFontManager(this);
    if (!m_FontManager) {
        ReportError(reinit ? ZW("ReInit. Null memory font manager.") : ZW("Init. Null memory font manager."));
        return false;
    }
    if ((reinit ? m_FontManager->ReInit() : m_FontManager->Init()) < 0) {
        ReportError(reinit ? ZW("ReInit. reinit font manager.") : ZW("Init. Init font manager."));
        return false;
    }
    return true;
}

void CRenderSystem::FreeUnusedFonts()
{
    if (m_FontManager) m_FontManager->DeleteFreePointer();
}

void CRenderSystem::DestroyFontManager()
{
    delete m_FontManager;
    // Nulling the pointer makes a second call harmless, lets the Missing tests notice the absence
    // and lets CreateFontManager allocate anew.
    m_FontManager = nullptr;
}

ZELRESULT CRenderSystem::AddResourceFont(const unsigned short* texture, const unsigned short* metrics)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    if (m_FontManager->AddResourceFont(texture, metrics) < 0) {
        ZEL_ERROR("Add resource font.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// With an effect texture the metrics file moves from second to third place, and the manager is
// reached through a method of a different name.
ZELRESULT CRenderSystem::AddResourceFont(const unsigned short* texture, const unsigned short* effectTexture,
                                         const unsigned short* metrics)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    if (m_FontManager->AddResourceFontEffect(texture, effectTexture, metrics) < 0) {
        ZEL_ERROR("Add resource font.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::DeleteResourceFont(const unsigned short* name)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    if (m_FontManager->DeleteResourceFont(name) < 0) {
        ZEL_ERROR("Delete resource font.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::CreateFontW(CFont& font, const unsigned short* name, int size, int bold, int inMemory,
                                     int resource, DWORD maxChars)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    if (m_FontManager->CreateFontW(font, name, size, bold, inMemory, resource, maxChars) < 0) {
        ZEL_ERROR("Create font\n");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

// The sizes come first here but last in the manager's call and in GetCharLength below, so check
// the order when switching between them.
ZELRESULT CRenderSystem::GetTextLength(float& w, float& h, CFont& font, const unsigned short* text)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    return m_FontManager->GetTextLength(font, text, w, h);
}

ZELRESULT CRenderSystem::GetCharLength(CFont& font, unsigned short c, float& w, float& h)
{
    if (Missing(m_FontManager)) return ZEL_FAIL;
    return m_FontManager->GetCharLength(font, c, w, h);
}

// Draws the quads already laid out in the font. The render setings manager is used without a test,
// so the caller must have made sure it exists, as DrawTextW does. The material goes in before or
// after the render seting as setingFirst says; a failed SetMaterial is reported but does not stop
// the draw.
ZELRESULT CRenderSystem::DrawFontBuffer(CFont& font, const D3DMATERIAL9& material, int seting, CTexture& texture,
                                        bool setingFirst)
{
    if (!setingFirst) SetMaterial(&material);
    if (m_RenderSetingsManager->BindRenderSeting(seting, 1) < 0) {
        ZEL_ERROR("Bind font render setings");
        return ZEL_FAIL;
    }
    if (setingFirst) SetMaterial(&material);
    if (BindTexture(0, texture) < 0) {
        ZEL_ERROR("Bind texture font");
        return ZEL_FAIL;
    }
    // Each character is a quad of two triangles, so 5 characters give 10 triangles, read from 30
    // vertices.
    const UINT triangles = font.GetCountChars() * 2;
    HRESULT result;
    // Fonts that keep their vertices in memory are drawn from there, which also marks the stream
    // cache dirty; the others are drawn from their vertex buffer.
    if (font.GetVertices()) {
        result = DrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, font.GetVertices(), sizeof(STextVertex));
    } else {
        result = SetVertexBuffer(0, font.GetBuffer(), 0);
        // Skipped when the bind failed, since the draw would otherwise read whatever stream 0
        // still holds.
        if (SUCCEEDED(result)) result = DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }
    if (FAILED(result)) {
        ZEL_ERROR("Draw font buffer");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CRenderSystem::DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                                   DWORD colour, DWORD mode, DWORD effectColour, DWORD flags)
{
    // The 2D block a 2D mesh opens.
    EnterMeshSpace(1);
    // Whatever happens below, the 2D block is left open lazily.
    struct SClose2D {
        // A reference, not a copy: the destructor has to change m_2DState itself, on every return
        // path below.
        int& state;
        ~SClose2D()
        {
            // A state of 0 means no block was opened, for example for want of a device, and must
            // stay 0.
            if (state != 0) state = -1;
        }
    } close{m_2DState};

    if (Missing(m_FontManager)) return ZEL_FAIL;
    SFontInfo* record = m_FontManager->GetFontNode(font.GetID());
    if (Missing(record)) return ZEL_FAIL;
    // The layout has to come before GetCountChars and the draws, which read the quads it produces.
    if (m_FontManager->DrawTextW(font, rect, text, clip, colour, mode, effectColour, flags) < 0) {
        ZEL_ERROR("Draw text for font manager\n");
        return ZEL_FAIL;
    }
    // Text that yields no quads counts as success, and no state is bound for it.
    if (font.GetCountChars() == 0) return ZEL_OK;
    if (Missing(m_RenderSetingsManager) || m_RenderSetingsManager->BindDeclaration(m_TextDeclaration) < 0) {
        ZEL_ERROR("Set fvf font");
        return ZEL_FAIL;
    }
    if (mode == 1) {
        // Identity is the fallback, so that the matrix holds defined values even if GetTransform
        // does not fill it.
        zelmath::Mat4f world = zelmath::Mat4f::Identity();
        GetTransform(D3DTS_WORLD, &world);
        // The shadow is drawn first, at the unmoved place, so the text lands on top of it. A
        // failure here may return at once because the world matrix has not been changed yet.
        if (DrawFontBuffer(font, font.GetEffectMaterial(), font.GetShadowRenderSetingID(), record->m_Texture, true) < 0)
            return ZEL_FAIL;
        zelmath::Mat4f moved = world;
        // Elements 12 and 13 hold the x and y translation: a world at 0, 0 becomes 1, 1, one pixel
        // right and down.
        moved.m[12] += 1.0f;
        moved.m[13] += 1.0f;
        SetWorld(moved);
        // The result is kept instead of returned at once, so the world matrix is put back after a
        // failed draw too.
        const ZELRESULT result =
            DrawFontBuffer(font, font.GetMaterial(), font.GetRenderSetingID(), record->m_Texture, false);
        // Left moved, each later shadowed text, in this frame and the next,
        // would be drawn a pixel further right and down than the one before.
        SetWorld(world);
        return result;
    }
    // The effect pass runs as the last condition, only when the font has both effect glyphs and an
    // effect texture. Otherwise mode 2 falls through to the plain draw, as do mode 0 and unknown
    // values.
    if (mode == 2 && !record->m_EffectGlyphs.empty() && !record->m_EffectTexture.Empty() &&
        DrawFontBuffer(font, font.GetEffectMaterial(), font.GetEffectRenderSetingID(), record->m_EffectTexture, false) <
            0)
        return ZEL_FAIL;
    return DrawFontBuffer(font, font.GetMaterial(), font.GetRenderSetingID(), record->m_Texture, false);
}

ZELRESULT CRenderSystem::DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                                   DWORD colour, DWORD flags)
{
    // The first 0 is the mode and the second the effect colour, so this form draws plain text.
    return DrawTextW(font, rect, text, clip, colour, 0, 0, flags);
}

// Note the order: y comes before x.
ZELRESULT CRenderSystem::DrawTextW(CFont& font, float y, float x, const unsigned short* text, DWORD colour, DWORD mode,
                                   DWORD effectColour)
{
    // Testing here returns before any 2D block is opened.
    if (Missing(m_FontManager)) return ZEL_FAIL;
    // The box is 1000 by 800 from the given corner: y 50 and x 100 give 100, 50, 1100, 850, then
    // the size and two factors of 1. Clip is passed as 0.
    const zelmath::Rect2<float> rect = {x, y, x + 1000.0f, y + 800.0f, 1000.0f, 800.0f, 1.0f, 1.0f};
    if (DrawTextW(font, rect, text, 0, colour, mode, effectColour, 0) < 0) {
        ZEL_ERROR("Draw text for font manager.");
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

} // namespace zelcore
