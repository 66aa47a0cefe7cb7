// How the default render settings look on screen. Each setting the model
// readers and the text passes ask for draws what they would draw with it, and
// the pixels are checked against the colour the Direct3D 9 pipeline gives for
// the look the setting stands for: lit or flat, blended over the background or
// not, nearly transparent texels dropped, depth written or not, and filtered.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Render/LightManager/LightManager.h"
#include "Render/Material/Material.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"
#include "Render/TextureManager/TextureManager.h"
#include "Support/DeviceFixture.h"

using namespace zelcore;
using namespace zeltest;

namespace {

struct Rgba {
    float r, g, b, a;
};

enum class Space { Lit3D, Flat2D };
// Picture: a colour texture tinted by the lit colour. Glyph: a font's alpha
// coverage, the colour coming from the material alone.
enum class Art { None, Picture, Glyph };
enum class Filter { Linear, Point };

struct Look {
    const char* name;
    int smooth;  // the bind's second argument, as a material's flag passes it
    Space space;
    Art art;
    D3DFORMAT format;  // of the texture, when there is one
    bool blended;
    bool alphaFromTexture;  // the texture's alpha multiplies the material's
    bool cutOut;            // texels that cannot be seen are dropped
    bool writesDepth;
    Filter filter;
    float worldScale;  // a scaled world must light a model the same
};

void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name << " bound with " << look.smooth;
}

constexpr Space k3D = Space::Lit3D;
constexpr Space k2D = Space::Flat2D;
constexpr Filter kLinear = Filter::Linear;
constexpr Filter kPoint = Filter::Point;
constexpr D3DFORMAT kArgb = D3DFMT_A8R8G8B8;

// Smooth settings keep magnified art crisp on screens up to 1024 x 768 (this
// one is 64 x 64) when the material asks for it, and filter it otherwise.
const Look kLooks[] = {
    {"MT_DIFFUSE_SOLID", 1, k3D, Art::None, kArgb, false, false, false, true, kLinear, 1.0f},
    {"MT_DIFFUSE_SOLID", 1, k3D, Art::None, kArgb, false, false, false, true, kLinear, 2.0f},
    {"MT_DIFFUSE_ALPHA", 1, k3D, Art::None, kArgb, true, false, false, false, kLinear, 1.0f},
    {"MT_TEXTURE_SOLID", 1, k3D, Art::Picture, kArgb, false, false, false, true, kLinear, 1.0f},
    {"MT_TEXTURE_ALPHA", 1, k3D, Art::Picture, kArgb, true, true, true, true, kLinear, 1.0f},
    {"MT_TEXTURE_ALPHA", 1, k3D, Art::Picture, kArgb, true, true, true, true, kLinear, 0.5f},
    {"MT_DIFFUSE_ALPHA_TEXTURE", 1, k3D, Art::Picture, kArgb, true, false, false, false, kLinear, 1.0f},
    {"MT_DIFFUSE_SOLID_SMOOTH", 1, k3D, Art::None, kArgb, false, false, false, true, kPoint, 1.0f},
    {"MT_DIFFUSE_ALPHA_SMOOTH", 1, k3D, Art::None, kArgb, true, false, false, false, kPoint, 1.0f},
    {"MT_TEXTURE_SOLID_SMOOTH", 1, k3D, Art::Picture, kArgb, false, false, false, true, kPoint, 1.0f},
    {"MT_TEXTURE_SOLID_SMOOTH", 0, k3D, Art::Picture, kArgb, false, false, false, true, kLinear, 1.0f},
    {"MT_TEXTURE_ALPHA_SMOOTH", 1, k3D, Art::Picture, kArgb, true, true, true, true, kPoint, 1.0f},
    {"MT_DIFFUSE_ALPHA_TEXTURE_SMOOTH", 1, k3D, Art::Picture, kArgb, true, false, false, false, kPoint, 1.0f},
    {"MT_DIFFUSE_SOLID_2D", 1, k2D, Art::None, kArgb, false, false, false, false, kLinear, 1.0f},
    {"MT_DIFFUSE_ALPHA_2D", 1, k2D, Art::None, kArgb, true, false, false, false, kLinear, 1.0f},
    {"MT_TEXTURE_SOLID_2D", 1, k2D, Art::Picture, kArgb, false, false, false, false, kLinear, 1.0f},
    {"MT_TEXTURE_ALPHA_2D", 1, k2D, Art::Picture, kArgb, true, true, true, false, kLinear, 1.0f},
    {"MT_DIFFUSE_ALPHA_TEXTURE_2D", 1, k2D, Art::Picture, kArgb, true, false, false, false, kLinear, 1.0f},
    {"MT_DIFFUSE_SOLID_2D_SMOOTH", 1, k2D, Art::None, kArgb, false, false, false, false, kPoint, 1.0f},
    {"MT_DIFFUSE_ALPHA_2D_SMOOTH", 1, k2D, Art::None, kArgb, true, false, false, false, kPoint, 1.0f},
    {"MT_TEXTURE_SOLID_2D_SMOOTH", 1, k2D, Art::Picture, kArgb, false, false, false, false, kPoint, 1.0f},
    {"MT_TEXTURE_SOLID_2D_SMOOTH", 0, k2D, Art::Picture, kArgb, false, false, false, false, kLinear, 1.0f},
    {"MT_TEXTURE_ALPHA_2D_SMOOTH", 1, k2D, Art::Picture, kArgb, true, true, true, false, kPoint, 1.0f},
    {"MT_DIFFUSE_ALPHA_TEXTURE_2D_SMOOTH", 1, k2D, Art::Picture, kArgb, true, false, false, false, kPoint, 1.0f},
    // Rasterised fonts get 8-bit alpha glyphs, or 4-bit alpha on white where
    // the device refuses that format; resource fonts bring their own art.
    {"MT_FONT_TEXT", 1, k2D, Art::Glyph, D3DFMT_A8, true, true, true, false, kLinear, 1.0f},
    {"MT_FONT_TEXT", 1, k2D, Art::Glyph, D3DFMT_A4R4G4B4, true, true, true, false, kLinear, 1.0f},
    {"MT_FONT_SHADOW", 1, k2D, Art::Glyph, D3DFMT_A8, true, true, true, false, kLinear, 1.0f},
    {"MT_FONT_EFFECT", 1, k2D, Art::Glyph, D3DFMT_A8, true, true, true, false, kLinear, 1.0f},
};

constexpr D3DCOLOR kBackground = 0xFF183050;
constexpr D3DCOLOR kProbe = 0xFF00FF00;
constexpr float kFrontZ = 0.25f, kProbeZ = 0.75f;
// The quad covers pixels 16 to 47; each of the 2 x 2 texels 16 x 16 pixels.
constexpr float kQuadLeft = 16.0f, kQuadSize = 32.0f;
// The light falls on the quad's face at this cosine.
constexpr float kCosine = 0.6f;

// Texels row by row: opaque, opaque, half transparent, all but invisible.
const D3DCOLOR kPicture[4] = {0xFFE04020, 0xFF2060C0, 0x8040C040, 0x04FFFFFF};
const unsigned char kGlyphAlpha[4] = {0xFF, 0x00, 0x80, 0x04};

Rgba FromColor(D3DCOLOR c)
{
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

// What the device returns for a texel of the texture a case uses.
Rgba Texel(const Look& look, int i)
{
    if (look.art == Art::Picture) return FromColor(kPicture[i]);
    if (look.format == D3DFMT_A8) return {0.0f, 0.0f, 0.0f, kGlyphAlpha[i] / 255.0f};
    const int nibble = kGlyphAlpha[i] >> 4;
    return nibble == 0 ? Rgba{0.0f, 0.0f, 0.0f, 0.0f} : Rgba{1.0f, 1.0f, 1.0f, nibble / 15.0f};
}

Rgba Mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Direct3D's filtering of the 2 x 2 texture at (u, v). Models tile their
// textures; 2D art and glyphs must not bleed in from the opposite edge.
Rgba Sample(const Look& look, float u, float v)
{
    const auto address = [&](int i) { return look.space == Space::Lit3D ? i & 1 : std::clamp(i, 0, 1); };
    const auto at = [&](int x, int y) { return Texel(look, address(y) * 2 + address(x)); };
    if (look.filter == Filter::Point) return at(int(std::floor(u * 2.0f)), int(std::floor(v * 2.0f)));
    const float tu = u * 2.0f - 0.5f, tv = v * 2.0f - 0.5f;
    const int x = int(std::floor(tu)), y = int(std::floor(tv));
    const float fu = tu - x, fv = tv - y;
    return Mix(Mix(at(x, y), at(x + 1, y), fu), Mix(at(x, y + 1), at(x + 1, y + 1), fu), fv);
}

struct Expected {
    D3DCOLOR color;
    bool drawn;  // false when the texel was dropped
};

D3DCOLOR ToColor(const Rgba& c)
{
    const auto byte = [](float f) { return D3DCOLOR(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

::testing::AssertionResult Near(D3DCOLOR expected, D3DCOLOR actual)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int e = (expected >> shift) & 0xFF, a = (actual >> shift) & 0xFF;
        if (std::abs(e - a) > 3) {
            char text[64];
            std::snprintf(text, sizeof text, "expected 0x%06X, got 0x%06X", unsigned(expected & 0xFFFFFF),
                          unsigned(actual & 0xFFFFFF));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

D3DMATRIX Identity()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// The left-handed orthographic projection with near plane 0 and far plane 1.
D3DMATRIX Ortho(float w, float h)
{
    D3DMATRIX m = Identity();
    m._11 = 2.0f / w;
    m._22 = 2.0f / h;
    return m;
}

// Back-buffer pixels, origin top left, y down: the render system's 2D view.
D3DMATRIX View2D(float w, float h)
{
    D3DMATRIX m = Identity();
    m._22 = -1.0f;
    m._41 = -w / 2.0f;
    m._42 = h / 2.0f;
    return m;
}

class DefaultSetingsLook : public DeviceFixture, public ::testing::WithParamInterface<Look> {
protected:
    DefaultSetingsLook() { m_WithDepth = true; }

    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_NE(m_Device, nullptr);
        m_Setings = std::make_unique<CRenderSetingsManager>(m_Device);
        ASSERT_EQ(ZEL_OK, m_Setings->LoadSetingsFromXml(ZW("RenderSetings.xml"), 1));
        m_Textures = std::make_unique<CTextureManager>(m_Device);
        m_Lights = std::make_unique<CLightManager>(m_Device);
        const int light = m_Lights->CreateLight();
        m_Lights->SetType(light, D3DLIGHT_DIRECTIONAL);
        m_Lights->SetDiffuse(light, {1.0f, 1.0f, 1.0f, 1.0f});
        m_Lights->SetDirection(light, {0.0f, -0.8f, kCosine});
        ASSERT_EQ(1, m_Lights->EnableLight(light, true));
    }

    void TearDown() override
    {
        for (IDirect3DVertexBuffer9* buffer : m_Buffers) buffer->Release();
        m_Lights.reset();
        m_Textures.reset();
        m_Setings.reset();
        DeviceFixture::TearDown();
    }

    void MakeTexture(const Look& look, CTexture& texture)
    {
        ASSERT_EQ(ZEL_OK, m_Textures->CreateTexture(texture, 2, 2, 1, 0, look.format, D3DPOOL_MANAGED, true));
        D3DLOCKED_RECT rect = {};
        ASSERT_EQ(ZEL_OK, texture.LockRect(0, &rect, nullptr, 0));
        auto* bits = static_cast<unsigned char*>(rect.pBits);
        for (int i = 0; i < 4; ++i) {
            unsigned char* row = bits + (i / 2) * rect.Pitch;
            const int x = i % 2;
            if (look.format == D3DFMT_A8) {
                row[x] = kGlyphAlpha[i];
            } else if (look.format == D3DFMT_A4R4G4B4) {
                const unsigned short nibble = kGlyphAlpha[i] >> 4;
                reinterpret_cast<unsigned short*>(row)[x] = nibble ? (nibble << 12 | 0x0FFF) : 0;
            } else {
                reinterpret_cast<D3DCOLOR*>(row)[x] = kPicture[i];
            }
        }
        ASSERT_EQ(ZEL_OK, texture.UnlockRect(0));
    }

    // Material binding as the render facade does it.
    void Bind(CMaterial& material)
    {
        ASSERT_EQ(ZEL_OK, m_Setings->BindDeclaration(material.m_Declaration));
        ASSERT_EQ(ZEL_OK, m_Setings->BindRenderSeting(material.m_RenderSeting, material.m_Smooth));
        ASSERT_EQ(D3D_OK, m_Device->SetMaterial(&material.m_D3DMaterial));
        for (int i = 0; i < material.GetCountTextures(); ++i)
            ASSERT_EQ(ZEL_OK, m_Textures->BindTexture(i, material.m_Textures[i]));
    }

    IDirect3DVertexBuffer9* Buffer(const std::vector<float>& data)
    {
        const UINT bytes = UINT(data.size() * sizeof(float));
        IDirect3DVertexBuffer9* buffer = nullptr;
        if (FAILED(m_Device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr))) return nullptr;
        m_Buffers.push_back(buffer);
        void* bits = nullptr;
        if (FAILED(buffer->Lock(0, 0, &bits, 0))) return nullptr;
        std::copy(data.begin(), data.end(), static_cast<float*>(bits));
        buffer->Unlock();
        return buffer;
    }

    void Use3DView(float worldScale)
    {
        const D3DMATRIX identity = Identity();
        D3DMATRIX world = Identity();
        world._11 = world._22 = world._33 = worldScale;
        m_Device->SetTransform(D3DTS_VIEW, &identity);
        m_Device->SetTransform(D3DTS_PROJECTION, &m_Ortho);
        m_Device->SetTransform(D3DTS_WORLD, &world);
    }

    void Use2DView()
    {
        const D3DMATRIX identity = Identity(), view = View2D(kWidth, kHeight);
        m_Device->SetTransform(D3DTS_VIEW, &view);
        m_Device->SetTransform(D3DTS_PROJECTION, &m_Ortho);
        m_Device->SetTransform(D3DTS_WORLD, &identity);
    }

    // Two triangles, clockwise on screen, from pixel (left, left) across size
    // pixels; the streams follow the declaration, as the mesh readers and
    // the font fill them.
    void DrawQuad(const std::string& declaration, float left, float size, float z, float worldScale)
    {
        static const float kCorners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        const bool flat = declaration.rfind("XYZ_", 0) == 0 || declaration == "XYZ" || declaration == "XYZTex1";
        std::vector<float> positions, coords, interleaved;
        for (const auto& c : kCorners) {
            const float x = left + c[0] * size, y = left + c[1] * size;
            if (flat) {
                positions.insert(positions.end(), {x, y, z});
            } else {
                const float s = worldScale;
                positions.insert(positions.end(), {(x - kWidth / 2.0f) / s, (kHeight / 2.0f - y) / s, z / s});
                positions.insert(positions.end(), {0.0f, 0.0f, -1.0f});
            }
            coords.insert(coords.end(), {c[0], c[1]});
            interleaved.insert(interleaved.end(), {x, y, z, c[0], c[1]});
        }
        const int id = m_Setings->GetDeclarationID(Wide(declaration).c_str());
        ASSERT_GE(id, 0) << declaration;
        ASSERT_EQ(ZEL_OK, m_Setings->BindDeclaration(id));
        if (declaration == "XYZTex1") {
            ASSERT_EQ(D3D_OK, m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, interleaved.data(), 20));
            return;
        }
        IDirect3DVertexBuffer9* stream0 = Buffer(positions);
        ASSERT_NE(stream0, nullptr);
        m_Device->SetStreamSource(0, stream0, 0, flat ? 12 : 24);
        if (declaration.find("Tex1") != std::string::npos) {
            IDirect3DVertexBuffer9* stream1 = Buffer(coords);
            ASSERT_NE(stream1, nullptr);
            m_Device->SetStreamSource(1, stream1, 0, 8);
        }
        ASSERT_EQ(D3D_OK, m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
    }

    // The global ambient the setting lights with; a lit model's shadowed side
    // needs some, and more would wash its lit side out.
    Rgba SetingAmbient(int id)
    {
        CRenderSeting seting;
        m_Setings->GetRenderSeting(id, seting);
        for (const SParam2& p : seting.m_RenderStates)
            if (p.m_State == D3DRS_AMBIENT) return FromColor(p.m_Value);
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }

    const D3DMATRIX m_Ortho = Ortho(kWidth, kHeight);
    DataDirScope m_InData;
    std::unique_ptr<CRenderSetingsManager> m_Setings;
    std::unique_ptr<CTextureManager> m_Textures;
    std::unique_ptr<CLightManager> m_Lights;
    std::vector<IDirect3DVertexBuffer9*> m_Buffers;
};

D3DCOLORVALUE Value(const Rgba& c)
{
    return {c.r, c.g, c.b, c.a};
}

TEST_P(DefaultSetingsLook, DrawsAsDirect3DWould)
{
    const Look& look = GetParam();
    const int seting = m_Setings->GetRenderSetingID(Wide(look.name).c_str());
    ASSERT_GE(seting, 0) << look.name;

    // Mesh readers give a material different diffuse and ambient colours when
    // they keep the file's; the font copies its colour into both.
    const Rgba diffuse = {0.8f, 0.5f, 0.3f, 0.6f};
    const Rgba ambient = look.space == k3D ? Rgba{0.6f, 0.4f, 1.0f, 0.6f} : diffuse;
    CMaterial material;
    material.m_D3DMaterial.Diffuse = Value(diffuse);
    material.m_D3DMaterial.Ambient = Value(ambient);
    material.m_RenderSeting = seting;
    material.m_Smooth = look.smooth;
    if (look.art != Art::None) {
        CTexture texture;
        MakeTexture(look, texture);
        material.PushTexture(texture);
    }

    Rgba lit = {ambient.r, ambient.g, ambient.b, diffuse.a};
    if (look.space == k3D) {
        const Rgba g = SetingAmbient(seting);
        for (float channel : {g.r, g.g, g.b}) {
            EXPECT_GE(channel, 0.1f) << "a 3D setting lights the unlit side a little";
            EXPECT_LE(channel, 0.5f) << "a 3D setting lights the unlit side a little";
        }
        lit = {ambient.r * g.r + diffuse.r * kCosine, ambient.g * g.g + diffuse.g * kCosine,
               ambient.b * g.b + diffuse.b * kCosine, diffuse.a};
    }

    const float left = look.art == Art::Glyph ? kQuadLeft - 0.5f : kQuadLeft;  // the font's texel centring
    const Rgba background = FromColor(kBackground);
    const auto expect = [&](int x, int y) {
        Rgba c = lit;
        if (look.art != Art::None) {
            const Rgba t = Sample(look, (x - left) / kQuadSize, (y - left) / kQuadSize);
            if (look.art == Art::Picture) c = {t.r * lit.r, t.g * lit.g, t.b * lit.b, lit.a};
            if (look.alphaFromTexture) c.a = t.a * lit.a;
        }
        // The sample points hold alphas of at most 2.4 / 255 or at least
        // 75 / 255: any cut-out reference in between gives the same result.
        if (look.cutOut && c.a < 5.0f / 255.0f) return Expected{kBackground, false};
        if (look.blended) c = Mix(background, c, c.a);
        return Expected{ToColor(c), true};
    };

    struct Point {
        int x, y;
        const char* what;
    };
    std::vector<Point> points = {{24, 24, "opaque texel"}};
    if (look.art != Art::None) {
        points.push_back({24, 40, "half-transparent texel"});
        points.push_back({40, 40, "invisible texel"});
        points.push_back({31, 24, "between two texels"});
        points.push_back({16, 24, "at the left edge"});
    }

    BeginFrame(kBackground);
    if (look.space == k3D) Use3DView(look.worldScale); else Use2DView();
    std::string declaration = look.space == k3D ? "XYZNormal" : "XYZ";
    if (look.art == Art::Glyph) declaration = "XYZTex1";
    else if (look.art == Art::Picture) declaration += "_Tex1";
    material.m_Declaration = m_Setings->GetDeclarationID(Wide(declaration).c_str());
    Bind(material);
    DrawQuad(declaration, left, kQuadSize, kFrontZ, look.worldScale);
    for (const Point& p : points)
        EXPECT_TRUE(Near(expect(p.x, p.y).color, ReadPixel(p.x, p.y))) << look.name << ", " << p.what;

    // An opaque 3D quad drawn behind shows where nothing wrote depth.
    CMaterial probe;
    probe.m_D3DMaterial.Emissive = Value(FromColor(kProbe));
    probe.m_RenderSeting = m_Setings->GetRenderSetingID(ZW("MT_DIFFUSE_SOLID"));
    probe.m_Declaration = m_Setings->GetDeclarationID(ZW("XYZNormal"));
    Use3DView(1.0f);
    Bind(probe);
    DrawQuad("XYZNormal", 0.0f, float(kWidth), kProbeZ, 1.0f);
    for (const Point& p : points) {
        const Expected e = expect(p.x, p.y);
        const D3DCOLOR after = look.writesDepth && e.drawn ? e.color : kProbe;
        EXPECT_TRUE(Near(after, ReadPixel(p.x, p.y))) << look.name << ", " << p.what << " under a later draw behind";
    }
    EndFrame();
}

std::string CaseName(const ::testing::TestParamInfo<Look>& info)
{
    const Look& look = info.param;
    std::string name = look.name;
    if (look.smooth == 0) name += "_bound_unsmoothed";
    if (look.worldScale != 1.0f) name += "_scaled_world";
    if (look.format == D3DFMT_A4R4G4B4) name += "_4bit_glyphs";
    return name;
}

INSTANTIATE_TEST_SUITE_P(Defaults, DefaultSetingsLook, ::testing::ValuesIn(kLooks), CaseName);

class FirstStates : public DeviceFixture {
protected:
    DataDirScope m_InData;
};

// The caches start at 0xFFFFFFFF; a state wanted at that value must still
// reach the device the first time, and only the first time.
TEST_F(FirstStates, AllOnesReachTheDeviceOnce)
{
    CRenderSetingsManager manager(m_Device);
    ASSERT_EQ(ZEL_OK, manager.LoadSetingsFromXml(ZW("RenderSetings.xml"), 1));
    ASSERT_EQ(ZEL_OK, manager.BindRenderSeting(manager.GetRenderSetingID(ZW("MT_FONT_TEXT")), 1));
    DWORD ambient = 0;
    m_Device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(0xFFFFFFFFu, ambient);

    const DWORD before = Statistics().TextureStageStates;
    ASSERT_EQ(ZEL_OK, manager.SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF));
    const DWORD sent = Statistics().TextureStageStates;
    EXPECT_EQ(before + 1, sent);
    ASSERT_EQ(ZEL_OK, manager.SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF));
    EXPECT_EQ(sent, Statistics().TextureStageStates);
}

} // namespace
