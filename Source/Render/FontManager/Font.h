// The game's handle on a font of CFontManager: which record it draws with,
// its own scales, spacing, colours and render settings, its own buffer of text
// quads, and the cache of the last text laid out into that buffer. Also the
// measuring and the line breaking a game does before drawing.
#pragma once

#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Math/Rect2.h"
#include "Platform/Device/D3D9Types.h"
#include "Platform/Text/WideString.h"
#include "Render/VertexBufferManager/VertexBuffer.h"

namespace zelcore {

class CFontManager;
struct STextVertex;

// A word of the word list: its text with the separators after it, its length,
// and its kind: 0 a word followed by separators, 1 a line feed, 2 the text's
// last word, which has none after it.
struct SFontWord {
    zelplat::WString m_Text;
    int m_Length = 0;
    int m_Kind = 0;
};

class CFont {
  public:
    CFont();
    // A copy is a second handle on the source's record (CFontManager::CloneFont);
    // it keeps its own quad buffer, empty until the manager fills it.
    CFont(const CFont& source);
    CFont& operator=(const CFont& source);
    ~CFont();

    // Each marks the layout for rebuilding when the value changes.
    void SetScaleX(float scale);
    void SetScaleY(float scale);
    void SetScaleRaster(int scaleRaster);
    void SetIntervalX(int interval);
    void SetIntervalY(int interval);
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    int GetScaleRaster() const { return m_ScaleRaster; }
    int GetIntervalX() const { return m_IntervalX; }
    int GetIntervalY() const { return m_IntervalY; }

    // Render setting IDs of the text, effect and shadow passes (-1: none).
    void SetRenderSetingID(int id) { m_RenderSeting = id; }
    void SetEffectRenderSetingID(int id) { m_EffectRenderSeting = id; }
    void SetShadowRenderSetingID(int id) { m_ShadowRenderSeting = id; }
    int GetRenderSetingID() const { return m_RenderSeting; }
    int GetEffectRenderSetingID() const { return m_EffectRenderSeting; }
    int GetShadowRenderSetingID() const { return m_ShadowRenderSeting; }

    // Marks the layout for rebuilding; 0.
    ZELRESULT ReInit();

    // Without a manager these give 0 (and zero extents).
    int IsChar(unsigned short c);
    ZELRESULT GetCharLength(unsigned short c, float& w, float& h);
    ZELRESULT GetTextLength(const unsigned short* text, float& w, float& h);
    ZELRESULT GetTextLength(const unsigned short* text, int count, float& w, float& h);
    float GetMaxHChar() const;

    // The text with line feeds put in so that each line fits the rectangle's
    // width; a word wider than the line stands alone. The result stays valid
    // until the next call on any font; empty without a manager.
    const unsigned short* InsertPerenos(const unsigned short* text, const zelmath::Rect2<float>& rect);

    // Drops the record's reference (freeing it when release is non-zero and it
    // was the last) and the quad buffer; the handle is new again.
    void Release(int release);

    bool Empty() const { return m_ID == -1; }
    int GetID() const { return m_ID; }
    const zelplat::WString& GetName() const { return m_Name; }
    const zelplat::WString& GetKey() const { return m_Key; }
    unsigned int GetMaxChars() const { return m_MaxChars; }
    unsigned int GetCountChars() const { return m_CountChars; }
    float GetScale() const { return m_Scale; }
    CFontManager* GetManager() const { return m_pManager; }
    const D3DMATERIAL9& GetMaterial() const { return m_Material; }
    const D3DMATERIAL9& GetEffectMaterial() const { return m_EffectMaterial; }
    // The quads in memory, or null when they live in the vertex buffer.
    const STextVertex* GetVertices() const { return m_pVertices; }
    const CVertexBuffer& GetBuffer() const { return m_Buffer; }

    // The word list the last line breaking built; shared by every font.
    static const std::vector<SFontWord>& Words();

  protected:
    // Rebuilds the process-wide word list from text.
    void FindSlova(const unsigned short* text);

  private:
    friend class CFontManager;

    // Every field but the cached text's reserved room back to a new handle's.
    void ResetFields();
    void FreeQuads();

    zelplat::WString m_Name;
    zelplat::WString m_Key;
    int m_ID = -1;
    float m_ScaleX = 1.0f, m_ScaleY = 1.0f;
    float m_Scale = 1.0f;
    int m_IntervalX = 1, m_IntervalY = 1;
    STextVertex* m_pVertices = nullptr;
    CVertexBuffer m_Buffer;
    unsigned int m_MaxChars = 0;
    unsigned int m_CountChars = 0;
    float m_Height = 0;
    CFontManager* m_pManager = nullptr;
    zelmath::Rect2<float> m_CacheRect;
    zelplat::WString m_CacheText;
    DWORD m_CacheColor = 0xFFFFFFFF, m_CacheEffectColor = 0xFFFFFFFF;
    D3DMATERIAL9 m_Material = {}, m_EffectMaterial = {};
    DWORD m_CacheMode = 0, m_CacheFlags = 0;
    int m_RenderSeting = -1, m_EffectRenderSeting = -1, m_ShadowRenderSeting = -1;
    bool m_bChange = true;
    int m_ScaleRaster = 1;
    int m_CacheClip = 0;
};

} // namespace zelcore
