// Pixels of the fixed-function pipeline against Direct3D's equations.
#include "DeviceFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each test sets fixed-function states, draws a few triangles, reads pixels back and compares them
// with the same equation computed on the CPU. The fixture class adds helpers that draw
// camera-space squares, bind a texture whose colours name their texels, and set up a material and
// global ambient. FloatBits, ToColor and Channel translate between floats and the packed values
// that the device takes and returns. States stay set from one draw to the next, so the loops over
// cases set again whatever an earlier case or a read-back pass changed. Most loops also clear
// colour and depth, so that an earlier case's pixels cannot pass for a later one's. The order of
// the members in each vertex struct must match the FVF code set before its draw.
struct SLitVertex {
    float x, y, z;
    float nx, ny, nz;
};

// Laid out as D3DFVF_XYZ | D3DFVF_DIFFUSE demands: position first, then the packed colour. The
// draw uses its size as the stride, so a new member would also need a new FVF code.
struct SColorVertex {
    float x, y, z;
    D3DCOLOR color;
};

// Render and sampler states travel as DWORDs, and those that mean a float expect its bit pattern.
// 2.0f must arrive as 0x40000000; a plain conversion would pass the integer 2, which read as a
// float is almost 0. Copying the bytes avoids reading the float through a pointer of another type.
DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

// Packs three channels as 0xRRGGBB with a top byte of 0. The clamp stands for the saturation at
// the end of the pipeline, so expected values may be given unclamped: a sum of 1.3 becomes 255 and
// a difference of -0.5 becomes 0. Rounding is to the nearest step, so 0.5 gives 128.
uint32_t ToColor(float r, float g, float b)
{
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return (c(r) << 16) | (c(g) << 8) | c(b);
}

// Takes the byte at the given shift as a value from 0 to 1: 16 is red, 8 green, 0 blue and 24
// alpha. The alpha 0x40 of a colour comes out as 64 / 255, about 0.251.
float Channel(uint32_t color, int shift)
{
    return ((color >> shift) & 0xff) / 255.f;
}

// A camera-space square at depth z facing the camera, centred on the z axis,
// so that every vertex sees a light on that axis alike. Identity transforms.
class FixedFunctionTest : public DeviceTest {
protected:
    // Under identity transforms one unit is 32 pixels of the 64-pixel target, so a half of 0.25
    // covers pixels 24 to 39 both ways. The normals point at the camera, along -z. Lighting is
    // computed at the corners and interpolated, so the middle shows the corners' value, not that
    // of a point on the axis. A failed ASSERT leaves only this helper; the test itself goes on.
    void DrawLitSquare(float half, float z)
    {
        const SLitVertex v[6] = {{-half, half, z, 0, 0, -1},  {half, half, z, 0, 0, -1}, {-half, -half, z, 0, 0, -1},
                                 {half, half, z, 0, 0, -1},   {half, -half, z, 0, 0, -1}, {-half, -half, z, 0, 0, -1}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SLitVertex)), D3D_OK);
    }

    // The vertices carry no normal, so this is for draws with lighting off. z is the camera depth
    // and, with an identity projection, also the depth tested and used for table fog.
    void DrawColorSquare(float half, float z, D3DCOLOR color)
    {
        const SColorVertex v[6] = {{-half, half, z, color}, {half, half, z, color}, {-half, -half, z, color},
                                   {half, half, z, color},  {half, -half, z, color}, {-half, -half, z, color}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SColorVertex)), D3D_OK);
    }

    // A square at (cx, cy, z) whose vertices share one normal.
    void DrawNormalSquare(float cx, float cy, float half, float z, const float normal[3])
    {
        // The normal goes into the vertices as given, without being brought to length 1. The
        // camera-space normal test depends on that, as it expects the components 0.6 and -0.3 back
        // as they are.
        const float nx = normal[0], ny = normal[1], nz = normal[2];
        const SLitVertex v[6] = {{cx - half, cy + half, z, nx, ny, nz}, {cx + half, cy + half, z, nx, ny, nz},
                                 {cx - half, cy - half, z, nx, ny, nz}, {cx + half, cy + half, z, nx, ny, nz},
                                 {cx + half, cy - half, z, nx, ny, nz}, {cx - half, cy - half, z, nx, ny, nz}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SLitVertex)), D3D_OK);
    }

    // A point-sampled 16 x 16 texture on stage 0 whose texel (x, y) is
    // (16x + 8, 16y + 8, 0x80), so a pixel tells which texel it sampled.
    void BindCodedTexture()
    {
        IDirect3DTexture9* texture = nullptr;
        // Each texel's red and green are its column and row times 16, plus 8: texel (3, 5) is
        // 0x385880. The 8 puts the value in the middle of its step, so a small colour error cannot
        // be taken for the neighbouring texel.
        ASSERT_EQ(m_Device->CreateTexture(kCoded, kCoded, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < kCoded; ++y)
            for (int x = 0; x < kCoded; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    D3DCOLOR_XRGB(x * 16 + 8, y * 16 + 8, 0x80);
        texture->UnlockRect(0);
        m_Device->SetTexture(0, texture);
        // The stage keeps the texture alive while it is bound, so the helper can drop its own
        // reference here and the tests need no clean-up of their own.
        texture->Release();
        // Point sampling without mip levels makes a pixel show exactly one texel; a linear filter
        // would mix neighbours into a colour that names none of them.
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_Device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    }

    // The coded texel at (u, v), which must lie well inside one texel.
    static uint32_t CodedTexel(float u, float v)
    {
        // Takes u and v within 0 to 1, as no wrapping is done here. u = 0.28 gives x = 4.48, so
        // column 4 and red 4 * 16 + 8 = 0x48. The expectations refuse coordinates within 0.15 of a
        // texel edge, where a tiny rounding difference in the device could pick the neighbour;
        // choose other test values if one of them fails.
        const float x = u * kCoded, y = v * kCoded;
        EXPECT_GT(x - std::floor(x), 0.15f) << u;
        EXPECT_LT(x - std::floor(x), 0.85f) << u;
        EXPECT_GT(y - std::floor(y), 0.15f) << v;
        EXPECT_LT(y - std::floor(y), 0.85f) << v;
        const int tx = static_cast<int>(std::floor(x)), ty = static_cast<int>(std::floor(y));
        return D3DCOLOR_XRGB(tx * 16 + 8, ty * 16 + 8, 0x80) & 0xffffff;
    }

    static constexpr int kCoded = 16;

    // Leaves each light off, so a test must set and enable its own. The global ambient of 51 / 255
    // is exactly 0.2, which keeps the expected sums short. Stage 0 selects its second argument, by
    // default the current colour, which at the first stage is the lit vertex colour. A test that
    // needs other material values calls SetMaterial again afterwards.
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
    // A light's direction points away from the light. Turned round it equals the normal (0, 0,
    // -1), so N.L is 1 and the diffuse term enters in full.
    light.Direction = {0.f, 0.f, 1.f};
    // Index 3 is used while 0 to 2 are never set: lights need not be numbered without gaps.
    m_Device->SetLight(3, &light);
    m_Device->LightEnable(3, TRUE);
    DrawLitSquare(0.25f, 0.5f);
    // emissive + ambient * (global + light ambient) + diffuse * light diffuse * N.L
    const float r = 0.1f + 0.2f * (0.2f + 0.1f) + 0.5f * 1.f;
    const float g = 0.f + 0.4f * 0.3f + 0.25f * 1.f;
    const float b = 0.f + 0.6f * 0.3f + 1.f * 0.5f;
    // The sums are 0.66, 0.37 and 0.68, so about 168, 94 and 173. No channel reaches 1, so no
    // missing or doubled term is hidden by clamping.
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
    // Theta and Phi are the full angles of the inner and outer cone. The falloff below therefore
    // uses the cosines of their halves, 30 and 45 degrees.
    light.Theta = 3.14159265f / 3.f;
    light.Phi = 3.14159265f / 2.f;
    light.Falloff = 2.f;
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    DrawLitSquare(0.25f, 0.5f);

    // The distance to a corner (0.25, 0.25, 0.5), about 0.612. The four corners are equally far
    // from the light on the axis, so interpolation gives the middle pixel the same value, although
    // the middle itself is only 0.5 away.
    const float d = std::sqrt(0.25f * 0.25f * 2.f + 0.25f);
    const float cosAngle = 0.5f / d;  // N.L, rho and N.H alike for a light at the eye
    // The constant and linear terms add up to 0.5 + 0.5 * 0.612 = 0.806, so the factor is about
    // 1.24. It may exceed 1; just the final colour is clamped.
    const float atten = 1.f / (0.5f + 0.5f * d);
    // The corners lie about 35 degrees off the axis, between the two cones, so the falloff really
    // takes part: (0.816 - 0.707) / (0.866 - 0.707) is about 0.69, and squared by the falloff
    // exponent of 2 about 0.47.
    const float spot = std::pow((cosAngle - std::cos(3.14159265f / 4.f)) /
                                    (std::cos(3.14159265f / 6.f) - std::cos(3.14159265f / 4.f)),
                                2.f);
    const float diffuse = cosAngle * atten * spot;
    // The power of 4 is the material's, and the cosine 0.816 to the fourth is 4 / 9. With the
    // light's specular of 0.5 this adds about 0.13 to each channel alike.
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
    // The corners are about 0.612 from the light at the origin, beyond the range of 0.5. The
    // middle of the square is not beyond it, but only vertices are lit, so emissive and global
    // ambient alone remain.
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
    // Green 128 and blue 255 differ from the material's diffuse, and red is 0, so the emissive 0.1
    // shows by itself in the first result.
    const D3DCOLOR c = D3DCOLOR_XRGB(0, 128, 255);
    const SVertex v[3] = {{-1, 1, 0.5f, 0, 0, -1, c}, {1, 1, 0.5f, 0, 0, -1, c}, {-1, -1, 0.5f, 0, 0, -1, c}};
    // Takes the global ambient out, leaving emissive plus diffuse with N.L = 1. By default the
    // diffuse source is the first vertex colour.
    m_Device->SetRenderState(D3DRS_AMBIENT, 0);
    m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(0.1f, 128 / 255.f, 1.f)));
    // With vertex colours switched off, the material's diffuse (0.5, 0.25, 1) is used although the
    // vertices still carry a colour, so red becomes 0.1 + 0.5 = 0.6. The second draw has the same
    // depth and replaces the first without a clear.
    m_Device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(0.6f, 0.25f, 1.f)));
}

TEST_F(FixedFunctionTest, VertexAndTableFogBlendTowardsTheFogColour)
{
    // expectedFactor is the share of the object's own colour that remains. At depth 0.5, linear
    // fog gives (end - depth) / (end - start): (2 - 0.5) / 2 = 0.75, or (0.75 - 0.5) / 0.5 = 0.5.
    // EXP is e to -(density * depth) and EXP2 squares that product first. Vertex and table fog
    // agree because, with identity transforms, camera depth and buffer depth are both 0.5.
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
        // A density that keeps density times depth away from 1 tells EXP from EXP2.
        {D3DRS_FOGVERTEXMODE, D3DFOG_EXP2, 0.f, 0.f, 1.5f, std::exp(-0.75f * 0.75f)},
        {D3DRS_FOGVERTEXMODE, D3DFOG_EXP, 0.f, 0.f, 1.5f, std::exp(-0.75f)},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP2, 0.f, 0.f, 1.5f, std::exp(-0.75f * 0.75f)},
        {D3DRS_FOGTABLEMODE, D3DFOG_EXP, 0.f, 0.f, 1.5f, std::exp(-0.75f)},
    };
    for (const SCase& c : cases) {
        // The fixture is rebuilt for each case because a case sets just one of the two fog mode
        // states; a mode left by an earlier case would still take part.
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
        // Red under blue fog makes the factor visible twice: 0.75 gives about 191 in red and 64 in
        // blue, so a fault in the mix shows even where one channel happens to fit.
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
    // Direct3D multiplies row vectors, so a translation stands in the fourth row and _41 moves x.
    // The two matrices move by half a unit in opposite directions, which lets the weights decide
    // where the square lands.
    D3DMATRIX w0 = {}, w1 = {};
    w0._11 = w0._22 = w0._33 = w0._44 = w1._11 = w1._22 = w1._33 = w1._44 = 1.f;
    w0._41 = 0.5f;
    w1._41 = -0.5f;
    m_Device->SetTransform(D3DTS_WORLD, &w0);
    m_Device->SetTransform(D3DTS_WORLD1, &w1);
    // One weight per vertex blends two matrices, the second taking 1 - weight. The weight follows
    // the position directly in the vertex, as D3DFVF_XYZB1 lays it out.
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
    // Shifted, the square reaches from x = -0.5 to 0, that is pixels 16 to 31. Using either matrix
    // alone or swapping the weights would put it elsewhere.
    EXPECT_TRUE(ColorNear(Pixel(16, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(31, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(33, 32), 0));
    EXPECT_TRUE(ColorNear(Pixel(15, 32), 0));

    // Three weights blend four matrices, the last taking what the others leave:
    // 0.1 * 0.5 + 0.2 * -0.5 + 0.3 * 0.25 + 0.4 * -0.75 moves the square 0.275 left.
    const float shifts[4] = {0.5f, -0.5f, 0.25f, -0.75f};
    // The world matrices have consecutive state numbers, so D3DTS_WORLD + i names matrix i. The
    // first two replace those set above.
    for (int i = 0; i < 4; ++i) {
        D3DMATRIX w = {};
        w._11 = w._22 = w._33 = w._44 = 1.f;
        w._41 = shifts[i];
        m_Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_WORLD + i), &w);
    }
    m_Device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_3WEIGHTS);
    struct SVertex3 {
        float x, y, z, weights[3];
        D3DCOLOR color;
    };
    std::vector<SVertex3> three;
    for (const SVertex& s : v)
        three.push_back({s.x, s.y, s.z, {0.1f, 0.2f, 0.3f}, s.color});
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetFVF(D3DFVF_XYZB3 | D3DFVF_DIFFUSE);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, three.data(), sizeof(SVertex3)), D3D_OK);
    // The square now spans -0.525 to -0.025, or pixels 15.2 to 31.2. The checks stay at least a
    // pixel off both uneven edges.
    EXPECT_TRUE(ColorNear(Pixel(16, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(30, 32), 0xffff00));
    EXPECT_TRUE(ColorNear(Pixel(14, 32), 0));
    EXPECT_TRUE(ColorNear(Pixel(33, 32), 0));
}

TEST_F(FixedFunctionTest, TextureStageOperationsFollowTheirEquations)
{
    // The three colours have clearly different alphas, about 0.25, 0.75 and 0.5. An operation that
    // takes its blend weight from the wrong source therefore gives a visibly different result.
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
    // With lighting off, the colour of the vertices goes into the stage directly instead of being
    // computed from a material.
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);

    // arg0 matters only for the three-operand operations LERP and MULTIPLYADD. The expected
    // function is called per channel with the texture, diffuse and factor values t, d and f, and
    // with their alphas ta, da and fa. The lambdas capture nothing, so they convert to this plain
    // function pointer.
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
        {D3DTOP_MODULATE4X, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return 4 * t * d; }},
        {D3DTOP_ADDSIGNED2X, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float, float, float, float) { return 2 * (t + d - 0.5f); }},
        {D3DTOP_BLENDTEXTUREALPHAPM, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return t + d * (1 - ta); }},
        // The current colour of stage 0 is the diffuse one.
        {D3DTOP_BLENDCURRENTALPHA, 0, D3DTA_TEXTURE, D3DTA_TFACTOR, [](float t, float, float, float da, float f, float) { return t * da + f * (1 - da); }},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return t + ta * d; }},
        {D3DTOP_MODULATECOLOR_ADDALPHA, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return t * d + ta; }},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return (1 - ta) * d + t; }},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA, 0, D3DTA_TEXTURE, D3DTA_DIFFUSE, [](float t, float d, float ta, float, float, float) { return (1 - t) * d + ta; }},
    };
    // Stage 1 is still disabled by default here, so stage 0's result is the pixel. For MODULATE2X,
    // red is 2 * 0.502 * 0.376, about 96. SUBTRACT would give a negative green, which ToColor
    // clamps to 0 as the device does.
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
            // Walks red, green, blue through the shifts 16, 8 and 0, the order in which ToColor
            // takes them.
            const int shift = 16 - 8 * i;
            rgb[i] = c.expected(Channel(tex, shift), Channel(dif, shift), ta, da, Channel(factor, shift), fa);
        }
        EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(rgb[0], rgb[1], rgb[2]))) << "op " << c.op;
    }
    // A second stage works on the first stage's result.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Enabling stage 1 continues the chain: current is now the texture colour chosen by stage 0,
    // and the factor multiplies it to about (8, 4, 36). If current still meant the diffuse colour,
    // green would be 20 instead of 4.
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
    // The alpha to be tested comes from the vertex: the second argument is by default the current
    // value, which is the diffuse alpha at stage 0.
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The reference equals the drawn alpha exactly. This is the value at which GREATER and
    // GREATEREQUAL part, and at which EQUAL would fail if the comparison kept a rounding remainder
    // instead of whole 8-bit steps.
    m_Device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    const struct {
        DWORD func;
        bool drawn;
    } cases[] = {{D3DCMP_GREATER, false}, {D3DCMP_GREATEREQUAL, true}, {D3DCMP_EQUAL, true}, {D3DCMP_LESS, false}};
    for (const auto& c : cases) {
        // Black after the clear means that the test rejected the quad, white that it let it
        // through.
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
    // The expected function gets the source and destination of one channel and the source alpha,
    // and returns the blended value, which may lie outside 0 to 1 before ToColor clamps it.
    struct SCase {
        DWORD srcBlend, dstBlend, op;
        float (*expected)(float s, float d, float sa);
    };
    // In the first case red is 0.251 * 1 + 0.749 * 0.251, about 112. REVSUBTRACT is destination
    // minus source, so its red falls below 0 and clamps. MAX takes no notice of the factors.
    // BOTHINVSRCALPHA sets both factors, 1 - a and a, so the ZERO given for the destination must
    // have no effect.
    const SCase cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, [](float s, float d, float) { return s + d; }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, [](float s, float d, float) { return d - s; }},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](float s, float d, float) { return s * d; }},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, [](float s, float d, float) { return std::max(s, d); }},
        {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, [](float s, float d, float a) { return s * (1 - a) + d * a; }},
        // The blend factor state is a quarter grey.
        {D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD, [](float s, float d, float) { return s * (0x40 / 255.f) + d * (1 - 0x40 / 255.f); }},
    };
    m_Device->SetRenderState(D3DRS_BLENDFACTOR, D3DCOLOR_XRGB(0x40, 0x40, 0x40));
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Each case sets both factors and the operation, because blending stays on and a value left by
    // the case before would change the result.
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
    // Together with the default comparison, which always passes, REPLACE writes 1 wherever the
    // first quad is drawn. The clear has left 0 everywhere else.
    m_Device->SetRenderState(D3DRS_STENCILREF, 1);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // The first quad is to leave its mark in the stencil buffer without being seen, so that the
    // colour checked later can come only from the second.
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawScreen(Quad(8, 8, 16, 16, 0xffffffff));
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // The first quad wrote its depth as well. Accepting any depth leaves the decision about the
    // second quad to the stencil alone.
    m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    DrawScreen(Quad(0, 0, 32, 32, D3DCOLOR_XRGB(0, 255, 0)));
    // All three pixels lie within the second quad, but only (12, 12) lies within the first. The
    // other two must have been rejected by the stencil, not missed by the geometry.
    EXPECT_TRUE(ColorNear(Pixel(12, 12), 0x00ff00));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0));
    EXPECT_TRUE(ColorNear(Pixel(20, 12), 0));
}

TEST_F(FixedFunctionTest, DepthTestKeepsTheNearerSurface)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Drawing the nearer quad first is what makes this a test: without a depth comparison, the
    // later green quad would simply cover the red one.
    DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(255, 0, 0), 0.3f));
    DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0), 0.6f));
    EXPECT_TRUE(ColorNear(Pixel(8, 8), 0xff0000));
    // With depth off, the same farther quad that was just rejected must win, as drawing order
    // decides alone.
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
    // The second row starts one pitch further on in bytes, not two texels, since a locked row may
    // be padded. The top row is red then green, the bottom row blue then white.
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[0] = 0x0000ff;
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + locked.Pitch)[1] = 0xffffff;
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    texture->Release();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // u from 0 to 2 over 16 pixels: the right half lies outside the texture.
    std::vector<SScreenVertex> quad = Quad(0, 0, 16, 8, 0);
    // Doubling u makes pixel 9 read u = 9 / 16 * 2 = 1.125. v is held at 0 so that only the top
    // row, red and green, is sampled.
    for (SScreenVertex& v : quad)
        v.u *= 2.f, v.v = 0.f;
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0xff0000));  // wrap: u 1.125 reads texel 0
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    DrawScreen(quad);
    // Clamping holds u at the texture's edge, so the last texel of the row, green, is repeated.
    // The quads are drawn over one another at equal depth, so no clear is needed in between.
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0x00ff00));
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0x00ff00));  // u 1.125 mirrors to 0.875
    EXPECT_TRUE(ColorNear(Pixel(13, 4), 0xff0000));  // and u 1.625 to 0.375
    m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    // The border colour is nearly black, close to the cleared background, so the check that
    // follows allows a difference of just 1.
    m_Device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, D3DCOLOR_XRGB(1, 2, 3));
    DrawScreen(quad);
    EXPECT_TRUE(ColorNear(Pixel(9, 4), 0x010203, 1));
}

TEST_F(FixedFunctionTest, SphereMapCoordinatesComeFromTheCameraSpaceReflection)
{
    // Direct3D's camera looks along +z: a normal facing it reflects the view
    // straight back, the centre of the sphere map; u grows with x, v downwards.
    auto sphereMap = [](const float n[3], const float toVertex[3], float& u, float& v) {
        // Both vectors are brought to length 1 before reflecting; the reflection formula holds for
        // a unit normal only, and the normals used below are longer than that.
        const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float il = std::sqrt(toVertex[0] * toVertex[0] + toVertex[1] * toVertex[1] + toVertex[2] * toVertex[2]);
        float N[3], I[3], r[3];
        for (int i = 0; i < 3; ++i)
            N[i] = n[i] / nl, I[i] = toVertex[i] / il;
        const float d = N[0] * I[0] + N[1] * I[1] + N[2] * I[2];
        for (int i = 0; i < 3; ++i)
            r[i] = I[i] - 2 * d * N[i];
        // The term r[2] - 1 fits a camera looking along +z. A normal facing it turns (0, 0, 1)
        // into r = (0, 0, -1), so m = 4 and u = v = 0.5, the centre. With the sign of a camera
        // looking along -z, m would be 0 there and the division would fail.
        const float m = 2 * std::sqrt(r[0] * r[0] + r[1] * r[1] + (r[2] - 1) * (r[2] - 1));
        u = r[0] / m + 0.5f;
        v = -r[1] / m + 0.5f;
    };
    BindCodedTexture();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_SPHEREMAP);
    // Without a local viewer every vertex looks along +z.
    m_Device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    // A distant viewer gives the whole square the same view vector, hence one texel. For the
    // normal (0.5, 0.2, -1) the reflection is about (0.775, 0.310, -0.550), so u is 0.720 and v
    // 0.412, which is texel (11, 6).
    const float alongZ[3] = {0.f, 0.f, 1.f};
    const float normals[][3] = {{0.5f, 0.2f, -1.f}, {-0.4f, -0.7f, -1.f}, {0.6f, 0.6f, -1.f}};
    for (const auto& n : normals) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        DrawNormalSquare(0.f, 0.f, 1.f, 0.5f, n);
        float u, v;
        sphereMap(n, alongZ, u, v);
        // Two opposite corners of the target are read. If the position of a vertex still entered
        // the view vector, they would show different texels.
        EXPECT_TRUE(ColorNear(Pixel(10, 50), CodedTexel(u, v), 1)) << n[0] << "," << n[1];
        EXPECT_TRUE(ColorNear(Pixel(50, 10), CodedTexel(u, v), 1)) << n[0] << "," << n[1];
    }
    // A local viewer looks from the eye at each vertex: a small square off the
    // axis centred on pixel (40, 44), which reads what its vertices computed.
    m_Device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
    const float facing[3] = {0.f, 0.f, -1.f};
    // Undoes the mapping to pixels: x = 40 / 32 - 1 = 0.25 and y = 1 - 44 / 32 = -0.375. The
    // square reaches only about 1.3 pixels to each side, so the interpolated coordinates stay
    // close to those of its centre, here texel (9, 10).
    const float centre[3] = {40.f / 32 - 1, 1 - 44.f / 32, 0.5f};
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawNormalSquare(centre[0], centre[1], 0.04f, centre[2], facing);
    float u, v;
    sphereMap(facing, centre, u, v);
    EXPECT_TRUE(ColorNear(Pixel(40, 44), CodedTexel(u, v), 1));

    // The reflection vector itself, mapped from -1..1 into the texture by a
    // texture transform: R = I - 2 (N.I) N with I along +z.
    m_Device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    D3DMATRIX halve = {};
    // Scales by a half and then adds a half. The generated vector has three components, so the
    // constant 1 is the fourth and the offset belongs in the fourth row.
    halve._11 = halve._22 = 0.5f;
    halve._41 = halve._42 = 0.5f;
    m_Device->SetTransform(D3DTS_TEXTURE0, &halve);
    const float tilted[3] = {0.6f, 0.6f, -1.f};
    const float length = std::sqrt(0.6f * 0.6f * 2 + 1.f);
    const float nDotI = tilted[2] / length;
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawNormalSquare(0.f, 0.f, 1.f, 0.5f, tilted);
    const float rx = -2 * nDotI * tilted[0] / length, ry = -2 * nDotI * tilted[1] / length;
    EXPECT_TRUE(ColorNear(Pixel(10, 50), CodedTexel(0.5f * rx + 0.5f, 0.5f * ry + 0.5f), 1));
    EXPECT_TRUE(ColorNear(Pixel(50, 10), CodedTexel(0.5f * rx + 0.5f, 0.5f * ry + 0.5f), 1));
}

TEST_F(FixedFunctionTest, TextureTransformsMultiplyTheCoordinatesAsARow)
{
    BindCodedTexture();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The vertices share one pair of coordinates, so the square shows a single texel and the pixel
    // read does not depend on interpolation.
    struct SVertex {
        float x, y, z, u, v;
    };
    const float u0 = 0.28f, v0 = 0.53f;
    const SVertex square[6] = {{-1, 1, 0.5f, u0, v0},  {1, 1, 0.5f, u0, v0},  {-1, -1, 0.5f, u0, v0},
                               {1, 1, 0.5f, u0, v0},   {1, -1, 0.5f, u0, v0}, {-1, -1, 0.5f, u0, v0}};
    struct SCase {
        DWORD flags;
        float rows[3][3];  // the first three columns of the first three rows
    };
    // The first two cases have the same matrix; disabled, it must be ignored and texel (4, 8)
    // read. With COUNT2, u = 0.28 * 0.5 + 0.53 * 0.125 + 0.08 = 0.286 and v = 0.385, texel (4, 6).
    // In the projected case the third column gives 2.2, which divides 0.24 and 0.465 to 0.109 and
    // 0.211, texel (1, 3).
    const SCase cases[] = {
        {D3DTTFF_DISABLE, {{0.5f, 0.25f, 0}, {0.125f, 0.5f, 0}, {0.08f, 0.05f, 0}}},
        {D3DTTFF_COUNT2, {{0.5f, 0.25f, 0}, {0.125f, 0.5f, 0}, {0.08f, 0.05f, 0}}},
        {D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, {{0.5f, 0, 0}, {0, 0.5f, 0}, {0.1f, 0.2f, 2.2f}}},
    };
    for (const SCase& c : cases) {
        // The matrix starts as zeros and its fourth row and column stay so; an implementation that
        // took the offset from the fourth row would find nothing there.
        D3DMATRIX m = {};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                m.m[r][col] = c.rows[r][col];
        m_Device->SetTransform(D3DTS_TEXTURE0, &m);
        m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(SVertex)), D3D_OK);
        // The coordinates (u, v) are the row (u, v, 1): the third row translates.
        float out[3];
        for (int col = 0; col < 3; ++col)
            out[col] = u0 * m.m[0][col] + v0 * m.m[1][col] + m.m[2][col];
        float u = out[0], v = out[1];
        if (c.flags == D3DTTFF_DISABLE)
            u = u0, v = v0;
        // Projection divides by the last of the counted coordinates, here the third. The division
        // comes after the matrix, as in the device.
        if (c.flags & D3DTTFF_PROJECTED)
            u /= out[2], v /= out[2];
        EXPECT_TRUE(ColorNear(Pixel(32, 32), CodedTexel(u, v), 1)) << c.flags;
    }
}

TEST_F(FixedFunctionTest, FlatShadingTakesTheFirstVertexColourAndSpecular)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // The specular colour is added after the stages only when this is on. The flat result then
    // holds both parts of the first vertex: 0xc00000 from diffuse and 0x000030 from specular.
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    struct SVertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
    };
    // Each vertex has its own diffuse and specular colours, so the result tells which vertex
    // supplied them. GL by default takes the last vertex for flat shading, which here would bring
    // in blue and green.
    const SVertex triangle[3] = {{0, 0, 0.5f, 1, 0xffc00000, 0xff000030},
                                 {32, 0, 0.5f, 1, 0xff00ff00, 0xff0000ff},
                                 {0, 32, 0.5f, 1, 0xff0000ff, 0xff00ff00}};
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    struct SCase {
        DWORD shade;
        int x, y;
        uint32_t expected;
    };
    const SCase cases[] = {
        {D3DSHADE_FLAT, 26, 2, 0xc00030},
        {D3DSHADE_FLAT, 2, 26, 0xc00030},
        // Gouraud shading near the second vertex is mostly its colour.
        {D3DSHADE_GOURAUD, 28, 1, 0x18e0e0},
    };
    // The flat samples lie near the second and the third vertex, where a wrong choice of vertex
    // would show most. At (28, 1) Gouraud shading gives the second vertex a weight of about 0.875,
    // so green and blue come close to full; the wide tolerance of 24 covers the exact sampling
    // position.
    for (const SCase& c : cases) {
        m_Device->SetRenderState(D3DRS_SHADEMODE, c.shade);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(SVertex)), D3D_OK);
        EXPECT_TRUE(ColorNear(Pixel(c.x, c.y), c.expected, 24)) << c.shade << " " << c.x << "," << c.y;
    }
}

TEST_F(FixedFunctionTest, SeparateAlphaBlendingWritesTheAlphaOfItsOwnFactors)
{
    // The test reads the written alpha back, so the back buffer needs an alpha channel. States are
    // set after the device has been recreated.
    m_Params.BackBufferFormat = D3DFMT_A8R8G8B8;
    RecreateDevice();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const D3DCOLOR dst = D3DCOLOR_ARGB(0x80, 0x40, 0x40, 0x40);
    const D3DCOLOR src = D3DCOLOR_ARGB(0x40, 0xff, 0x00, 0x80);
    struct SCase {
        BOOL separate;
        DWORD srcAlpha, dstAlpha, opAlpha;
        int expectedAlpha;
    };
    // Without separation, alpha is blended with the colour factors: 64 * 64 / 255 + 128 * 191 /
    // 255 = 16 + 95 = 111, and the alpha states beside it must be ignored. Separated, ZERO and ONE
    // keep 0x80, REVSUBTRACT gives 0x80 - 0x40 = 0x40, and DESTALPHA with ZERO gives 64 * 128 /
    // 255 = 32.
    const SCase cases[] = {
        {FALSE, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x40 * 0x40 / 255 + 0x80 * 0xbf / 255},
        {TRUE, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD, 0x80},
        {TRUE, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x40},
        {TRUE, D3DBLEND_DESTALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x40 * 0x80 / 255},
    };
    const float a = 0x40 / 255.f;
    // One colour serves all the cases, because the alpha factors and the alpha operation must not
    // touch red, green and blue.
    const uint32_t color = ToColor(1.f * a + 0.25f * (1 - a), 0.25f * (1 - a), (0x80 / 255.f) * a + 0.25f * (1 - a));
    for (const SCase& c : cases) {
        m_Device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
        m_Device->SetRenderState(D3DRS_SRCBLENDALPHA, c.srcAlpha);
        m_Device->SetRenderState(D3DRS_DESTBLENDALPHA, c.dstAlpha);
        m_Device->SetRenderState(D3DRS_BLENDOPALPHA, c.opAlpha);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dst, 1.f, 0);
        DrawScreen(Quad(0, 0, 8, 8, src));
        const uint32_t pixel = Pixel(4, 4);
        EXPECT_TRUE(ColorNear(pixel, color)) << c.separate << " " << c.srcAlpha;
        // The tolerance of 2 takes up the whole-number divisions in the expected values and the
        // device's own rounding.
        EXPECT_NEAR(static_cast<int>(pixel >> 24), c.expectedAlpha, 2) << c.separate << " " << c.srcAlpha;
    }
}

TEST_F(FixedFunctionTest, TwoSidedStencilGivesCounterClockwiseTrianglesTheirOwnTest)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    std::vector<SScreenVertex> clockwise = Quad(0, 0, 16, 16, 0xffffffff);
    std::vector<SScreenVertex> counter = Quad(32, 0, 48, 16, 0xffffffff);
    // Exchanging two corners in each of the quad's two triangles reverses their winding and keeps
    // their area. Culling is off above, as the reversed triangles would otherwise not be drawn.
    std::swap(counter[1], counter[2]);
    std::swap(counter[4], counter[5]);
    struct SCase {
        BOOL twoSided;
        DWORD leftStencil, rightStencil;
    };
    // Clockwise: always passes and replaces with 3. Counter-clockwise, when
    // two-sided: never passes, and its failure increments to 1.
    const SCase cases[] = {{TRUE, 3, 1}, {FALSE, 3, 3}};
    for (const SCase& c : cases) {
        // Both depth and stencil start afresh, since the marking pass and the case before have
        // written to them.
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, c.twoSided);
        m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
        m_Device->SetRenderState(D3DRS_STENCILREF, 3);
        m_Device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_NEVER);
        m_Device->SetRenderState(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_INCR);
        // INVERT would turn 0 into 255. If the counter-clockwise test wrongly passed, the blue
        // mark for 255 would show on the right instead of green.
        m_Device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_INVERT);
        m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        DrawScreen(clockwise);
        DrawScreen(counter);
        // Colour each stencil value that the first pass may have left.
        m_Device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
        m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
        m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        // The first pass wrote depth where its stencil test passed. The marking draws must not be
        // hidden by it, so depth accepts anything until the state is put back for the next case.
        m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        const struct {
            DWORD value;
            D3DCOLOR color;
        } marks[] = {{1, D3DCOLOR_XRGB(0, 255, 0)}, {3, D3DCOLOR_XRGB(255, 0, 0)}, {255, D3DCOLOR_XRGB(0, 0, 255)}};
        // Each draw covers the whole strip but paints only where the stencil equals its value.
        // Since the operation is now KEEP, the draws do not disturb what the others compare.
        for (const auto& mark : marks) {
            m_Device->SetRenderState(D3DRS_STENCILREF, mark.value);
            DrawScreen(Quad(0, 0, 64, 16, mark.color));
        }
        m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        auto colorOf = [](DWORD value) { return value == 1 ? 0x00ff00u : value == 3 ? 0xff0000u : 0u; };
        EXPECT_TRUE(ColorNear(Pixel(8, 8), colorOf(c.leftStencil))) << c.twoSided;
        EXPECT_TRUE(ColorNear(Pixel(40, 8), colorOf(c.rightStencil))) << c.twoSided;
        // Between the two quads nothing was drawn, so the stencil is 0 and none of the marks may
        // paint there.
        EXPECT_TRUE(ColorNear(Pixel(24, 8), 0)) << c.twoSided;
    }
}

TEST_F(FixedFunctionTest, WireframeAndPointFillDrawOnlyEdgesAndVertices)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    auto lit = [this](int x, int y) { return (Pixel(x, y) & 0xffffff) != 0; };
    // Which row a line falls on may differ by one between rasterisers, so an edge counts as found
    // in the row itself or in the one above or below.
    auto litNear = [&](int x, int y) { return lit(x, y - 1) || lit(x, y) || lit(x, y + 1); };

    m_Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(8, 8, 40, 40, 0xffffffff));
    // The corners (40, 8) and (8, 40) lie on x + y = 48, hence the row 48 - x. The steps from 12
    // to 36 keep away from the corners, where several edges meet and could stand in for a missing
    // one.
    for (int x = 12; x <= 36; x += 4) {
        EXPECT_TRUE(litNear(x, 8)) << "top edge at " << x;
        EXPECT_TRUE(litNear(x, 48 - x)) << "diagonal at " << x;  // the edge the two triangles share
    }
    // One point inside each of the two triangles and off the diagonal, so a filled triangle of
    // either kind is caught.
    EXPECT_FALSE(lit(16, 16));
    EXPECT_FALSE(lit(32, 32));

    m_Device->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(8, 8, 40, 40, 0xffffffff));
    // The middle of the top edge, which was lit in wireframe, must now be empty: only vertices are
    // left.
    EXPECT_FALSE(lit(24, 8));
    EXPECT_FALSE(lit(16, 16));
    // The corner lies between four pixels, and any one of them may take the point.
    EXPECT_TRUE(lit(8, 8) || lit(7, 7) || lit(8, 7) || lit(7, 8));
}

TEST_F(FixedFunctionTest, DepthBiasMovesTheTestedDepthByItsValue)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // With a strict comparison equal depths fail, so the first case, the same depth without a
    // bias, is rejected. The sign and the size of the bias then decide alone.
    m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    struct SCase {
        float z, bias;
        bool drawn;
    };
    // The second quad is tested against 0.5: 0.5005 - 0.001 = 0.4995 passes, 0.502 - 0.001 = 0.501
    // does not, and 0.4995 + 0.001 = 0.5005 loses the place that 0.4995 has without a bias.
    const SCase cases[] = {{0.5f, 0.f, false},
                           {0.5005f, -0.001f, true},
                           {0.502f, -0.001f, false},
                           {0.4995f, 0.001f, false},
                           {0.4995f, 0.f, true}};
    for (const SCase& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        // The red reference square must lie at exactly 0.5, so the bias of the previous case is
        // removed before it is drawn.
        m_Device->SetRenderState(D3DRS_DEPTHBIAS, 0);
        DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(255, 0, 0), 0.5f));
        m_Device->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(c.bias));
        DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0), c.z));
        EXPECT_TRUE(ColorNear(Pixel(8, 8), c.drawn ? 0x00ff00 : 0xff0000)) << c.z << " " << c.bias;
    }
    // The slope-scaled bias times the greatest depth step between pixels:
    // here 0.0125 a pixel, from 0.45 at x = 0.
    std::vector<SScreenVertex> sloped = Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0));
    for (SScreenVertex& v : sloped)
        v.z = 0.45f + 0.0125f * v.x;
    struct SSlopeCase {
        float slopeScale;
        int x;
        bool drawn;
    };
    // Unbiased, the slope crosses 0.5 at x = 4: pixel 2 (0.475) passes and pixel 5 (0.5125) fails.
    // A scale of -2 shifts by -2 * 0.0125 = -0.025, which brings pixel 5 to 0.4875 and leaves
    // pixel 7 at 0.5125, still behind.
    const SSlopeCase slopeCases[] = {{0.f, 2, true}, {0.f, 5, false}, {-2.f, 5, true}, {-2.f, 7, false}};
    m_Device->SetRenderState(D3DRS_DEPTHBIAS, 0);
    for (const SSlopeCase& c : slopeCases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        // As with the constant bias, the scale must be 0 while the reference square is drawn, and
        // is set again just for the sloped one.
        m_Device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
        DrawScreen(Quad(0, 0, 16, 16, D3DCOLOR_XRGB(255, 0, 0), 0.5f));
        m_Device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(c.slopeScale));
        DrawScreen(sloped);
        EXPECT_TRUE(ColorNear(Pixel(c.x, 8), c.drawn ? 0x00ff00 : 0xff0000)) << c.slopeScale << " " << c.x;
    }
}

TEST_F(FixedFunctionTest, MipFilterPicksTheNearestLevelOrBlendsTheTwoNearest)
{
    const D3DCOLOR levelColors[5] = {D3DCOLOR_XRGB(255, 0, 0), D3DCOLOR_XRGB(0, 255, 0), D3DCOLOR_XRGB(0, 0, 255),
                                     D3DCOLOR_XRGB(255, 255, 255), D3DCOLOR_XRGB(0, 0, 0)};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(16, 16, 5, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Each level is filled with one colour of its own, so a pixel names the level it came from,
    // and a blend of two levels shows the share of each. The size is asked per level because it
    // halves from 16 down to 1.
    for (UINT level = 0; level < 5; ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    levelColors[level];
        texture->UnlockRect(level);
    }
    m_Device->SetTexture(0, texture);
    texture->Release();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    struct SCase {
        DWORD minFilter, mipFilter;
        float lod;
        uint32_t expected;
        // Stands last so that the cases leaving it out get a bias of 0.
        float lodBias;
    };
    // Without a mip filter, level 0 is used whatever the level of detail. The point filter rounds:
    // 0.3 to level 0, 1.3 to 1 and 1.7 to 2. The linear one mixes, so 1.3 is 0.7 of level 1 and
    // 0.3 of level 2. The bias is added before that choice: 0.3 + 1 picks level 1 and 1.3 - 1
    // picks level 0.
    const SCase cases[] = {
        {D3DTEXF_POINT, D3DTEXF_NONE, 1.3f, 0xff0000},
        {D3DTEXF_POINT, D3DTEXF_POINT, 0.3f, 0xff0000},
        {D3DTEXF_POINT, D3DTEXF_POINT, 1.3f, 0x00ff00},
        {D3DTEXF_POINT, D3DTEXF_POINT, 1.7f, 0x0000ff},
        {D3DTEXF_LINEAR, D3DTEXF_POINT, 1.3f, 0x00ff00},
        {D3DTEXF_POINT, D3DTEXF_LINEAR, 1.3f, ToColor(0.f, 0.7f, 0.3f)},
        {D3DTEXF_LINEAR, D3DTEXF_LINEAR, 0.5f, ToColor(0.5f, 0.5f, 0.f)},
        {D3DTEXF_POINT, D3DTEXF_POINT, 0.3f, 0x00ff00, 1.f},
        {D3DTEXF_POINT, D3DTEXF_POINT, 1.3f, 0xff0000, -1.f},
    };
    for (const SCase& c : cases) {
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, c.minFilter);
        m_Device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
        m_Device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(c.lodBias));
        // 32 pixels show 16 * scale texels of level 0: the level of detail is log2(scale / 2).
        const float scale = 2.f * std::exp2(c.lod);
        // For a level of detail of 1 the scale is 4, so 64 texels fall on 32 pixels, two per
        // pixel, and log2(2) is 1. Coordinates beyond 1 wrap by default, which does no harm as a
        // level has a single colour.
        std::vector<SScreenVertex> quad = Quad(0, 0, 32, 32, 0xffffffff);
        for (SScreenVertex& v : quad)
            v.u *= scale, v.v *= scale;
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        DrawScreen(quad);
        // GL may approximate the logarithm of the level of detail a little.
        EXPECT_TRUE(ColorNear(Pixel(16, 16), c.expected, 16)) << c.minFilter << " " << c.mipFilter << " " << c.lod;
    }
}

TEST_F(FixedFunctionTest, StagesReadTempSpecularConstantsAndDotProducts)
{
    const uint32_t tex = D3DCOLOR_ARGB(0x40, 0x80, 0x20, 0xc0);
    const uint32_t dif = D3DCOLOR_ARGB(0xc0, 0x60, 0xa0, 0x10);
    const uint32_t specular = D3DCOLOR_ARGB(0xff, 0x30, 0x50, 0x70);
    const uint32_t factor = D3DCOLOR_ARGB(0x80, 0x10, 0x20, 0x30);
    const uint32_t constant = D3DCOLOR_ARGB(0xff, 0x22, 0x44, 0x66);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = tex;
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    m_Device->SetTexture(1, texture);
    texture->Release();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    // The constant belongs to one stage, unlike the texture factor, which is shared between
    // stages. Its value differs from the factor, so reading one for the other would be noticed.
    m_Device->SetTextureStageState(0, D3DTSS_CONSTANT, constant);
    struct SVertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse, specular;
        float u, v;
    };
    std::vector<SVertex> quad;
    // Takes over the positions and texture coordinates of the fixture's quad and adds a specular
    // colour, which its vertex type is not used for here.
    for (const SScreenVertex& v : Quad(0, 0, 16, 16, dif))
        quad.push_back({v.x, v.y, v.z, v.rhw, dif, specular, v.u, v.v});

    // result chooses where a stage writes. With D3DTA_TEMP the current colour stays as it was, and
    // a later stage can read both.
    struct SStage {
        DWORD op, arg1, arg2, result;
    };
    struct SCase {
        SStage stages[2];
        void (*expected)(const float* t, const float* d, const float* s, const float* c, float* out);
    };
    const SCase cases[] = {
        // Stage 0 leaves its result in temp, so stage 1 still sees the diffuse colour as current.
        {{{D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TEMP}, {D3DTOP_ADD, D3DTA_TEMP, D3DTA_CURRENT, D3DTA_CURRENT}},
         [](const float* t, const float* d, const float*, const float*, float* out) {
             // The texture kept in temp plus the untouched diffuse: 0x802000 and 0x60a010 with the
             // texture's blue 0xc0 give 0xe0c0d0. Had stage 0 overwritten current, the sum would
             // be twice the texture.
             for (int i = 0; i < 3; ++i)
                 out[i] = t[i] + d[i];
         }},
        {{{D3DTOP_SELECTARG1, D3DTA_SPECULAR, D3DTA_DIFFUSE, D3DTA_CURRENT}, {D3DTOP_DISABLE, 0, 0, 0}},
         [](const float*, const float*, const float* s, const float*, float* out) {
             for (int i = 0; i < 3; ++i)
                 out[i] = s[i];
         }},
        {{{D3DTOP_MODULATE, D3DTA_CONSTANT, D3DTA_DIFFUSE, D3DTA_CURRENT}, {D3DTOP_DISABLE, 0, 0, 0}},
         [](const float*, const float* d, const float*, const float* c, float* out) {
             for (int i = 0; i < 3; ++i)
                 out[i] = c[i] * d[i];
         }},
        // 4 ((a1 - 0.5) . (a2 - 0.5)) in every channel.
        {{{D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DTA_CURRENT}, {D3DTOP_DISABLE, 0, 0, 0}},
         [](const float* t, const float* d, const float*, const float*, float* out) {
             // The complement is taken before the 0.5 is subtracted. The three products sum to
             // about 0.159, so the channels all hold 4 * 0.159, about 0.634 or 162. Alpha takes no
             // part.
             float dot = 0;
             for (int i = 0; i < 3; ++i)
                 dot += (1 - t[i] - 0.5f) * (d[i] - 0.5f);
             out[0] = out[1] = out[2] = 4 * dot;
         }},
    };
    auto channels = [](uint32_t color, float* out) {
        for (int i = 0; i < 3; ++i)
            out[i] = Channel(color, 16 - 8 * i);
    };
    float t[3], d[3], sp[3], c[3];
    channels(tex, t);
    channels(dif, d);
    channels(specular, sp);
    channels(constant, c);
    // Specular is part of the vertex while the specular add stays off by default, so it can reach
    // the pixel only as an argument of a stage.
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    for (const SCase& k : cases) {
        // Both stages are written in full for each case. Otherwise stage 0 would go on writing to
        // temp after the first case, or stage 1 would keep adding.
        for (DWORD s = 0; s < 2; ++s) {
            m_Device->SetTextureStageState(s, D3DTSS_COLOROP, k.stages[s].op);
            m_Device->SetTextureStageState(s, D3DTSS_COLORARG1, k.stages[s].arg1);
            m_Device->SetTextureStageState(s, D3DTSS_COLORARG2, k.stages[s].arg2);
            m_Device->SetTextureStageState(s, D3DTSS_RESULTARG, k.stages[s].result);
        }
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(SVertex)), D3D_OK);
        float rgb[3];
        k.expected(t, d, sp, c, rgb);
        EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(rgb[0], rgb[1], rgb[2]))) << "op " << k.stages[0].op;
    }
}

TEST_F(FixedFunctionTest, RangeFogMeasuresFromTheEyeAndSpecularAlphaCarriesVertexFog)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // Table fog is left at its default of none, so the factor comes from the vertices.
    m_Device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(0, 0, 255));
    m_Device->SetRenderState(D3DRS_FOGSTART, FloatBits(0.f));
    m_Device->SetRenderState(D3DRS_FOGEND, FloatBits(2.f));
    struct SVertex {
        float x, y, z;
        D3DCOLOR diffuse, specular;
    };
    // Every corner lies 1.5 from the eye at depth 0.5, so each factor is one value over the square.
    const D3DCOLOR red = D3DCOLOR_XRGB(255, 0, 0), specular = D3DCOLOR_ARGB(0x40, 0, 0, 0);
    const SVertex square[6] = {{-1, 1, 0.5f, red, specular},  {1, 1, 0.5f, red, specular},
                               {-1, -1, 0.5f, red, specular}, {1, 1, 0.5f, red, specular},
                               {1, -1, 0.5f, red, specular},  {-1, -1, 0.5f, red, specular}};
    struct SCase {
        DWORD vertexMode;
        BOOL range;
        float factor;
    };
    // By depth the factor is (2 - 0.5) / 2 = 0.75, by range (2 - 1.5) / 2 = 0.25. With no fog mode
    // at all the application supplies the factor itself in the specular alpha, here 0x40 / 255.
    const SCase cases[] = {{D3DFOG_LINEAR, FALSE, 0.75f}, {D3DFOG_LINEAR, TRUE, 0.25f}, {D3DFOG_NONE, FALSE, 0x40 / 255.f}};
    m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    for (const SCase& c : cases) {
        m_Device->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
        m_Device->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(SVertex)), D3D_OK);
        // The middle of the square is only 0.5 from the eye, yet it must show the corners' factor,
        // because range is measured at the vertices and then interpolated. The second pixel, near
        // a corner, must agree with it.
        EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(c.factor, 0.f, 1.f - c.factor))) << c.vertexMode << " " << c.range;
        EXPECT_TRUE(ColorNear(Pixel(4, 60), ToColor(c.factor, 0.f, 1.f - c.factor))) << c.vertexMode << " " << c.range;
    }
}

TEST_F(FixedFunctionTest, SpecularHighlightsFollowTheLocalViewer)
{
    SetUpLighting();
    m_Device->SetRenderState(D3DRS_AMBIENT, 0);
    // Replaces the material from SetUpLighting. Emissive, ambient and diffuse become 0, so the
    // pixel is the specular term and nothing else.
    D3DMATERIAL9 material = {};
    material.Specular = {1.f, 1.f, 1.f, 1.f};
    material.Power = 4.f;
    m_Device->SetMaterial(&material);
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {1.f, 1.f, 1.f, 1.f};
    light.Direction = {0.f, 0.f, 1.f};
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    // Corners at (+-1, +-1, 1): a local viewer sees them along (1, 1, 1)
    // and the half vector leans away from the normal; a distant one does not.
    const float toEye = 1 / std::sqrt(3.f);
    // The half vector is the sum of the unit vectors to the light and to the eye. Its part along
    // the normal is 1 + 0.577 = 1.577 and its length about 1.776, so N.H is 0.888 and its fourth
    // power 0.622. A distant viewer looks along the light, which gives 1 and a white pixel.
    const float hz = 1 + toEye, hLength = std::sqrt(2 * toEye * toEye + hz * hz);
    const struct {
        BOOL local;
        float nDotH;
    } cases[] = {{FALSE, 1.f}, {TRUE, hz / hLength}};
    for (const auto& c : cases) {
        m_Device->SetRenderState(D3DRS_LOCALVIEWER, c.local);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        // The square lies at depth 1, the value the buffer was cleared to; it is drawn because the
        // default comparison accepts equal depths.
        DrawLitSquare(1.f, 1.f);
        const float v = std::pow(c.nDotH, 4.f);
        EXPECT_TRUE(ColorNear(Pixel(32, 32), ToColor(v, v, v))) << c.local;
    }
}

TEST_F(FixedFunctionTest, MaterialSourcesTakeEachColourFromTheVertexOrTheMaterial)
{
    SetUpLighting();
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    // A distant viewer makes the specular term the same at each vertex, so the three terms simply
    // add up.
    m_Device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);  // N.H is 1 everywhere
    m_Device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(128, 128, 128));
    // Diffuse stays 0 here and in the light. The diffuse source would by default be the vertex
    // colour, and a diffuse light would mix it into each case.
    D3DMATERIAL9 material = {};
    material.Ambient = {0.2f, 0.4f, 0.6f, 1.f};
    material.Specular = {0.3f, 0.3f, 0.3f, 1.f};
    material.Emissive = {0.1f, 0.f, 0.f, 1.f};
    material.Power = 4.f;
    m_Device->SetMaterial(&material);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular = {1.f, 1.f, 1.f, 1.f};
    light.Direction = {0.f, 0.f, 1.f};
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    struct SVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR diffuse, specular;
    };
    // The two vertex colours differ from each other and from the material in each channel, so a
    // source taken from the wrong place gives another pixel.
    const D3DCOLOR c1 = D3DCOLOR_XRGB(0x40, 0x20, 0x10), c2 = D3DCOLOR_XRGB(0x10, 0x30, 0x50);
    const SVertex v[3] = {{-1, 1, 0.5f, 0, 0, -1, c1, c2}, {1, 1, 0.5f, 0, 0, -1, c1, c2}, {-1, -1, 0.5f, 0, 0, -1, c1, c2}};
    m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    // No diffuse light: the pixel is emissive + ambient * the global ambient + specular * 1.
    const float matAmbient[3] = {0.2f, 0.4f, 0.6f}, matEmissive[3] = {0.1f, 0.f, 0.f}, matSpecular[3] = {0.3f, 0.3f, 0.3f};
    float col1[3], col2[3];
    for (int i = 0; i < 3; ++i)
        col1[i] = Channel(c1, 16 - 8 * i), col2[i] = Channel(c2, 16 - 8 * i);
    struct SCase {
        D3DRENDERSTATETYPE state;
        DWORD source;
    };
    // In the first case ambient comes from c1, so red is 0.1 + 0.251 * 0.502 + 0.3, about 0.526.
    // The last case leaves the three terms with the material and shows the result without any
    // vertex colour.
    const SCase cases[] = {{D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR2},
                           {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL}};
    for (const SCase& c : cases) {
        // The three sources are put back to the material first, since the case before changed one
        // and the default specular source is itself a vertex colour.
        m_Device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
        m_Device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
        m_Device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
        m_Device->SetRenderState(c.state, c.source);
        // For the material case this points at the second colour, but fromVertex is then false and
        // the pointer is not used.
        const float* source = c.source == D3DMCS_COLOR1 ? col1 : col2;
        float rgb[3];
        for (int i = 0; i < 3; ++i) {
            const bool fromVertex = c.source != D3DMCS_MATERIAL;
            const float ambient = fromVertex && c.state == D3DRS_AMBIENTMATERIALSOURCE ? source[i] : matAmbient[i];
            const float emissive = fromVertex && c.state == D3DRS_EMISSIVEMATERIALSOURCE ? source[i] : matEmissive[i];
            const float specular = fromVertex && c.state == D3DRS_SPECULARMATERIALSOURCE ? source[i] : matSpecular[i];
            rgb[i] = emissive + ambient * (128 / 255.f) + specular;
        }
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SVertex)), D3D_OK);
        EXPECT_TRUE(ColorNear(Pixel(8, 8), ToColor(rgb[0], rgb[1], rgb[2]))) << c.state << " " << c.source;
    }
}

TEST_F(FixedFunctionTest, CameraSpaceNormalsPositionsAndOtherCoordinateSetsFeedAStage)
{
    BindCodedTexture();
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // From -1..1 into the texture.
    D3DMATRIX halve = {};
    // Maps -1 to 0 and 1 to 1. It serves the normal and the position alike, as both can be
    // negative and the texture covers only 0 to 1.
    halve._11 = halve._22 = 0.5f;
    halve._41 = halve._42 = 0.5f;
    m_Device->SetTransform(D3DTS_TEXTURE0, &halve);
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    const float normal[3] = {0.6f, -0.3f, -1.f};
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawNormalSquare(0.f, 0.f, 1.f, 0.5f, normal);
    // The normal is used as it stands, not brought to length 1: 0.6 becomes 0.8 and -0.3 becomes
    // 0.35, texel (12, 5). Normalised, its x would be about 0.5 and would select column 11 or 12
    // near their edge.
    EXPECT_TRUE(ColorNear(Pixel(20, 40), CodedTexel(0.5f * 0.6f + 0.5f, 0.5f * -0.3f + 0.5f), 1));
    // The camera-space position (x, y) of pixel (22, 42) is (22 / 32 - 1, 1 - 42 / 32).
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawNormalSquare(0.f, 0.f, 1.f, 0.5f, normal);
    // Both coordinates are -0.3125 and map to 0.344, texel (5, 5). The position changes over the
    // square, so this expected value holds for this pixel only.
    EXPECT_TRUE(ColorNear(Pixel(22, 42), CodedTexel(0.5f * (22.f / 32 - 1) + 0.5f, 0.5f * (1 - 42.f / 32) + 0.5f), 1));

    // A stage reads the coordinate set its index names.
    m_Device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // A plain index also switches off the coordinate generation used above, as both share this
    // state. The transform was disabled just before, or it would move the vertex's coordinates
    // too.
    m_Device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    struct SVertex {
        float x, y, z, rhw;
        float u0, v0, u1, v1;
    };
    std::vector<SVertex> quad;
    for (const SScreenVertex& v : Quad(0, 0, 16, 16, 0))
        quad.push_back({v.x, v.y, v.z, v.rhw, 0.1f, 0.1f, 0.7f, 0.4f});
    // Two coordinate sets follow the position. The first points at texel (1, 1) and the second at
    // (11, 6), so reading set 0 by mistake is seen at once.
    m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(SVertex)), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), CodedTexel(0.7f, 0.4f), 1));
}

TEST_F(FixedFunctionTest, ColourWritesAndStencilMasksAndOperationsAsDirect3DDefinesThem)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0x80, 0), 1.f, 0);
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
    DrawScreen(Quad(0, 0, 8, 8, 0xffffffff));
    // Red and blue come from the white quad; green keeps the cleared 0x80, as its write is masked
    // out.
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xff80ff));
    m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);

    // Each case draws once on a stencil of 3 and reads the value back.
    struct SCase {
        // func compares ref with the stored value, both under mask; zfunc settles the depth test.
        // fail, zfail and pass are what happens when the stencil test fails, when only depth
        // fails, and when both pass.
        DWORD func, ref, mask, writeMask, zfunc;
        DWORD fail, zfail, pass;
        DWORD expected;
    };
    // From 3, a failing depth test takes zfail and gives 4, a failing stencil test inverts to
    // 0xfc, and a full pass decrements to 2. In the last case REPLACE may write only the bits of
    // 0x3c: 0xf0 & 0x3c is 0x30, and the stored 3 keeps its bits outside the mask, giving 0x33.
    const SCase cases[] = {
        {D3DCMP_ALWAYS, 0, 0xff, 0xff, D3DCMP_NEVER, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, 4},
        {D3DCMP_NEVER, 0, 0xff, 0xff, D3DCMP_ALWAYS, D3DSTENCILOP_INVERT, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, 0xfc},
        {D3DCMP_ALWAYS, 0, 0xff, 0xff, D3DCMP_ALWAYS, D3DSTENCILOP_ZERO, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR, 2},
        // The mask applies to both sides of the comparison: 0x13 & 0x0f equals 3.
        {D3DCMP_EQUAL, 0x13, 0x0f, 0xff, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR, 4},
        {D3DCMP_EQUAL, 0x13, 0xff, 0xff, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_INCR, 3},
        {D3DCMP_ALWAYS, 0xf0, 0xff, 0x3c, D3DCMP_ALWAYS, D3DSTENCILOP_KEEP, D3DSTENCILOP_KEEP, D3DSTENCILOP_REPLACE, 0x33},
    };
    // Holds the expected results and also 0, which the ZERO operations would leave if the wrong
    // branch were taken. Another value would stay black, without the blue of 1 that each mark
    // paints.
    const DWORD marks[] = {0, 2, 3, 4, 0x33, 0xfc};
    for (const SCase& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.f, 3);
        m_Device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
        m_Device->SetRenderState(D3DRS_STENCILFUNC, c.func);
        m_Device->SetRenderState(D3DRS_STENCILREF, c.ref);
        m_Device->SetRenderState(D3DRS_STENCILMASK, c.mask);
        m_Device->SetRenderState(D3DRS_STENCILWRITEMASK, c.writeMask);
        m_Device->SetRenderState(D3DRS_ZFUNC, c.zfunc);
        m_Device->SetRenderState(D3DRS_STENCILFAIL, c.fail);
        m_Device->SetRenderState(D3DRS_STENCILZFAIL, c.zfail);
        m_Device->SetRenderState(D3DRS_STENCILPASS, c.pass);
        DrawScreen(Quad(0, 0, 8, 8, 0xffffffff));
        // One draw per value that may be left, each painting its own grey where it is.
        m_Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
        m_Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        // The whole stored value must be compared here, so the case's mask is lifted. The three
        // operations go to KEEP so that marking leaves the value as it is for the following marks.
        m_Device->SetRenderState(D3DRS_STENCILMASK, 0xff);
        m_Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        m_Device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
        m_Device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
        m_Device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        for (DWORD mark : marks) {
            m_Device->SetRenderState(D3DRS_STENCILREF, mark);
            DrawScreen(Quad(0, 0, 8, 8, D3DCOLOR_XRGB(mark, mark, 1)));
        }
        // Puts the full write mask back, so the next case does not start its clear to 3 under a
        // partial one.
        m_Device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xff);
        // No tolerance is allowed, because the marks 2, 3 and 4 are neighbouring greys and differ
        // by a single step.
        EXPECT_TRUE(ColorNear(Pixel(4, 4), D3DCOLOR_XRGB(c.expected, c.expected, 1) & 0xffffff, 0))
            << c.func << " " << c.ref << " " << c.mask << " " << c.writeMask << " " << c.zfunc;
    }
}
