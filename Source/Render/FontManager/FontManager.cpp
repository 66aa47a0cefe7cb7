// The font registry: records shared by key, the handles' references on them,
// and the passes that free unused records and everything at shutdown.
#include "Render/FontManager/FontManager.h"

#include <climits>
#include <new>

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelcore {

namespace {

constexpr int kReservedFonts = 30;

// Upper case over the letters a key can hold: ASCII, Latin-1 and Cyrillic.
unsigned short UpperCase(unsigned short c)
{
    // Capitals lie 0x20 lower in these ranges: 0xE9 becomes 0xC9 and 0x430 becomes 0x410. 0xF7 is
    // the division sign, not a letter, and 0xFF has no capital within Latin-1, so both stay.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return static_cast<unsigned short>(c - 0x20);
    // The second Cyrillic block lies 0x50 above its capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return static_cast<unsigned short>(c - 0x50);
    return c;
}

} // namespace

// A null render system is reported but construction goes on; the raster coefficient stays at 1
// until Init succeeds.
CFontManager::CFontManager(CRenderSystem* renderSystem) : m_RenderSystem(renderSystem)
{
    if (!m_RenderSystem) ZEL_ERROR("FontManager. Null memmory render sytem!!!");
    m_Fonts.Reserve(kReservedFonts);
    m_LineOffsets.reserve(kMaxLines);
}

CFontManager::~CFontManager()
{
    Release();
}

ZELRESULT CFontManager::Init()
{
    if (!m_RenderSystem) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // A back buffer of 1920 by 1080 gives 1.875 and 1.40625, and the smaller one, 1.40625, is kept
    // so that scaled text fits both ways.
    const float kx = static_cast<float>(m_RenderSystem->GetWidth()) * (1.0f / 1024.0f);
    const float ky = static_cast<float>(m_RenderSystem->GetHeight()) * (1.0f / 768.0f);
    m_KoefScaleRaster = kx < ky ? kx : ky;
    return ZEL_OK;
}

// Recomputes the coefficient only. Layouts cached in handles are not marked here; CFont::ReInit
// does that for each handle.
ZELRESULT CFontManager::ReInit()
{
    return Init();
}

// Name, a '0', the size and an optional BOLD, all upper-cased: Arial at 12 in bold gives
// ARIAL012BOLD. Names differing only in case therefore share one record.
zelplat::WString CFontManager::SystemFontKey(const unsigned short* name, int size, int bold)
{
    zelplat::WString key = name ? zelplat::WString(name) : zelplat::WString();
    key.push_back('0');
    for (char c : std::to_string(size))
        key.push_back(static_cast<unsigned short>(c));
    if (bold) key += ZW("BOLD");
    for (unsigned short& c : key)
        c = UpperCase(c);
    return key;
}

SFontInfo* CFontManager::GetFontNode(int id)
{
    return m_Fonts.Find(id);
}

// Stores a copy under a fresh ID. No name is entered in m_NameMap here, so a lookup by key does
// not find the record until one is added.
int CFontManager::AddFont(SFontInfo& record)
{
    const int id = m_Fonts.Take();
    m_Fonts[id] = record;
    return id;
}

void CFontManager::DestroyRecord(int id)
{
    // The slot keeps its entry until the ID is reused: empty it now, so the
    // textures go back to the texture manager with the record.
    m_Fonts[id] = SFontInfo();
    m_Fonts.Free(id);
    // Searches by ID because the map is ordered by name. Erase returns the next iterator, which
    // keeps the loop valid; a name left behind would lead to a freed or reused slot.
    for (auto it = m_NameMap.begin(); it != m_NameMap.end();)
        it = it->second == id ? m_NameMap.erase(it) : std::next(it);
}

ZELRESULT CFontManager::CreateFontW(CFont& font, const unsigned short* name, int size, int bold, int inMemory,
                                    int resource, unsigned long maxChars)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("CreateFont. Null memory render system!!!");
        return ZEL_FAIL;
    }
    // The handle lets go of what it held, through the manager it belongs to.
    if (font.m_pManager) font.m_pManager->DeleteFont(font, 0);
    const unsigned short* given = name ? name : ZW("");
    // A resource font is looked up by its name exactly as given, case included; a system font goes
    // through the normalised key.
    const zelplat::WString key = resource ? zelplat::WString(given) : SystemFontKey(given, size, bold);
    const auto found = m_NameMap.find(key);
    if (found != m_NameMap.end()) {
        if (ShareRecord(font, found->second, given, key, size, resource) < 0) return ZEL_FAIL;
    } else if (resource) {
        // Resource fonts are not loaded on demand: they must have been added before a handle asks
        // for them.
        ZEL_ERROR("No find font %s in resources.", given);
        return ZEL_FAIL;
    } else if (RasteriseSystemFont(font, given, key, size, bold) < 0) {
        return ZEL_FAIL;
    }
    if (CreateQuadBuffer(font, inMemory, maxChars) < 0) {
        // The reference taken above goes with the buffer that failed, so the
        // handle is empty as after any failed creation.
        DeleteFont(font, 0);
        return ZEL_FAIL;
    }
    return ZEL_OK;
}

ZELRESULT CFontManager::ShareRecord(CFont& font, int id, const unsigned short* name, const zelplat::WString& key,
                                    int size, int resource)
{
    SFontInfo* record = GetFontNode(id);
    if (!record) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    font.m_Name = name;
    font.m_ID = id;
    font.m_IntervalX = font.m_IntervalY = 1;
    font.m_bChange = true;
    // A resource atlas has one fixed height, so the requested size becomes a scale: size 16 on a
    // height of 32 gives 0.5. A system font's key already includes its size, so it stays at 1. A
    // zero size or height also gives 1, which avoids a division by zero.
    font.m_Scale = resource && size != 0 && record->m_Height != 0
                       ? static_cast<float>(size) / static_cast<float>(record->m_Height)
                       : 1.0f;
    font.m_ScaleX = font.m_ScaleY = 1.0f;
    font.m_Key = key;
    font.m_pManager = this;
    font.m_Height = static_cast<float>(record->m_Height) * font.m_Scale;
    // Counted only after the record was found, and matched by one decrement in DeleteFont.
    ++record->m_RefCount;
    return ZEL_OK;
}

ZELRESULT CFontManager::CreateQuadBuffer(CFont& font, int inMemory, unsigned long maxChars)
{
    // A handle filled before keeps no buffer of its old size.
    font.FreeQuads();
    // Keeps the byte size, maxChars * 120, within an unsigned int; the largest count accepted is
    // 35791394.
    if (maxChars > UINT_MAX / (6 * sizeof(STextVertex))) {
        ReportError(inMemory ? ZW("CreateFont. Null memory!!!") : ZW("CreateFont. Create font buffer."));
        return ZEL_FAIL;
    }
    if (inMemory) {
        // The nothrow form turns a failed allocation into a null pointer, so it comes back as an
        // error code and not as an exception.
        font.m_pVertices = new (std::nothrow) STextVertex[static_cast<std::size_t>(maxChars) * 6];
        if (!font.m_pVertices) {
            ZEL_ERROR("CreateFont. Null memory!!!");
            return ZEL_FAIL;
        }
    } else if (m_RenderSystem->CreateVertexBuffer(static_cast<UINT>(maxChars * 6 * sizeof(STextVertex)),
                                                  sizeof(STextVertex), 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED,
                                                  font.m_Buffer) < 0) {
        ZEL_ERROR("CreateFont. Create font buffer.");
        return ZEL_FAIL;
    }
    // Set last, once the buffer exists, because WriteQuads takes it as the limit on what it may
    // write.
    font.m_MaxChars = static_cast<unsigned int>(maxChars);
    return ZEL_OK;
}

ZELRESULT CFontManager::DeleteFont(CFont& font, int release)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // An empty handle holds no reference, so releasing it again is harmless and succeeds.
    if (font.m_ID == -1) return ZEL_OK;
    // The record is reached through the handle's key, not its ID, so the key must stay unchanged
    // while the handle holds a reference.
    const auto found = m_NameMap.find(font.m_Key);
    font.m_pManager = nullptr;
    if (found == m_NameMap.end()) {
        ZEL_ERROR("DeleteFont. Invalid font.");
        return ZEL_FAIL;
    }
    const int id = found->second;
    SFontInfo* record = GetFontNode(id);
    if (!record || record->m_RefCount < 1) {
        ZEL_ERROR("DeleteFont. Invalid ID font.");
        return ZEL_FAIL;
    }
    // With release at 0 a record whose count falls to 0 stays registered, and a later CreateFontW
    // with the same key reuses it without rasterising again.
    if (--record->m_RefCount == 0 && release) {
        if (record->m_Texture.Release(1) < 0) ZEL_ERROR("DeleteFont. Delete font texture.");
        DestroyRecord(id);
    }
    font.m_Key.clear();
    font.m_Name.clear();
    font.m_ID = -1;
    font.m_MaxChars = 0;
    font.m_CacheColor = font.m_CacheEffectColor = 0xFFFFFFFF;
    font.m_Material = {};
    font.m_EffectMaterial = {};
    return ZEL_OK;
}

ZELRESULT CFontManager::DeleteResourceFont(const unsigned short* name)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    const auto found = m_NameMap.find(zelplat::WString(name ? name : ZW("")));
    SFontInfo* record = found == m_NameMap.end() ? nullptr : GetFontNode(found->second);
    // The m_Resource test keeps a system font from being freed through this call, even if the name
    // matches its key.
    if (!record || !record->m_Resource || record->m_RefCount < 0) {
        ZEL_ERROR("DeleteResourceFont. Invalid font.");
        return ZEL_FAIL;
    }
    if (record->m_RefCount > 0) return ZEL_OK;
    if (record->m_Texture.Release(1) < 0) ZEL_ERROR("DeleteResourceFont. Delete font texture.");
    // The ID is passed by value, so it survives the erasing of the map entry it was read from.
    DestroyRecord(found->second);
    return ZEL_OK;
}

ZELRESULT CFontManager::CloneFont(const CFont& src, CFont& dst)
{
    // Must come first: otherwise DeleteFont would clear the very handle that is about to be
    // copied.
    if (&src == &dst) return ZEL_OK;
    if (DeleteFont(dst, 0) < 0) {
        ZEL_ERROR("CloneFont. Delete clone font.");
        return ZEL_FAIL;
    }
    // Checks the range before the ID is used for a lookup; an empty source, with ID -1, ends here.
    if (src.m_ID < 0 || static_cast<std::size_t>(src.m_ID) >= m_Fonts.Capacity()) {
        ZEL_ERROR("CloneFont. Invalid ID font. ID = %i", src.m_ID);
        return ZEL_FAIL;
    }
    SFontInfo* record = GetFontNode(src.m_ID);
    if (!record || record->m_RefCount <= 0) {
        ZEL_ERROR("CloneFont. Invalid font. ID = %i ", src.m_ID);
        return ZEL_FAIL;
    }
    // The clone takes its own reference, so source and clone can be deleted in either order.
    ++record->m_RefCount;
    dst.m_ID = src.m_ID;
    dst.m_Name = src.m_Name;
    dst.m_Key = src.m_Key;
    dst.m_RenderSeting = src.m_RenderSeting;
    dst.m_IntervalX = src.m_IntervalX;
    dst.m_IntervalY = src.m_IntervalY;
    dst.m_ScaleX = src.m_ScaleX;
    dst.m_ScaleY = src.m_ScaleY;
    dst.m_Scale = src.m_Scale;
    dst.m_Height = src.m_Height;
    dst.m_ScaleRaster = src.m_ScaleRaster;
    dst.m_pManager = this;
    dst.m_CacheText.clear();
    // The quads are not copied, so the clone has to lay its text out again.
    dst.m_bChange = true;
    return ZEL_OK;
}

ZELRESULT CFontManager::DeleteFreePointer()
{
    if (!m_RenderSystem) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    // The first function tells whether a record is still in use, the second clears one that is
    // not. A negative count is reported and the record kept.
    m_Fonts.FreeUnused(
        [](const SFontInfo& record) {
            // The key is data, never a format.
            if (record.m_RefCount < 0) ZEL_ERROR("%s", record.m_Key.c_str());
            return record.m_RefCount != 0;
        },
        [this](int id, SFontInfo& record) {
            record = SFontInfo();
            for (auto it = m_NameMap.begin(); it != m_NameMap.end();)
                it = it->second == id ? m_NameMap.erase(it) : std::next(it);
        });
    return ZEL_OK;
}

// Frees records whatever their count. A handle deleted afterwards no longer finds its key and
// DeleteFont fails, so handles should be released before this runs.
ZELRESULT CFontManager::Release()
{
    if (!m_RenderSystem) {
        ZEL_ERROR("Null memory\n");
        return ZEL_FAIL;
    }
    m_Fonts.ForEachLive([](int, SFontInfo& record) {
        if (record.m_RefCount > 0) ZEL_ERROR("No release font. Name %s.", record.m_Key.c_str());
        record.m_Texture.Release(0);
        if (record.m_RefCount < 0) ZEL_ERROR("Invalid font. Name %s.", record.m_Key.c_str());
        // Emptied after the messages, which still need the key.
        record = SFontInfo();
    });
    m_Fonts.Clear();
    m_NameMap.clear();
    return ZEL_OK;
}

} // namespace zelcore
