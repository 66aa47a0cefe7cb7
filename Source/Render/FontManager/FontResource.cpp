// Resource fonts: a ready glyph texture (and an optional effect texture) with
// the metrics file that names the font and places its glyphs. The file is
// read and checked whole before any texture is loaded.
#include "Core/Report.h"
#include "Core/Xml/TiXmlDocument.h"
#include "Render/FontManager/FontManager.h"
#include "Render/FontManager/FontMetricsReader.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelcore {

ZELRESULT CFontManager::AddResourceFont(const unsigned short* texture, const unsigned short* metrics)
{
    return AddResourceFontProt(texture, ZW(""), metrics);
}

ZELRESULT CFontManager::AddResourceFontEffect(const unsigned short* texture, const unsigned short* effectTexture,
                                              const unsigned short* metrics)
{
    return AddResourceFontProt(texture, effectTexture, metrics);
}

// Works on local objects until AddFont, so a failure before that leaves the font table and the
// name map as they were.
ZELRESULT CFontManager::AddResourceFontProt(const unsigned short* texture, const unsigned short* effectTexture,
                                            const unsigned short* metrics)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("AddResourceFont. Null memory render system!!!");
        return ZEL_FAIL;
    }
    if (!texture || !*texture) {
        ZEL_ERROR("Invalid parametr FileName.");
        return ZEL_FAIL;
    }
    if (!metrics || !*metrics) {
        ZEL_ERROR("Invalid parametr MetrikFileName.");
        return ZEL_FAIL;
    }
    TiXmlDocument document;
    if (!document.LoadFile(metrics)) {
        ZEL_ERROR("Load file info for font.");
        return ZEL_FAIL;
    }
    SFontMetrics read;
    // ReadFontMetrics has already reported the reason, so nothing is added here.
    if (ReadFontMetrics(document, read) < 0) return ZEL_FAIL;
    // System fonts enter their keys in the same map, so a name equal to one of those is refused
    // too. Testing before the textures load spares that work for a duplicate.
    if (m_NameMap.count(read.m_Name)) {
        ZEL_ERROR("Font %s find.", read.m_Name.c_str());
        return ZEL_FAIL;
    }

    SFontInfo record;
    if (m_RenderSystem->LoadTexture(texture, record.m_Texture, true, false) < 0) {
        ZEL_ERROR("Load texture for font.");
        return ZEL_FAIL;
    }
    // A null or empty effect name is no error: the load is skipped.
    if (effectTexture && *effectTexture &&
        m_RenderSystem->LoadTexture(effectTexture, record.m_EffectTexture, true, false) < 0) {
        ZEL_ERROR("Load texture effect for font.");
        return ZEL_FAIL;
    }
    record.m_Key = read.m_Name;
    record.m_Glyphs = std::move(read.m_Glyphs);
    record.m_EffectGlyphs = std::move(read.m_EffectGlyphs);
    // Counted from the record, because the vector in read has just been moved from. Codes index
    // the table directly, so a highest code of 122 gives 123 entries, gaps included.
    record.m_CountGlyphs = static_cast<int>(record.m_Glyphs.size());
    // ReadFontMetrics refuses a MaxH of 0 or less, so the line height used in measuring is
    // positive.
    record.m_Height = read.m_MaxH;
    record.m_DTop = static_cast<float>(read.m_DTop);
    record.m_DBottom = static_cast<float>(read.m_DBottom);
    record.m_IntervalX = static_cast<float>(read.m_IntervalX);
    record.m_IntervalY = static_cast<float>(read.m_IntervalY);
    // No CFont handle is filled here, so the count starts at 0; a rasterised system font starts at
    // 1 for the handle it fills.
    record.m_RefCount = 0;
    record.m_Resource = 1;
    const int id = AddFont(record);
    if (id == -1) {
        ZEL_ERROR("CreateFont. No add font.");
        return ZEL_FAIL;
    }
    // Entered only after AddFont gave an ID, so that the name never leads to a record that was not
    // added.
    m_NameMap[record.m_Key] = id;
    return ZEL_OK;
}

} // namespace zelcore
