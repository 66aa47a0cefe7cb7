// What the device keeps from draw to draw to spare GL calls — programs'
// uniforms, vertex arrays of each layout, the ring of draws from memory, the
// shadow of bound names — must never let a draw see stale state.
#include "DeviceFixture.h"

#include "Core/DebugSystem.h"
#include "Core/Report.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Matches a FLOAT4 POSITIONT element at offset 0, so its size of 16 bytes is also the stream's
// stride. The position is already in pixels, and rhw stays 1 in these tests.
struct SPosition {
    float x, y, z, rhw;
};

// Laid out as D3DFVF_XYZ | D3DFVF_DIFFUSE demands: position first, colour straight after it.
// Reordering the members would break DrawSquare without a compile error.
struct SColorVertex {
    float x, y, z;
    D3DCOLOR color;
};

// Laid out as D3DFVF_XYZ | D3DFVF_NORMAL demands. There is no colour in it, so what reaches the
// screen comes from the light and the material.
struct SLit {
    float x, y, z, nx, ny, nz;
};

// Scales x and y by s, leaves z alone and then moves x by tx. Direct3D multiplies row vectors from
// the left, so the translation sits in the fourth row, in _41. Scaling(1, 0) is the identity.
D3DMATRIX Scaling(float s, float tx)
{
    D3DMATRIX m = {};
    m._11 = m._22 = s;
    m._33 = m._44 = 1;
    m._41 = tx;
    return m;
}

// Gives a 1x1 texture of one colour, or null if it can't be created. The caller owns the reference
// and has to release it.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR color)
{
    IDirect3DTexture9* texture = nullptr;
    if (device->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK)
        return nullptr;
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<D3DCOLOR*>(locked.pBits) = color;
    texture->UnlockRect(0);
    return texture;
}

// Makes a managed buffer and fills it with a copy of the data, so the source array need not
// outlive the call. The size is in bytes, not elements. It is created with FVF 0: the layout comes
// from the vertex declaration set at the draw. Null means creation failed; otherwise the caller
// owns the reference.
template <class T>
IDirect3DVertexBuffer9* BufferOf(IDirect3DDevice9* device, const T* data, UINT bytes)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr) != D3D_OK)
        return nullptr;
    void* p;
    // Offset 0 with size 0 locks the whole buffer.
    buffer->Lock(0, 0, &p, 0);
    std::memcpy(p, data, bytes);
    buffer->Unlock();
    return buffer;
}

class DeviceStateReuseTest : public DeviceTest {
protected:
    // Starts a test from black with the depth at 1, and makes the vertex colour the pixel's
    // colour: lighting is off, since these vertices have no normals, and stage 0 passes its second
    // argument, the diffuse colour, straight through. Culling is off, so the winding of the
    // squares doesn't matter.
    void Unlit()
    {
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }

    // A square of clip space through the world, view and projection transforms.
    void DrawSquare(float half, D3DCOLOR color)
    {
        // Two triangles that share a diagonal. With half = 0.25 and identity transforms the square
        // covers the middle quarter of the width, pixels 24 to 40 of 64.
        const SColorVertex v[6] = {{-half, half, 0.5f, color}, {half, half, 0.5f, color},  {-half, -half, 0.5f, color},
                                   {half, half, 0.5f, color},  {half, -half, 0.5f, color}, {-half, -half, 0.5f, color}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // ASSERT in a helper only leaves the helper: the test that called it goes on to its own
        // pixel checks.
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SColorVertex)), D3D_OK);
    }
};

}  // namespace

// Draws with one program, changes a transform while another is in use, then returns to the first.
// If the first program kept its old uniforms, the second square would land where the first did.
TEST_F(DeviceStateReuseTest, AProgramTakenUpAgainSeesTheTransformsSetMeanwhile)
{
    Unlit();
    // A shift of 0.5 in clip space is a quarter of the width: on a target 64 pixels wide the
    // squares are centred on x = 16 and x = 48.
    const D3DMATRIX left = Scaling(1, -0.5f), right = Scaling(1, 0.5f), identity = Scaling(1, 0);
    m_Device->SetTransform(D3DTS_WORLD, &left);
    DrawSquare(0.25f, D3DCOLOR_XRGB(255, 0, 0));
    // The world moves, then a pre-transformed draw uses another program.
    m_Device->SetTransform(D3DTS_WORLD, &right);
    // Screen-space vertices take no part in the transforms. The small green corner is checked too,
    // to show that this draw really happened between the others.
    DrawScreen(Quad(0, 0, 2, 2, D3DCOLOR_XRGB(0, 255, 0)));
    DrawSquare(0.25f, D3DCOLOR_XRGB(0, 0, 255));
    // Red must survive here. With the old world matrix the blue square would cover it, and pixel
    // 48 would stay black.
    EXPECT_TRUE(ColorNear(Pixel(16, 32), 0xff0000));
    EXPECT_TRUE(ColorNear(Pixel(48, 32), 0x0000ff));
    EXPECT_TRUE(ColorNear(Pixel(0, 0), 0x00ff00));

    // The same again for the projection. A square of half 0.5 shrinks to 0.25, so it covers pixels
    // 24 to 40 of 64.
    const D3DMATRIX half = Scaling(0.5f, 0);
    m_Device->SetTransform(D3DTS_WORLD, &identity);
    m_Device->SetTransform(D3DTS_PROJECTION, &half);
    DrawScreen(Quad(0, 0, 2, 2, D3DCOLOR_XRGB(0, 255, 0)));
    // Removes the squares of the first part, so that what is read below comes from the yellow draw
    // alone.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    DrawSquare(0.5f, D3DCOLOR_XRGB(255, 255, 0));
    EXPECT_TRUE(ColorNear(Pixel(32, 32), 0xffff00));
    // Outside the halved square but inside the unhalved one, which would reach from 16 to 48.
    // Yellow here would mean the new projection was missed.
    EXPECT_TRUE(ColorNear(Pixel(20, 32), 0));
}

// Draws the same lit square several times and changes one lighting input at a time. Lighting is
// left at its Direct3D default, which is on, so Unlit isn't called here.
TEST_F(DeviceStateReuseTest, ChangesOfLightMaterialAndAmbientReachTheNextDraw)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // With lighting on, the diffuse argument is the result of the lighting sum, not a colour from
    // the vertex.
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    // The light travels along +z and the normals point along -z, so the cosine is 1 and the
    // diffuse term is simply light times material.
    light.Direction = {0, 0, 1};
    D3DMATERIAL9 material = {};
    // The ambient reflectance stays 1 throughout; the steps alter only the green of Diffuse. That
    // lets the ambient step show up in green once the diffuse green is 0.
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    m_Device->SetMaterial(&material);
    // The full set of inputs for one draw and the colour they must give. The text in change is
    // printed on failure and names the input that differs from the step before.
    struct SStep {
        const char* change;
        float lightRed, materialGreen;
        D3DCOLOR ambient;
        uint32_t expected;
    };
    // Steps build on each other. Halving the light's red gives 0.5 * 255, about 0x80. Zero
    // material green takes green to 0. An ambient of 64 then adds 64 * 1 = 0x40 to green, which
    // gives 0x8040ff. The second step repeats the first, so setting equal values must change
    // nothing.
    const SStep steps[] = {
        {"first draw", 1.f, 1.f, 0, 0xffffff},
        {"the same values again", 1.f, 1.f, 0, 0xffffff},
        {"light", 0.5f, 1.f, 0, 0x80ffff},
        {"material", 0.5f, 0.f, 0, 0x8000ff},
        {"ambient", 0.5f, 0.f, D3DCOLOR_XRGB(0, 64, 0), 0x8040ff},
    };
    for (const SStep& step : steps) {
        light.Diffuse.r = step.lightRed;
        material.Diffuse.g = step.materialGreen;
        // All three inputs are set at each step, changed or not, so the device also gets repeated
        // values next to the new one.
        m_Device->SetLight(0, &light);
        m_Device->SetMaterial(&material);
        m_Device->SetRenderState(D3DRS_AMBIENT, step.ambient);
        // Covers the whole of clip space. There is no clear between the steps: each square lies at
        // the same depth as the last and relies on Direct3D's default less-or-equal depth test to
        // replace it.
        const SLit v[6] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1},  {-1, -1, 0.5f, 0, 0, -1},
                           {1, 1, 0.5f, 0, 0, -1},  {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
        m_Device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SLit)), D3D_OK);
        EXPECT_TRUE(ColorNear(Pixel(32, 32), step.expected)) << step.change;
    }
}

// Switches between a layout with two streams and one with a single stream, and changes the buffers
// in between. A vertex array remembered for a layout must be brought up to date with the buffers
// bound now, not those of its last draw.
TEST_F(DeviceStateReuseTest, LayoutsTakingTurnsDrawFromTheirOwnStreams)
{
    Unlit();
    // Two streams: positions and colours apart.
    const SPosition leftSquare[6] = {{0, 0, 0.5f, 1}, {8, 0, 0.5f, 1}, {0, 8, 0.5f, 1},
                                     {8, 0, 0.5f, 1}, {8, 8, 0.5f, 1}, {0, 8, 0.5f, 1}};
    // The same 8x8 square moved to x = 40 to 48, so a pixel tells which buffer was read.
    SPosition rightSquare[6];
    for (int i = 0; i < 6; ++i)
        rightSquare[i] = {leftSquare[i].x + 40, leftSquare[i].y, 0.5f, 1};
    const D3DCOLOR reds[6] = {0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000};
    // One stream: position and colour together.
    struct SInterleaved {
        // Four floats take 16 bytes, which is the offset of the colour element in the declaration
        // for one stream.
        float x, y, z, rhw;
        D3DCOLOR color;
    };
    // Green, at x = 20 to 28, clear of both red squares.
    SInterleaved middle[6];
    for (int i = 0; i < 6; ++i)
        middle[i] = {leftSquare[i].x + 20, leftSquare[i].y, 0.5f, 1, 0xff00ff00};
    IDirect3DVertexBuffer9* left = BufferOf(m_Device, leftSquare, sizeof(leftSquare));
    IDirect3DVertexBuffer9* right = BufferOf(m_Device, rightSquare, sizeof(rightSquare));
    IDirect3DVertexBuffer9* colors = BufferOf(m_Device, reds, sizeof(reds));
    IDirect3DVertexBuffer9* interleaved = BufferOf(m_Device, middle, sizeof(middle));
    ASSERT_TRUE(left && right && colors && interleaved);
    // The usage index and offset are 0 in both elements; only the stream number differs. The
    // colours thus advance by their own stride of 4 bytes while the positions advance by 16.
    const D3DVERTEXELEMENT9 apart[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                       {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                       D3DDECL_END()};
    const D3DVERTEXELEMENT9 together[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9 *twoStreams = nullptr, *oneStream = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(apart, &twoStreams), D3D_OK);
    ASSERT_EQ(m_Device->CreateVertexDeclaration(together, &oneStream), D3D_OK);

    m_Device->SetVertexDeclaration(twoStreams);
    m_Device->SetStreamSource(0, left, 0, sizeof(SPosition));
    m_Device->SetStreamSource(1, colors, 0, sizeof(D3DCOLOR));
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // Stream 1 stays bound although this layout doesn't read it. The later return to two streams
    // depends on that, as it sets only stream 0 again.
    m_Device->SetVertexDeclaration(oneStream);
    m_Device->SetStreamSource(0, interleaved, 0, sizeof(SInterleaved));
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // Stream 0 changes while the other layout is in use.
    m_Device->SetVertexDeclaration(twoStreams);
    m_Device->SetStreamSource(0, right, 0, sizeof(SPosition));
    // Wipes the left square drawn earlier. Red at (4, 4) after this could only come from drawing
    // the old buffer once more.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(44, 4), 0xff0000));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0));

    // A draw from memory through a layout, then from a buffer again through it.
    SInterleaved fromMemory[6];
    // Blue, moved down to y = 20 to 28, so it can't be confused with the green square at y = 0 to
    // 8.
    for (int i = 0; i < 6; ++i)
        fromMemory[i] = {leftSquare[i].x, leftSquare[i].y + 20, 0.5f, 1, 0xff0000ff};
    m_Device->SetVertexDeclaration(oneStream);
    ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, fromMemory, sizeof(SInterleaved)), D3D_OK);
    // DrawPrimitiveUP leaves stream 0 unset in Direct3D 9, so the buffer has to be bound again
    // before DrawPrimitive.
    m_Device->SetStreamSource(0, interleaved, 0, sizeof(SInterleaved));
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 24), 0x0000ff));
    // Green shows that the layout went back to reading the buffer after it had read from memory.
    EXPECT_TRUE(ColorNear(Pixel(24, 4), 0x00ff00));

    // Unbound first, so that no reference held through a binding keeps a count above 0 below.
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetStreamSource(1, nullptr, 0, 0);
    m_Device->SetVertexDeclaration(nullptr);
    for (IUnknown* object : std::initializer_list<IUnknown*>{twoStreams, oneStream, left, right, colors, interleaved})
        EXPECT_EQ(object->Release(), 0u);
}

// GL may hand out a freed name again, and an allocator a freed address. A record that the old
// object is still bound would then match the new one and skip the bind or the attribute setup.
TEST_F(DeviceStateReuseTest, ObjectsMadeAfterOthersWereFreedDrawTheirOwnContents)
{
    Unlit();
    // Turns stage 0 from the vertex colour to the texture, against what Unlit set.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    IDirect3DTexture9* red = SolidTexture(m_Device, 0xffff0000);
    ASSERT_NE(red, nullptr);
    m_Device->SetTexture(0, red);
    DrawScreen(Quad(0, 0, 8, 8, 0xffffffff));
    m_Device->SetTexture(0, nullptr);
    // The count must reach 0 here: if the red texture lived on, its name couldn't come back and
    // the test would prove nothing.
    EXPECT_EQ(red->Release(), 0u);
    IDirect3DTexture9* green = SolidTexture(m_Device, 0xff00ff00);
    ASSERT_NE(green, nullptr);
    m_Device->SetTexture(0, green);
    // Covers the red quad exactly, so a draw that still used the old texture would leave red at
    // (4, 4).
    DrawScreen(Quad(0, 0, 8, 8, 0xffffffff));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x00ff00));
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(green->Release(), 0u);

    // The same for a vertex buffer bound with the same offset and stride.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    m_Device->SetVertexDeclaration(declaration);
    const SPosition first[6] = {{0, 0, 0.5f, 1}, {8, 0, 0.5f, 1}, {0, 8, 0.5f, 1},
                                {8, 0, 0.5f, 1}, {8, 8, 0.5f, 1}, {0, 8, 0.5f, 1}};
    SPosition second[6];
    // Moved to 30 to 38 on both axes, away from the first square.
    for (int i = 0; i < 6; ++i)
        second[i] = {first[i].x + 30, first[i].y + 30, 0.5f, 1};
    IDirect3DVertexBuffer9* buffer = BufferOf(m_Device, first, sizeof(first));
    m_Device->SetStreamSource(0, buffer, 0, sizeof(SPosition));
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    // Freed before its successor is created, which gives the new buffer the chance to take over
    // the same name.
    EXPECT_EQ(buffer->Release(), 0u);
    buffer = BufferOf(m_Device, second, sizeof(second));
    // Offset, stride and declaration equal those of the first draw; only the buffer differs.
    m_Device->SetStreamSource(0, buffer, 0, sizeof(SPosition));
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(34, 34), 0xffffff));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0));
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(declaration->Release(), 0u);
}

// Sends enough small draws to wrap the streaming buffer and checks the last colour of each pixel,
// then mixes a very large draw with a small one. Overwriting data that a draw still needs would
// show as wrong pixels.
TEST_F(DeviceStateReuseTest, DrawsFromMemoryStayRightPastTheEndOfTheStreamingBuffer)
{
    Unlit();
    // More than the streaming buffer holds, one pixel a draw: the last draw
    // on each pixel is long past the point where the buffer came round.
    constexpr int kDraws = 30000;
    // Puts the draw's number into its colour: the low byte in red, the next in green, with blue
    // fixed at 7. Draw 300, 0x12c, gives 0xff2c0107. The colours are distinct as long as the
    // number stays below 65536; beyond that the high bits would run into red.
    auto colorOf = [](int i) { return static_cast<D3DCOLOR>(0xff000000u | ((i & 0xff) << 16) | ((i >> 8) << 8) | 7); };
    for (int i = 0; i < kDraws; ++i) {
        // Walks the target row by row and starts again at the top when it is full.
        const float x = static_cast<float>(i % kWidth), y = static_cast<float>((i / kWidth) % kHeight);
        DrawScreen(Quad(x, y, x + 1, y + 1, colorOf(i)));
    }
    const std::vector<uint32_t> pixels = Pixels();
    int wrong = 0;
    for (int p = 0; p < kWidth * kHeight; ++p) {
        // The highest draw number that fell on pixel p. With 64 * 64 = 4096 pixels, p = 0 gives
        // 29999 / 4096 = 7, so draw 28672; p = 1328 gives 28671 / 4096 = 6, so draw 25904. This
        // needs at least one full pass over the target.
        const int last = (kDraws - 1 - p) / (kWidth * kHeight) * (kWidth * kHeight) + p;
        // Compared with a tolerance of 0, since neighbouring draws differ by just 1 in red. Errors
        // are counted, so a failure gives one number and not thousands of messages.
        wrong += !ColorNear(pixels[static_cast<size_t>(p)], colorOf(last) & 0xffffff, 0);
    }
    EXPECT_EQ(wrong, 0);

    // A draw larger than a quarter of the buffer, then a small one.
    std::vector<SScreenVertex> big(60000, SScreenVertex{0, 0, 0.5f, 1, 0xff0000ff, 0, 0});
    const std::vector<SScreenVertex> square = Quad(20, 20, 30, 30, 0xff0000ff);
    // Only the last six vertices form a visible square. The rest all lie on one point, so their
    // triangles have no area. The blue square therefore appears only if the very end of the data
    // arrived.
    std::copy(square.begin(), square.end(), big.end() - 6);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    DrawScreen(big);
    // Checks that small draws still find their own data after the large one.
    DrawScreen(Quad(40, 40, 50, 50, 0xffff0000));
    EXPECT_TRUE(ColorNear(Pixel(25, 25), 0x0000ff));
    EXPECT_TRUE(ColorNear(Pixel(45, 45), 0xff0000));
    EXPECT_TRUE(ColorNear(Pixel(10, 10), 0));
}

// Provokes one failure and checks that it is reported both to the debug output hook and to the log
// file, with the same text.
TEST_F(DeviceStateReuseTest, FailuresAreLibraryErrorsNamingTheDeviceAndTheReportingStatement)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zeldevlogXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    zelcore::InitDebugSystem(zelplat::Utf8ToWide(dir).c_str(), ZW("log.html"));
    std::vector<std::string> texts;
    // The hook gets the vector through its user pointer, so it has to be removed before texts goes
    // out of scope.
    zelplat::SetDebugOutputHook(
        [](const zelplat::wchar16* text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(zelplat::WideToUtf8(text));
        },
        &texts);
    // Two calls that succeed. The exact count of texts below also proves that they report nothing.
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    m_Device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_Device->SaveScreenshot(ZW("/no such directory/shot.png")), E_FAIL);
    zelplat::SetDebugOutputHook(nullptr, nullptr);
    // Logging ends before the file is read back and its directory removed.
    zelcore::GlobalDebugSystem().StopLogging();
    std::ifstream in(dir + "/log.html", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);

    // One error report: its text, its file and line, the line end.
    ASSERT_EQ(texts.size(), 3u);
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the prefix.
    EXPECT_EQ(texts[0].rfind("ERROR: Device. ", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("/no such directory/shot.png"), std::string::npos) << texts[0];
    // The place named must be the statement in the device's code that reports the failure, not a
    // shared reporting helper.
    EXPECT_NE(texts[1].find("GLSwapChain.cpp Line: "), std::string::npos) << texts[1];
    EXPECT_NE(log.find(texts[0]), std::string::npos) << log;
    EXPECT_NE(log.find(texts[1]), std::string::npos) << log;
}
