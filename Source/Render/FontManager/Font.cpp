// The font handle: its settings, the forwarding of measuring to the manager,
// and the line breaking of a text for a rectangle's width.
#include "Render/FontManager/Font.h"

#include <vector>

#include "Render/FontManager/FontManager.h"

namespace zelcore {

namespace {

// Room in characters set aside in each font's cached text, so that texts up to this length do not
// make it allocate again.
constexpr std::size_t kCacheTextRoom = 500;

// 0 a word with the separators after it, 1 a line feed, 2 the text's last
// word, which has none.
enum EWordKind { kWord = 0, kLineBreak = 1, kLastWord = 2 };

// Process-wide, as the layout is driven from one thread: rebuilt by every
// FindSlova, and the result InsertPerenos hands out.
std::vector<SFontWord> g_Words;
zelplat::WString g_Perenos;

// A line feed is not among the separators, so FindSlova must look for it on its own.
bool IsSeparator(unsigned short c)
{
    switch (c) {
    case ' ':
    case ',':
    case '.':
    case '!':
    case '?':
    case ':':
    case ';':
    case 0x2014:
    case 0x2013:
    case 0x2026:
    case 0x00AD:
        return true;
    default:
        return false;
    }
}

const unsigned short* FindLineFeed(const unsigned short* text)
{
    for (; *text; ++text)
        if (*text == '\n') return text;
    return nullptr;
}

// Stores a copy of the text, so the word list does not depend on the caller's buffer.
void AddWord(const unsigned short* text, std::size_t length, int kind)
{
    g_Words.push_back({zelplat::WString(text, length), static_cast<int>(length), kind});
}

} // namespace

const std::vector<SFontWord>& CFont::Words()
{
    return g_Words;
}

CFont::CFont()
{
    m_CacheText.reserve(kCacheTextRoom);
}

CFont::CFont(const CFont& source) : CFont()
{
    *this = source;
}

CFont& CFont::operator=(const CFont& source)
{
    // Without this check the DeleteFont below would give up the very font that is about to be
    // cloned.
    if (this == &source) return *this;
    if (m_pManager) m_pManager->DeleteFont(*this, 0);
    if (source.m_pManager) source.m_pManager->CloneFont(source, *this);
    return *this;
}

CFont::~CFont()
{
    Release(0);
}

void CFont::SetScaleX(float scale)
{
    // An unchanged value must not raise m_bChange, so setting the same scale repeatedly does not
    // mark the font as changed. The other setters follow the same rule.
    if (m_ScaleX == scale) return;
    m_ScaleX = scale;
    m_bChange = true;
}

void CFont::SetScaleY(float scale)
{
    if (m_ScaleY == scale) return;
    m_ScaleY = scale;
    m_bChange = true;
}

void CFont::SetScaleRaster(int scaleRaster)
{
    if (m_ScaleRaster == scaleRaster) return;
    m_ScaleRaster = scaleRaster;
    m_bChange = true;
}

void CFont::SetIntervalX(int interval)
{
    if (m_IntervalX == interval) return;
    m_IntervalX = interval;
    m_bChange = true;
}

void CFont::SetIntervalY(int interval)
{
    if (m_IntervalY == interval) return;
    m_IntervalY = interval;
    m_bChange = true;
}

ZELRESULT CFont::ReInit()
{
    // Does no work itself; it only marks the font as changed, even though no setting differs.
    m_bChange = true;
    return ZEL_OK;
}

int CFont::IsChar(unsigned short c)
{
    return m_pManager ? m_pManager->IsCharFont(*this, c) : 0;
}

ZELRESULT CFont::GetCharLength(unsigned short c, float& w, float& h)
{
    // The sizes are cleared first, so a font without a manager reports 0 by 0 together with
    // ZEL_OK.
    w = h = 0;
    return m_pManager ? m_pManager->GetCharLength(*this, c, w, h) : ZEL_OK;
}

ZELRESULT CFont::GetTextLength(const unsigned short* text, float& w, float& h)
{
    w = h = 0;
    return m_pManager ? m_pManager->GetTextLength(*this, text, w, h) : ZEL_OK;
}

ZELRESULT CFont::GetTextLength(const unsigned short* text, int count, float& w, float& h)
{
    w = h = 0;
    return m_pManager ? m_pManager->GetTextLength(*this, text, count, w, h) : ZEL_OK;
}

// m_Height already holds the record's height times m_Scale: scaled once more,
// a resized resource font would report its height times the scale twice.
float CFont::GetMaxHChar() const
{
    float height = m_Height * m_ScaleY;
    if (m_pManager && m_ScaleRaster) height *= m_pManager->GetKoefScaleRaster();
    return height;
}

// Splits the text into g_Words. "Hi, you\nok" gives "Hi, " as a word, "you" as a word, the line
// feed, and "ok" as the last word. Separators stay with the word before them; those at the start
// of a text form a word of their own.
void CFont::FindSlova(const unsigned short* text)
{
    g_Words.clear();
    if (!text || !*text) return;
    const unsigned short* p = text;
    const unsigned short* nl = FindLineFeed(p);
    while (*p) {
        std::size_t n = 0;
        while (p[n] && !IsSeparator(p[n]))
            ++n;
        // The scan above runs straight through a line feed, so in "you\nok" it stops only at the
        // end. The word is cut back to the feed here, and the part after it is scanned anew.
        if (nl && p + n >= nl) {
            if (nl > p) AddWord(p, static_cast<std::size_t>(nl - p), kWord);
            AddWord(nl, 1, kLineBreak);
            p = nl + 1;
            nl = FindLineFeed(p);
            continue;
        }
        // This run cannot pass a line feed, as that is no separator. So nl is never behind p, and
        // each round moves p by at least one character.
        std::size_t m = 0;
        while (p[n + m] && IsSeparator(p[n + m]))
            ++m;
        if (m > 0)
            AddWord(p, n + m, kWord);
        else if (n > 0)
            AddWord(p, n, kLastWord);
        p += n + m;
    }
}

// Fills g_Perenos with the text and its added line breaks. The returned pointer is good until the
// next call on any font, and must not be passed back in as text, because the buffer is cleared
// first.
const unsigned short* CFont::InsertPerenos(const unsigned short* text, const zelmath::Rect2<float>& rect)
{
    g_Perenos.clear();
    if (!m_pManager || !text || !*text) return g_Perenos.c_str();
    FindSlova(text);
    if (g_Words.empty()) return g_Perenos.c_str();

    const float width = rect.width;
    float spaceW = 0, spaceH = 0;
    GetCharLength(' ', spaceW, spaceH);
    const float gap = static_cast<float>(m_IntervalX);
    float lineW = 0;
    for (const SFontWord& word : g_Words) {
        if (word.m_Kind == kLineBreak) {
            g_Perenos.push_back('\n');
            lineW = 0;
            continue;
        }
        float wordW = 0, wordH = 0;
        GetTextLength(word.m_Text.c_str(), wordW, wordH);
        // The first word of a line is taken without comparing it to the width, so a word wider
        // than the rectangle gets a line of its own and is not cut.
        if (lineW == 0) {
            g_Perenos += word.m_Text;
            lineW = wordW;
            continue;
        }
        // Each word is measured alone, so the interval between it and the line so far has to be
        // added by hand.
        const float joined = gap + wordW + lineW;
        if (joined <= width) {
            g_Perenos += word.m_Text;
            lineW = joined;
        } else if (word.m_Text.back() == ' ' && wordW + lineW - spaceW + gap <= width) {
            g_Perenos.append(word.m_Text, 0, word.m_Text.size() - 1);
            g_Perenos.push_back('\n');
            lineW = 0;
        } else {
            // The space that ended the previous word becomes the line feed, so the line does not
            // end in a blank. After another separator the feed is added instead.
            if (!g_Perenos.empty() && g_Perenos.back() == ' ')
                g_Perenos.back() = '\n';
            else
                g_Perenos.push_back('\n');
            g_Perenos += word.m_Text;
            lineW = wordW;
        }
    }
    return g_Perenos.c_str();
}

// Drops only the vertices and the buffer; the settings and the tie to the manager stay.
void CFont::FreeQuads()
{
    delete[] m_pVertices;
    m_pVertices = nullptr;
    m_Buffer.Release(0);
}

void CFont::Release(int release)
{
    // The manager must be told first, while the font still has its name, key and id; ResetFields
    // wipes them and the manager pointer. A second Release then finds no manager and null
    // vertices.
    if (m_pManager) m_pManager->DeleteFont(*this, release);
    delete[] m_pVertices;
    m_pVertices = nullptr;
    m_Buffer.Release(release);
    ResetFields();
}

// Frees nothing and does not tell the manager, so it may run only after Release has given the
// resources back.
void CFont::ResetFields()
{
    m_Name.clear();
    m_Key.clear();
    m_ID = -1;
    m_ScaleX = m_ScaleY = m_Scale = 1.0f;
    m_IntervalX = m_IntervalY = 1;
    m_MaxChars = 0;
    m_CountChars = 0;
    m_Height = 0;
    m_pManager = nullptr;
    m_CacheRect = {};
    m_CacheText.clear();
    m_CacheColor = m_CacheEffectColor = 0xFFFFFFFF;
    m_Material = {};
    m_EffectMaterial = {};
    m_CacheMode = m_CacheFlags = 0;
    m_RenderSeting = m_EffectRenderSeting = m_ShadowRenderSeting = -1;
    m_bChange = true;
    m_ScaleRaster = 1;
    m_CacheClip = 0;
}

} // namespace zelcore
