// The material record and its texture stack.
#include "Render/Material/Material.h"

#include "Core/Report.h"

namespace zelcore {

CMaterial::~CMaterial()
{
    m_RenderSeting = -1;
    m_Declaration = -1;
}

void CMaterial::SetAlphaD3DMaterial(float alpha)
{
    m_D3DMaterial.Diffuse.a = alpha;
    m_D3DMaterial.Ambient.a = alpha;
}

int CMaterial::SetTexture(int i, const CTexture& texture)
{
    if (i < 0 || i >= GetCountTextures()) {
        ZEL_ERROR("Invalid number = %i texture.", i);
        return 0;
    }
    m_Textures[i] = texture;
    return 1;
}

int CMaterial::GetTexture(int i, CTexture& texture) const
{
    if (i < 0 || i >= GetCountTextures()) return 0;
    texture = m_Textures[i];
    return 1;
}

void CMaterial::PushTexture(const CTexture& texture) { m_Textures.push_back(texture); }

void CMaterial::PopTexture()
{
    if (!m_Textures.empty()) m_Textures.pop_back();
}

void CMaterial::LoadTextures()
{
    for (CTexture& texture : m_Textures) texture.Load();
}

void CMaterial::UnLoadTextures()
{
    for (CTexture& texture : m_Textures) texture.UnLoad();
}

void CMaterial::Clone(const CMaterial& src, int cloneTextures)
{
    // Cloning a material onto itself has to stop here, because the clear below would empty the
    // very stack that is about to be copied.
    if (&src == this) return;
    m_D3DMaterial = src.m_D3DMaterial;
    m_RenderSeting = src.m_RenderSeting;
    m_Declaration = src.m_Declaration;
    m_Smooth = src.m_Smooth;
    m_Textures.clear();
    // The stack is first filled with default handles, so that each one can then either clone its
    // source texture or be assigned the shared handle. Order is kept, since an element's index is
    // the stage it is bound to.
    m_Textures.resize(src.m_Textures.size());
    for (std::size_t i = 0; i < src.m_Textures.size(); ++i) {
        // With 0 both materials refer to the same textures afterwards; otherwise each element
        // makes its own copy through CTexture::Clone.
        if (cloneTextures != 0)
            m_Textures[i].Clone(src.m_Textures[i]);
        else
            m_Textures[i] = src.m_Textures[i];
    }
}

} // namespace zelcore
