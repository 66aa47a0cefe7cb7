// Pixels of the fixed-function pipeline against Direct3D's equations.
#include "DeviceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct SLitVertex {
    float x, y, z;
    float nx, ny, nz;
};

struct SColorVertex {
    float x, y, z;
    D3DCOLOR color;
};

DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

uint32_t ToColor(float r, float g, float b)
{
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

float Channel(uint32_t color, int shift)
{
    return ((color >> shift) & 0xff) / 255.f;
}

// A camera-space square at depth z facing the camera, centred on the z axis,
// so that every vertex sees a light on that axis alike. Identity transforms.
class FixedFunctionTest : public DeviceTest {
protected:
    void DrawLitSquare(float half, float z)
    {
        const SLitVertex v[6] = {{-half, half, z, 0, 0, -1},  {half, half, z, 0, 0, -1}, {-half, -half, z, 0, 0, -1},
                                 {half, half, z, 0, 0, -1},   {half, -half, z, 0, 0, -1}, {-half, -half, z, 0, 0, -1}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SLitVertex)), D3D_OK);
    }

    void DrawColorSquare(float half, float z, D3DCOLOR color)
    {
        const SColorVertex v[6] = {{-half, half, z, color}, {half, half, z, color}, {-half, -half, z, color},
                                   {half, half, z, color},  {half, -half, z, color}, {-half, -half, z, color}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SColorVertex)), D3D_OK);
    }

    void SetUpLighting()
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3DMATERIAL9 material = {};
        material.Diffuse = {0.5f, 0.25f, 1.f, 1.f};
        material.Ambient = {0.2f, 0.4f, 0.6f, 1.f};
        material.Specular = {1.f, 1.f, 1.f, 1.f};
        material.Emissive = {0.1f, 0.f, 0.f, 1.f};
        material.Power = 4.f;
        m_Device->SetMaterial(&material);
        m_Device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(51, 51, 51));
    }
};

}  // namespace

TEST_F(FixedFunctionTest, DirectionalLightGivesEmissivePlusAmbientPlusDiffuse)
{
    SetUpLighting();
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.f, 1.f, 0.5f, 1.f};
    light.Ambient = {0.1f, 0.1f, 0.1f, 1.f};
    light.Direction = {0.f, 0.f, 1.f};
    m_Device->SetLight(3, &light);
    m_Device->LightEnable(3, TRUE);
    DrawLitSquare(0.25f, 0.5f);
    // emissive + ambient * (global + light ambient) + diffuse * light diffuse * N.L
    const float r = 0.1f + 0.2f * (0.2f + 0.1f) + 0.5f * 1.f;
    const float g = 0.f + 0.4f * 0.3f + 0.25f * 1.f;
    const float b = 0.f + 0.6f * 0.3f + 1.f * 0.5f;
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(r, g, b)));
    // Outside the square stays clear.
    EXPECT_TRUE(ColorNear(Pixel(2, 2), 0));
}

TEST_F(FixedFunctionTest, SpotLightAttenuatesFallsOffAndAddsSpecular)
{
    SetUpLighting();
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_SPOT;
    light.Diffuse = {1.f, 1.f, 1.f, 1.f};
    light.Specular = {0.5f, 0.5f, 0.5f, 1.f};
    light.Position = {0.f, 0.f, 0.f};
    light.Direction = {0.f, 0.f, 1.f};
    light.Range = 10.f;
    light.Attenuation0 = 0.5f;
    light.Attenuation1 = 0.5f;
    light.Attenuation2 = 0.f;
    light.Theta = 3.14159265f / 3.f;
    light.Phi = 3.14159265f / 2.f;
    light.Falloff = 2.f;
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    DrawLitSquare(0.25f, 0.5f);

    const float d = std::sqrt(0.25f * 0.25f * 2.f + 0.25f);
    const float cosAngle = 0.5f / d;  // N.L, rho and N.H alike for a light at the eye
    const float atten = 1.f / (0.5f + 0.5f * d);
    const float spot = std::pow((cosAngle - std::cos(3.14159265f / 4.f)) /
                                    (std::cos(3.14159265f / 6.f) - std::cos(3.14159265f / 4.f)),
                                2.f);
    const float diffuse = cosAngle * atten * spot;
    const float specular = 0.5f * std::pow(cosAngle, 4.f) * atten * spot;
    const float r = 0.1f + 0.2f * 0.2f + 0.5f * diffuse + specular;
    const float g = 0.4f * 0.2f + 0.25f * diffuse + specular;
    const float b = 0.6f * 0.2f + 1.f * diffuse + specular;
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(r, g, b)));
}

TEST_F(FixedFunctionTest, PointLightBeyondRangeLightsNothing)
{
    SetUpLighting();
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.f, 1.f, 1.f, 1.f};
    light.Range = 0.5f;
    light.Attenuation0 = 1.f;
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    DrawLitSquare(0.25f, 0.5f);
    EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(0.1f + 0.2f * 0.2f, 0.4f * 0.2f, 0.6f * 0.2f)));
}

TEST_F(FixedFunctionTest, DiffuseMaterialSourceTakesTheVertexColour)
{
    SetUpLighting();
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.f, 1.f, 1.f, 1.f};
    light.Direction = {0.f, 0.f, 1.f};
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    struct SVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR color;
    };
    const D3DCOLOR c = D3DCOLOR_XRGB(0, 128, 255);
    const SVertex v[3] = {{-1, 1, 0.5f, 0, 0, -1, c}, {1, 1, 0.5f, 0, 0, -1, c}, {-1, -1, 0.5f, 0, 0, -1, c}};
    m_Device->SetRenderState(D3DRS_AMBIENT, 0);
    m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(0.1f, 128 / 255.f, 1.f)));
    m_Device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(0.6f, 0.25f, 1.f)));
}

TEST_F(FixedFunctionTest, VertexAndTableFogBlendTowardsTheFogColour)
{
    struct SCase {
        D3DRENDERSTATETYPE modeState;
        DWORD mode;
        float start, end, density;
        float expectedFactor;
    };
    const SCase cases[] = {
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR, 0.f, 2.f, 0.f, 0.75f},
        {D3DRS_FOGVERTEXMODE, D3DFOG_EXP, 0.f, 0.f, 2.f, std::exp(-1.f)},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP2, 0.f, 0.f, 2.f, std::exp(-1.f)},
        {D3DRS_FOGTABLEMODE, D3DFOG_LINEAR, 0.25f, 0.75f, 0.f, 0.5f},
    };
    for (const SCase& c : cases) {
        TearDown();
        SetUp();
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(0, 0, 255));
        m_Device->SetRenderState(c.modeState, c.mode);
        m_Device->SetRenderState(D3DRS_FOGSTART, FloatBits(c.start));
        m_Device->SetRenderState(D3DRS_FOGEND, FloatBits(c.end));
        m_Device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(c.density));
        DrawColorSquare(0.5f, 0.5f, D3DCOLOR_XRGB(255, 0, 0));
        const float f = c.expectedFactor;
        EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(f, 0.f, 1.f - f))) << c.mode << " " << c.modeState;
    }
}

TEST_F(FixedFunctionTest, VertexBlendingMixesTwoWorldMatricesByWeight)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    D3DMATRIX w0 = {}, w1 = {};
    w0._11 = w0._22 = w0._33 = w0._44 = w1._11 = w1._22 = w1._33 = w1._44 = 1.f;
    w0._41 = 0.5f;
    w1._41 = -0.5f;
    m_Device->SetTransform(D3DTS_WORLD, &w0);
    m_Device->SetTransform(D3DTS_WORLD1, &w1);
    m_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS);
    struct SVertex {
        float x, y, z, weight;
        D3DCOLOR color;
    };
    // Weight 0.25 on +0.5 and 0.75 on -0.5: the square moves 0.25 left (8 pixels).
    const D3DCOLOR c = D3DCOLOR_XRGB(255, 255, 0);
    const SVertex v[6] = {{-0.25f, 0.25f, 0.5f, 0.25f, c}, {0.25f, 0.25f, 0.5f, 0.25f, c},
                          {-0.25f, -0.25f, 0.5f, 0.25f, c}, {0.25f, 0.25f, 0.5f, 0.25f, c},
                          {0.25f, -0.25f, 0.5f, 0.25f, c}, {-0.25f, -0.25f, 0.5f, 0.25f, c}};
    m_Device->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(16, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(31, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(33, 32), 0));
    EXPECT_TRUE(ColorNear(Pixel(15, 32), 0));
}

TEST_F(FixedFunctionTest, TextureStageOperationsFollowTheirEquations)
{
    const uint32_t tex = D3DCOLOR_ARGB(0x40, 0x80, 0x20, 0xc0);
    const uint32_t dif = D3DCOLOR_ARGB(0xc0, 0x60, 0xa0, 0x10);
    const uint32_t factor = D3DCOLOR_ARGB(0x80, 0x10, 0x20, 0x30);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = tex;
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    texture->Release();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);

    struct SCase {
        DWORD op, arg0, arg1, arg2;
        float (*expected)(float t, float d, float ta, float da, float f, float fa);
    };
    const SCase cases[] = {
        {D3DTOP_MODULATE, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return t * d; }},
        {D3DTOP_MODULATE2X, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return 2 * t * d; }},
        {D3DTOP_ADD, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return t + d; }},
        {D3DTOP_ADDSIGNED, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return t + d - 0.5f; }},
        {D3DTOP_SUBTRACT, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return t - d; }},
        {D3DTOP_ADDSMOOTH, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return t + d - t * d; }},
        {D3DTOP_BLENDDIFFUSEALPHA, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float da, float, float) { return t * da + d * (1 - da); }},
        {D3DTOP_BLENDTEXTUREALPHA, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return t * ta + d * (1 - ta); }},
        {D3DTOP_BLENDFACTORALPHA, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float fa) { return t * fa + d * (1 - fa); }},
        {D3DTOP_SELECTARG1, 0, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, [](float t, float, float, float, float, float) { return 1 - t; }},
        {D3DTOP_SELECTARG1, 0, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, D3DTA_TEXTURE, [](float, float, float, float da, float, float) { return da; }},
        {D3DTOP_LERP, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float f, float) { return f * t + (1 - f) * d; }},
        {D3DTOP_MULTIPLYADD, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float f, float) { return f + t * d; }},
    };
    for (const SCase& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG0, c.arg0);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        DrawScreen(Quad(0, 0, 16, 16, dif));
        const float ta = Channel(tex, 24), da = Channel(dif, 24), fa = Channel(factor, 24);
        float rgb[3];
        for (int i = 0; i < 3; ++i) {
            const int shift = 16 - 8 * i;
            rgb[i] = c.expected(Channel(tex, shift), Channel(dif, shift), ta, da, Channel(factor, shift), fa);
        }
        EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(rgb[0], rgb[1], rgb[2]))) << "op " << c.op;
    }
    // A second stage works on the first stage's result.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    m_Device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    DrawScreen(Quad(0, 0, 16, 16, dif));
    EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(Channel(tex, 16) * Channel(factor, 16), Channel(tex, 8) * Channel(factor, 8),
                                               Channel(tex, 0) * Channel(factor, 0))));
}

TEST_F(FixedFunctionTest, AlphaTestComparesEightBitAlphaWithTheReference)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    const struct {
        DWORD func;
        bool drawn;
    } cases[] = {{D3DCMP_GREATER, false}, {D3DCMP_GREATEREQUAL, true}, {D3DCMP_EQUAL, true}, {D3DCMP_LESS, false}};
    for (const auto& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        DrawScreen(Quad(0, 0, 8, 8, D3DCOLOR_ARGB(0x80, 255, 255, 255)));
        EXPECT_TRUE(ColorNear(Pixel(4, 4), c.drawn ? 0xffffff : 0)) << c.func;
    }
}

TEST_F(FixedFunctionTest, BlendFactorsAndOperationsCombineSourceAndDestination)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    const D3DCOLOR dst = D3DCOLOR_XRGB(0x40, 0x80, 0xc0);
    const D3DCOLOR src = D3DCOLOR_ARGB(0x40, 0xff, 0x20, 0x80);
    const float sa = 0x40 / 255.f;
    struct SCase {
        DWORD srcBlend, dstBlend, op;
        float (*expected)(float s, float d, float sa);
    };
    const SCase cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, [](float s, float d, float) { return s + d; }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, [](float s, float d, float) { return d - s; }},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](float s, float d, float) { return s * d; }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, [](float s, float d, float) { return std::max(s, d); }},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](float s, float d, float a) { return s * (1 - a) + d * a; }},
    };
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (const SCase& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dst, 1.f, 0);
        m_Device->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
        m_Device->SetRenderState(D3DRS_DESTBLEND, c.dstBlend);
        m_Device->SetRenderState(D3DRS_BLENDOP, c.op);
        DrawScreen(Quad(0, 0, 8, 8, src));
        EXPECT_TRUE(ColorNear(Pixel(4, 4), ToColor(c.expected(Channel(src, 16), Channel(dst, 16), sa),
                                                   c.expected(Channel(src, 8), Channel(dst, 8), sa),
                                                   c.expected(Channel(src, 0), Channel(dst, 0), sa))))
            << c.srcBlend << " " << c.dstBlend << " " << c.op;
    }
}

TEST_F(FixedFunctionTest, StencilMasksTheSecondDrawToTheFirstOnesPixels)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_STENCILREF, 1);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawScreen(Quad(8, 8, 16, 16, 0xffffffff));
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DrawScreen(Quad(0, 0, 32, 32, D3DCOLOR_XRGB(0, 255, 0)));
    EXPECT_TRUE(ColorNear(Pixel(12, 12), 0x00ff00));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0));
    EXPECT_TRUE(ColorNear(Pixel(20, 12), 0));
}

TEST_F(FixedFunctionTest, DepthTestKeepsTheNearerSurface)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(255, 0, 0), 0.3f));
    DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0), 0.6f));
    EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xff0000));
    m_Device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0), 0.6f));
    EXPECT_TRUE(ColorNear(Pixel(8, 8), 0x00ff00));
}

TEST_F(FixedFunctionTest, ClampAddressingRepeatsTheEdgeAndBorderUsesItsColour)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    auto* px = static_cast<uint32_t*>(locked.pBits);
    px[0] = 0xff0000;
    px[1] = 0x00ff00;
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[0] = 0x0000ff;
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[1] = 0xffffff;
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    texture->Release();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // u from 0 to 2 over 16 pixels: the right half lies outside the texture.
    std::vector<SScreenVertex> quad = Quad(0, 0, 16, 8, 0);
    for (SScreenVertex& v : quad)
        v.u *= 2.f, v.v = 0.f;
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0xff0000));  // wrap: u 1.125 reads texel 0
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0x00ff00));
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    m_Device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, D3DCOLOR_XRGB(1, 2, 3));
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0x010203, 1));
}
