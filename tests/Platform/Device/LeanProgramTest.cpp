// Pixels of the shortcuts the generated programs take: the combined matrices
// worked out on the CPU, the lit colours made of material and light products,
// the screen mapping of pre-transformed vertices, and the varyings written
// only when the fragment shader reads them.
#include "DeviceFixture.h"

#include <cmath>
#include <cstring>

namespace {

struct SLitVertex {
    float x, y, z;
    float nx, ny, nz;
};

struct SSpecularVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
};

DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof(d));
    return d;
}

D3DMATRIX Identity()
{
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

D3DMATRIX Product(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// A rotation about y by angle, then a uniform scale, then a move.
D3DMATRIX Placement(float angle, float scale, float x, float y, float z)
{
    D3DMATRIX m = Identity();
    m._11 = std::cos(angle) * scale, m._13 = -std::sin(angle) * scale;
    m._22 = scale;
    m._31 = std::sin(angle) * scale, m._33 = std::cos(angle) * scale;
    m._41 = x, m._42 = y, m._43 = z;
    return m;
}

D3DMATRIX PerspectiveLH(float fovY, float aspect, float zn, float zf)
{
    D3DMATRIX m = {};
    const float ys = 1.f / std::tan(fovY / 2), xs = ys / aspect;
    m._11 = xs, m._22 = ys, m._33 = zf / (zf - zn), m._34 = 1, m._43 = -zn * zf / (zf - zn);
    return m;
}

class LeanProgramTest : public DeviceTest {
protected:
    // A square of side 1 in the xy plane facing -z, lit by one directional light.
    void DrawPlacedSquare()
    {
        const SLitVertex v[6] = {{-0.5f, 0.5f, 0, 0, 0, -1}, {0.5f, 0.5f, 0, 0, 0, -1},   {-0.5f, -0.5f, 0, 0, 0, -1},
                                 {0.5f, 0.5f, 0, 0, 0, -1},  {0.5f, -0.5f, 0, 0, 0, -1}, {-0.5f, -0.5f, 0, 0, 0, -1}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SLitVertex)), D3D_OK);
    }

    void SetUpPlacedScene()
    {
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        D3DMATERIAL9 material = {};
        material.Diffuse = {0.5f, 0.25f, 1.f, 1.f};
        material.Ambient = {0.2f, 0.4f, 0.6f, 1.f};
        material.Emissive = {0.1f, 0.f, 0.f, 1.f};
        m_Device->SetMaterial(&material);
        m_Device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(51, 51, 51));
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.f, 1.f, 0.5f, 1.f};
        light.Ambient = {0.1f, 0.1f, 0.1f, 1.f};
        light.Direction = {0.f, 0.f, 1.f};
        m_Device->SetLight(0, &light);
        m_Device->LightEnable(0, TRUE);
        m_World = Placement(0.4f, 1.5f, 0.3f, -0.2f, 0.5f);
        m_View = Placement(-0.4f, 1.f, -0.1f, 0.1f, 2.f);
        m_Projection = PerspectiveLH(1.f, 1.f, 0.5f, 50.f);
        m_Device->SetTransform(D3DTS_WORLD, &m_World);
        m_Device->SetTransform(D3DTS_VIEW, &m_View);
        m_Device->SetTransform(D3DTS_PROJECTION, &m_Projection);
    }

    // Where Direct3D puts a model-space point on the 64 x 64 screen.
    void ScreenOf(float x, float y, float z, int& sx, int& sy) const
    {
        const D3DMATRIX all = Product(Product(m_World, m_View), m_Projection);
        const float cx = x * all._11 + y * all._21 + z * all._31 + all._41;
        const float cy = x * all._12 + y * all._22 + z * all._32 + all._42;
        const float cw = x * all._14 + y * all._24 + z * all._34 + all._44;
        sx = static_cast<int>(std::floor((cx / cw + 1.f) * 0.5f * kWidth));
        sy = static_cast<int>(std::floor((1.f - cy / cw) * 0.5f * kHeight));
    }

    D3DMATRIX m_World = {}, m_View = {}, m_Projection = {};
};

}  // namespace

// The lean program takes the world-view-projection product from the device;
// vertex fog needs the camera-space position and takes the full road. With
// fog that starts far away both must draw the same pixels, where Direct3D's
// transforms put them and in the colour of its lighting equation.
TEST_F(LeanProgramTest, CombinedMatricesDrawWhatTheSeparateOnesDraw)
{
    SetUpPlacedScene();
    std::vector<uint32_t> images[2];
    for (int road = 0; road < 2; ++road) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_FOGENABLE, road == 1);
        m_Device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        m_Device->SetRenderState(D3DRS_FOGSTART, FloatBits(1000.f));
        m_Device->SetRenderState(D3DRS_FOGEND, FloatBits(2000.f));
        DrawPlacedSquare();
        images[road] = Pixels();
    }
    int covered = 0, differing = 0;
    for (size_t i = 0; i < images[0].size(); ++i) {
        covered += (images[0][i] & 0xffffff) != 0;
        differing += !ColorNear(images[0][i], images[1][i], 1);
    }
    EXPECT_GT(covered, 200);
    EXPECT_EQ(differing, 0);

    // The square's centre. The world turns the square by 0.4 and the view
    // turns everything back, so the light along world z meets it at 0.4; the
    // scaled world shortens the normal, which is not normalised, by 1.5.
    int cx, cy, ox, oy;
    ScreenOf(0, 0, 0, cx, cy);
    ScreenOf(0.7f, 0, 0, ox, oy);
    const float nDotL = std::cos(0.4f) / 1.5f;
    const float r = 0.1f + 0.2f * (0.2f + 0.1f) + 0.5f * 1.f * nDotL;
    const float g = 0.4f * 0.3f + 0.25f * 1.f * nDotL;
    const float b = 0.6f * 0.3f + 1.f * 0.5f * nDotL;
    auto color = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(v, 1.f) * 255.f)); };
    const uint32_t expected = (color(r) << 16) | (color(g) << 8) | color(b);
    EXPECT_TRUE(ColorNear(images[0][static_cast<size_t>(cy) * kWidth + cx], expected));
    ASSERT_TRUE(ox >= 0 && ox < kWidth && oy >= 0 && oy < kHeight);
    EXPECT_TRUE(ColorNear(images[0][static_cast<size_t>(oy) * kWidth + ox], 0));
}

// Pre-transformed vertices are screen pixels whatever the viewport; the
// viewport only clips them.
TEST_F(LeanProgramTest, ScreenVerticesStayOnTheirPixelsInAnOffsetViewport)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    const D3DVIEWPORT9 viewport = {16, 8, 40, 48, 0.25f, 0.75f};
    ASSERT_EQ(m_Device->SetViewport(&viewport), D3D_OK);
    DrawScreen(Quad(20, 12, 30, 40, D3DCOLOR_XRGB(0, 255, 0)));
    EXPECT_TRUE(ColorNear(Pixel(20, 12), D3DCOLOR_XRGB(0, 255, 0)));
    EXPECT_TRUE(ColorNear(Pixel(29, 39), D3DCOLOR_XRGB(0, 255, 0)));
    EXPECT_TRUE(ColorNear(Pixel(19, 20), 0));
    EXPECT_TRUE(ColorNear(Pixel(30, 20), 0));
    EXPECT_TRUE(ColorNear(Pixel(25, 11), 0));
    EXPECT_TRUE(ColorNear(Pixel(25, 40), 0));
    // Outside the viewport nothing is drawn.
    DrawScreen(Quad(0, 0, 64, 64, D3DCOLOR_XRGB(255, 0, 0)));
    EXPECT_TRUE(ColorNear(Pixel(8, 30), 0));
    EXPECT_TRUE(ColorNear(Pixel(30, 4), 0));
    EXPECT_TRUE(ColorNear(Pixel(40, 30), D3DCOLOR_XRGB(255, 0, 0)));
}

// The specular colour is a varying only when something reads it: a stage
// argument with the specular sum off, and fog taken from its alpha.
TEST_F(LeanProgramTest, SpecularColourReachesTheStagesAndTheFogThatReadIt)
{
    struct SCase {
        bool fog;
        DWORD colorArg;
        uint32_t expected;
    };
    const D3DCOLOR diffuse = D3DCOLOR_XRGB(200, 0, 0), specular = D3DCOLOR_ARGB(0x40, 0, 160, 80);
    const SCase cases[] = {
        {false, D3DTA_SPECULAR, D3DCOLOR_XRGB(0, 160, 80)},
        {false, D3DTA_DIFFUSE, D3DCOLOR_XRGB(200, 0, 0)},
        // Fog keeps specular alpha's share of the colour: 0x40 / 255 of red, the rest fog blue.
        {true, D3DTA_DIFFUSE, D3DCOLOR_XRGB(50, 0, 191)},
    };
    for (const SCase& c : cases) {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        m_Device->SetRenderState(D3DRS_FOGENABLE, c.fog);
        m_Device->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_XRGB(0, 0, 255));
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg);
        const SSpecularVertex v[3] = {{0, 0, 0.5f, 1, diffuse, specular},
                                      {64, 0, 0.5f, 1, diffuse, specular},
                                      {0, 64, 0.5f, 1, diffuse, specular}};
        ASSERT_EQ(m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR), D3D_OK);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SSpecularVertex)), D3D_OK);
        EXPECT_TRUE(ColorNear(Pixel(10, 10), c.expected)) << c.fog << " " << c.colorArg;
    }
}
