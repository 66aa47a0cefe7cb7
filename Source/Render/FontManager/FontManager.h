// The registry of the render system's fonts. Records are shared by key: a
// system font (a face rasterised on the spot into an atlas of the codes 0 to
// 255) by its upper-cased name, size and weight, a resource font (a ready
// glyph texture with an XML file of glyph rectangles) by the name in that file.
// It fills CFont handles, measures text and lays it out into their quads.
#pragma once

#include <map>
#include <vector>

#include "Core/CoreTypes.h"
#include "Core/Math/Rect2.h"
#include "Core/Registry.h"
#include "Platform/Text/WideString.h"
#include "Render/FontManager/Font.h"
#include "Render/FontManager/FontInfo.h"

namespace zelcore {

class CRenderSystem;
struct SFontMetrics;

class CFontManager {
  public:
    static constexpr int kMaxLines = 100;
    static constexpr int kLineRoom = 400;
    static constexpr int kMaxLineChars = 350;

    // The render system is borrowed; a null one is reported and every member
    // then fails.
    explicit CFontManager(CRenderSystem* renderSystem);
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    // The raster coefficient from the back buffer: the smaller of width / 1024
    // and height / 768.
    ZELRESULT Init();
    ZELRESULT ReInit();

    // Fills font with a new reference on the record of name (a resource font
    // added before, or a system font rasterised now at size points, bold when
    // asked) and a buffer of maxChars quads, in memory or on the device. The
    // handle is empty after a failure.
    ZELRESULT CreateFontW(CFont& font, const unsigned short* name, int size, int bold, int inMemory, int resource,
                          unsigned long maxChars);
    // A resource font from a glyph texture and a metrics file; registered
    // unused, under the metrics file's "Name".
    ZELRESULT AddResourceFont(const unsigned short* texture, const unsigned short* metrics);
    ZELRESULT AddResourceFontEffect(const unsigned short* texture, const unsigned short* effectTexture,
                                    const unsigned short* metrics);
    // Drops the handle's reference; with release non-zero a record left unused
    // is freed at once, otherwise at the next DeleteFreePointer.
    ZELRESULT DeleteFont(CFont& font, int release);
    // Frees a resource font nobody uses; 0 and nothing done while one does.
    ZELRESULT DeleteResourceFont(const unsigned short* name);
    ZELRESULT CloneFont(const CFont& src, CFont& dst);
    // Frees every record whose count is 0.
    ZELRESULT DeleteFreePointer();
    // Frees every record, reporting those still in use.
    ZELRESULT Release();

    int IsCharFont(CFont& font, unsigned short c);
    ZELRESULT GetCharLength(CFont& font, unsigned short c, float& w, float& h);
    ZELRESULT GetTextLength(CFont& font, const unsigned short* text, float& w, float& h);
    ZELRESULT GetTextLength(CFont& font, const unsigned short* text, int count, float& w, float& h);
    // Lays text out into the handle's quads and sets its materials' colours;
    // the same text, rectangle, flags, mode and clip as last time only refresh
    // the colours. flags: 1 centre, 2 right; 4 middle, 8 bottom.
    ZELRESULT DrawTextW(CFont& font, const zelmath::Rect2<float>& rect, const unsigned short* text, int clip,
                        unsigned long colour, unsigned long mode, unsigned long effectColour, unsigned long flags);
    float GetKoefScaleRaster() const { return m_KoefScaleRaster; }

    // The key a system font of name, size and weight is shared under.
    static zelplat::WString SystemFontKey(const unsigned short* name, int size, int bold);

  protected:
    friend class CRenderSystem;
    // Null for an ID that names no live record.
    SFontInfo* GetFontNode(int id);
    int AddFont(SFontInfo& record);

  private:
    ZELRESULT AddResourceFontProt(const unsigned short* texture, const unsigned short* effectTexture,
                                  const unsigned short* metrics);
    ZELRESULT ShareRecord(CFont& font, int id, const unsigned short* name, const zelplat::WString& key, int size,
                          int resource);
    ZELRESULT RasteriseSystemFont(CFont& font, const unsigned short* name, const zelplat::WString& key, int size,
                                  int bold);
    ZELRESULT CreateQuadBuffer(CFont& font, int inMemory, unsigned long maxChars);
    // The text extent over at most limit characters.
    ZELRESULT MeasureText(CFont& font, const unsigned short* text, std::size_t limit, float& w, float& h);
    // Frees record id's slot and every name naming it.
    void DestroyRecord(int id);
    // k: the raster coefficient when the handle asks for it, else 1.
    float RasterKoef(const CFont& font) const;

    // Layout steps of DrawTextW.
    int SplitLines(CFont& font, const SFontInfo& record, const unsigned short* text, float& maxGlyphH);
    ZELRESULT WriteQuads(CFont& font, const SFontInfo& record, int lineCount, float startY, float maxGlyphH);

    CRenderSystem* m_RenderSystem = nullptr;
    std::map<zelplat::WString, int> m_NameMap;
    CRegistry<SFontInfo> m_Fonts;
    // The start x of each line of the text being drawn.
    std::vector<float> m_LineOffsets;
    // The text being drawn split into lines, each zero-terminated.
    unsigned short m_Lines[kMaxLines][kLineRoom] = {};
    int m_LineLengths[kMaxLines] = {};
    float m_KoefScaleRaster = 1.0f;
};

} // namespace zelcore
