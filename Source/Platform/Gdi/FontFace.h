// A font of the text rasteriser: an installed face that fontconfig chooses for
// a Windows face name, weight and slant, at one pixel size, with the glyphs it
// has rendered kept, so that measuring a character and drawing it render once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Gdi/Gdi.h"

namespace zelplat {

// One rendered glyph: its advance in whole pixels and its antialiased
// coverage, left and top being the bitmap's place from the pen on the baseline.
struct SGlyphImage {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;
};

struct SFontFaceState;

class CFontFace {
  public:
    // Null when no installed face can be opened for the request.
    static std::unique_ptr<CFontFace> Open(const LOGFONTW& request);
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    // The glyph of a code point, rendered on first use; a code the face lacks
    // gives its missing-glyph shape, as Windows does.
    const SGlyphImage& Glyph(std::uint32_t code);
    int Ascent() const { return m_Ascent; }
    int Descent() const { return m_Descent; }
    int MaxAdvance() const { return m_MaxAdvance; }
    int EmPixels() const { return m_EmPixels; }
    const LOGFONTW& Request() const { return m_Request; }
    // The installed file chosen, and the face's index in it.
    const char* FilePath() const;
    int FaceIndex() const;

  private:
    CFontFace() = default;
    SGlyphImage Render(std::uint32_t code);

    SFontFaceState* m_State = nullptr;
    LOGFONTW m_Request = {};
    int m_Ascent = 0;
    int m_Descent = 0;
    int m_MaxAdvance = 0;
    int m_EmPixels = 0;
    // Codes 0 to 255 are what atlases ask for; the rest go to the map.
    SGlyphImage m_Low[256];
    bool m_LowReady[256] = {};
    std::unordered_map<std::uint32_t, SGlyphImage> m_High;
};

// The file and face index fontconfig gives for a Windows face name (UTF-16),
// a weight and a slant; false when it finds none. Answers are remembered.
bool MatchFaceFile(const WCHAR* faceName, int weight, bool italic, std::string& file, int& index);

} // namespace zelplat
