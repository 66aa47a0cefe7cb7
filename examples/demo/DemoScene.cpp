// Builds the demo scene once and draws it every frame through the managers:
// materials bind their render setting, declaration and textures, the vertex
// buffer manager sets the stream, the light manager owns the sun.
#include "DemoScene.h"

#include <cmath>
#include <cstring>

#include "Core/Report.h"
#include "Platform/Text/WideString.h"

namespace zeldemo {

namespace {

constexpr unsigned int kTextureSize = 64;
constexpr D3DCOLOR kBackground = D3DCOLOR_XRGB(24, 30, 56);

D3DMATERIAL9 WhiteMaterial()
{
    D3DMATERIAL9 material = {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    return material;
}

} // namespace

CDemoScene::CDemoScene(IDirect3DDevice9* device, unsigned int width, unsigned int height)
    : m_Device(device), m_Width(width), m_Height(height), m_Setings(device), m_Textures(device), m_Buffers(device),
      m_Lights(device)
{
}

bool CDemoScene::Init()
{
    if (!LoadSetings() || !CreateTextures() || !CreateBox() || !CreateLight() || !SetupMaterials()) return false;
    BuildOverlay();
    return true;
}

bool CDemoScene::LoadSetings()
{
    // The manager read "RenderConst.xml" when it was made; without its tables
    // no setting of the file can be understood.
    if (m_Setings.RenderStateConst().empty()) {
        ZEL_ERROR("CDemoScene::LoadSetings. No render constants.");
        return false;
    }
    if (FAILED(m_Setings.LoadSetingsFromXml(ZW("RenderSetings.xml"), 1))) {
        ZEL_ERROR("CDemoScene::LoadSetings. Read RenderSetings.xml.");
        return false;
    }
    return true;
}

bool CDemoScene::CreateTextures()
{
    if (FAILED(m_Textures.CreateTexture(m_Checker, kTextureSize, kTextureSize, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                        true)) ||
        FAILED(m_Textures.CreateTexture(m_Glow, kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        true))) {
        ZEL_ERROR("CDemoScene::CreateTextures. Create texture.");
        return false;
    }
    return FillTexture(m_Checker, CheckerTexels(kTextureSize, 8), kTextureSize) &&
           FillTexture(m_Glow, GlowTexels(kTextureSize), kTextureSize);
}

bool CDemoScene::FillTexture(zelcore::CTexture& texture, const std::vector<uint32_t>& texels, unsigned int size)
{
    D3DLOCKED_RECT locked = {};
    if (FAILED(texture.LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
        ZEL_ERROR("CDemoScene::FillTexture. Lock texture.");
        return false;
    }
    // Rows are copied one by one: the pitch may be wider than a row.
    auto* rows = static_cast<unsigned char*>(locked.pBits);
    for (unsigned int y = 0; y < size; ++y)
        std::memcpy(rows + size_t(y) * locked.Pitch, &texels[size_t(y) * size], size * sizeof(uint32_t));
    texture.UnlockRect(0);
    return true;
}

bool CDemoScene::CreateBox()
{
    const std::vector<SBoxVertex> vertices = BuildBoxVertices();
    const auto bytes = static_cast<unsigned int>(vertices.size() * sizeof(SBoxVertex));
    if (FAILED(m_Buffers.CreateVertexBuffer(bytes, sizeof(SBoxVertex), 0, m_Box, 1))) {
        ZEL_ERROR("CDemoScene::CreateBox. Create vertex buffer.");
        return false;
    }
    void* data = nullptr;
    if (FAILED(m_Box.Lock(&data)) || !data) {
        ZEL_ERROR("CDemoScene::CreateBox. Lock vertex buffer.");
        return false;
    }
    std::memcpy(data, vertices.data(), bytes);
    m_Box.Unlock();
    return true;
}

bool CDemoScene::CreateLight()
{
    m_Sun = m_Lights.CreateLight();
    const bool made = m_Lights.SetType(m_Sun, D3DLIGHT_DIRECTIONAL) &&
                      m_Lights.SetDiffuse(m_Sun, {1.0f, 0.95f, 0.85f, 1.0f}) &&
                      m_Lights.SetDirection(m_Sun, zelmath::Vec3f{0.5f, -0.6f, 0.65f}.Normalized()) &&
                      m_Lights.EnableLight(m_Sun, true);
    if (!made) ZEL_ERROR("CDemoScene::CreateLight. Set up the sun.");
    return made;
}

bool CDemoScene::SetupMaterials()
{
    return SetupMaterial(m_BoxMaterial, ZW("MT_TEXTURE_SOLID"), ZW("XYZNormalTex1"), m_Checker) &&
           SetupMaterial(m_GlowMaterial, ZW("MT_TEXTURE_ALPHA_2D"), nullptr, m_Glow) &&
           SetupMaterial(m_PanelMaterial, ZW("MT_TEXTURE_ALPHA_2D"), nullptr, m_Checker);
}

// A null declaration leaves the material to screen vertices, bound by FVF.
bool CDemoScene::SetupMaterial(zelcore::CMaterial& material, const unsigned short* seting,
                               const unsigned short* declaration, const zelcore::CTexture& texture)
{
    material.m_D3DMaterial = WhiteMaterial();
    material.m_RenderSeting = m_Setings.GetRenderSetingID(seting);
    material.m_Declaration = declaration ? m_Setings.GetDeclarationID(declaration) : -1;
    material.PushTexture(texture);
    if (material.m_RenderSeting < 0 || (declaration && material.m_Declaration < 0)) {
        ZEL_ERROR("CDemoScene::SetupMaterial. Unknown setting %s or declaration.", seting);
        return false;
    }
    return true;
}

void CDemoScene::BuildOverlay()
{
    const auto w = static_cast<float>(m_Width), h = static_cast<float>(m_Height);
    const float glow = 0.42f * h;
    AppendScreenQuad(m_Glows, 0.5f * w - 0.80f * glow, 0.5f * h - 0.75f * glow, glow, glow,
                     D3DCOLOR_ARGB(200, 255, 80, 80));
    AppendScreenQuad(m_Glows, 0.5f * w - 0.20f * glow, 0.5f * h - 0.75f * glow, glow, glow,
                     D3DCOLOR_ARGB(200, 80, 255, 120));
    AppendScreenQuad(m_Glows, 0.5f * w - 0.50f * glow, 0.5f * h - 0.25f * glow, glow, glow,
                     D3DCOLOR_ARGB(200, 90, 140, 255));
    AppendScreenQuad(m_Panel, 0.04f * w, 0.72f * h, 0.30f * w, 0.22f * h, D3DCOLOR_ARGB(128, 255, 255, 255));
}

void CDemoScene::OnDeviceReset()
{
    m_Setings.Reset();
    m_Textures.Reset();
    m_Buffers.Reset();
    m_Lights.Reset();
}

void CDemoScene::Draw(float seconds)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    if (FAILED(m_Device->BeginScene())) return;
    DrawBox(seconds);
    DrawOverlay(seconds);
    m_Device->EndScene();
}

void CDemoScene::BindMaterial(zelcore::CMaterial& material)
{
    m_Device->SetMaterial(&material.m_D3DMaterial);
    m_Setings.BindRenderSeting(material.m_RenderSeting, material.GetSmooth());
    if (material.m_Declaration >= 0) m_Setings.BindDeclaration(material.m_Declaration);
    for (int stage = 0; stage < material.GetCountTextures(); ++stage)
        m_Textures.BindTexture(static_cast<DWORD>(stage), material.m_Textures[static_cast<size_t>(stage)]);
}

// The device forgets its transforms on a reset, so the camera is set each frame.
void CDemoScene::SetCamera()
{
    const float aspect = static_cast<float>(m_Width) / static_cast<float>(m_Height);
    const D3DMATRIX view = ToD3DMatrix(zelmath::Mat4f::Translation(0.0f, 0.0f, 2.6f));
    const D3DMATRIX projection = ToD3DMatrix(PerspectiveLH(0.9f, aspect, 0.1f, 100.0f));
    m_Device->SetTransform(D3DTS_VIEW, &view);
    m_Device->SetTransform(D3DTS_PROJECTION, &projection);
}

void CDemoScene::DrawBox(float seconds)
{
    SetCamera();
    const zelmath::Mat4f spin =
        zelmath::Mat4f::RotationY(0.9f * seconds + 0.6f) * zelmath::Mat4f::RotationX(0.5f * seconds + 0.5f);
    const D3DMATRIX world = ToD3DMatrix(spin);
    m_Device->SetTransform(D3DTS_WORLD, &world);
    BindMaterial(m_BoxMaterial);
    m_Buffers.SetVertexBuffer(0, m_Box, 0);
    m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, m_Box.GetLength() / m_Box.GetSizeElement() / 3);
}

void CDemoScene::DrawOverlay(float seconds)
{
    // The glows drift a little so that what they blend over changes.
    std::vector<SScreenVertex> glows = m_Glows;
    const float drift = 12.0f * std::sin(seconds * 1.7f);
    for (SScreenVertex& v : glows)
        v.x += drift;
    BindMaterial(m_GlowMaterial);
    m_Setings.BindFVF(kScreenVertexFVF);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(glows.size() / 3), glows.data(),
                              sizeof(SScreenVertex));
    BindMaterial(m_PanelMaterial);
    m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(m_Panel.size() / 3), m_Panel.data(),
                              sizeof(SScreenVertex));
    // A draw from memory leaves the device's stream 0 unbound, which the
    // buffer manager cannot see: without this it would skip binding the box
    // next frame, believing stream 0 still holds it.
    m_Buffers.Clear();
}

} // namespace zeldemo
