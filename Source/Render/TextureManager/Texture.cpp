// Reference counting of texture handles, forwarded to their manager.
#include "Render/TextureManager/Texture.h"

#include "Core/CoreTypes.h"
#include "Render/TextureManager/TextureManager.h"

namespace zelcore {

// The body takes the reference: AddRefTexture fills in the ID, description, names and manager of
// this still empty handle and counts it on the source's entry.
CTexture::CTexture(const CTexture& source)
    : m_XOrientation(source.m_XOrientation), m_CountCadr(source.m_CountCadr), m_Load(source.m_Load)
{
    if (source.m_Manager) source.m_Manager->AddRefTexture(source, *this);
}

CTexture& CTexture::operator=(const CTexture& source)
{
    if (this == &source) return *this;
    // AddRefTexture itself drops the entry this handle held before, so no separate release is
    // needed here.
    if (source.m_Manager)
        source.m_Manager->AddRefTexture(source, *this);
    else if (m_Manager)
        m_Manager->DeleteTexture(*this, 0);
    return *this;
}

CTexture::~CTexture()
{
    Release(0);
}

ZELRESULT CTexture::Clone(const CTexture& src)
{
    // Releasing first would drop the very entry to be copied, so keep holds a second reference to
    // it meanwhile. As keep is another object, the call nests only once.
    if (this == &src) {
        const CTexture keep(src);
        return Clone(keep);
    }
    Release(0);
    if (!src.m_Manager) {
        m_XOrientation = src.m_XOrientation;
        m_CountCadr = src.m_CountCadr;
        m_Load = src.m_Load;
        return ZEL_OK;
    }
    return src.m_Manager->CloneTexture(src, *this);
}

// A bound handle keeps m_XOrientation and m_CountCadr, since DeleteTexture empties it through
// MakeEmpty; an unbound one goes back to 1 and 0.
ZELRESULT CTexture::Release(int freeNow)
{
    if (m_Manager) return m_Manager->DeleteTexture(*this, freeNow);
    MakeEmpty();
    m_Load = 0;
    m_XOrientation = 1;
    m_CountCadr = 0;
    return ZEL_OK;
}

int CTexture::Load()
{
    if (m_Load == 1) return 1;
    // With no entry there is no count to raise, so only the flag changes.
    if (!m_Manager) {
        m_Load = 1;
        return 1;
    }
    return m_Manager->Load(*this);
}

int CTexture::UnLoad()
{
    if (m_Load == 0) return 1;
    if (!m_Manager) {
        m_Load = 0;
        return 1;
    }
    return m_Manager->UnLoad(*this);
}

ZELRESULT CTexture::GetLevelDesc(unsigned int level, D3DSURFACE_DESC* desc)
{
    if (!m_Manager || !desc) return ZEL_FAIL;
    // Answering from the handle loads nothing, so the description can still be all zero before the
    // first load; deeper levels make the manager load the texture.
    if (level == 0) {
        *desc = m_Desc;
        return ZEL_OK;
    }
    return m_Manager->GetLevelDesc(*this, level, desc);
}

ZELRESULT CTexture::LockRect(unsigned int level, D3DLOCKED_RECT* rect, const RECT* area, DWORD flags)
{
    if (!m_Manager) return ZEL_FAIL;
    return m_Manager->LockRect(*this, level, rect, area, flags);
}

ZELRESULT CTexture::UnlockRect(unsigned int level)
{
    if (!m_Manager) return ZEL_FAIL;
    return m_Manager->UnlockRect(*this, level);
}

void CTexture::GetFileName(unsigned short* out) const
{
    zelplat::WideCopyTruncated(out, 260, m_FileName.c_str());
}

void CTexture::GetFullFileName(unsigned short* out) const
{
    zelplat::WideCopyTruncated(out, 260, m_FullFileName.c_str());
}

void CTexture::MakeEmpty()
{
    m_ID = -1;
    m_Desc = {};
    m_FileName.clear();
    m_FullFileName.clear();
    m_Load = 0;
    m_Manager = nullptr;
}

} // namespace zelcore
