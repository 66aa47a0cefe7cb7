// Statistics, reference counts, device loss and reset, screenshots, queries
// and texture loading.
#include "DeviceFixture.h"

#include "Platform/Device/D3DX9.h"
#include "Platform/Device/GL/PngWriter.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Text/WideConvert.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// The tests follow a device through its life: counted calls, references held by children and
// bindings, loss and reset, and what is left in screenshots, queries, textures and locked
// surfaces. Most use the fixture's windowed device. The focus test replaces it with a full-screen
// one, and the adapter test works without the fixture. Order matters throughout: objects are
// unbound and released before the teardown checks the device's count, and default-pool objects
// must go before a Reset.
TEST_F(DeviceTest, StatisticsCountEveryCallPerFrameAndInTotal)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);  // unchanged, still counted
    m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTexture(0, nullptr);
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.f;
    m_Device->SetTransform(D3DTS_VIEW, &identity);
    D3DMATERIAL9 material = {};
    m_Device->SetMaterial(&material);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    m_Device->SetLight(0, &light);
    m_Device->LightEnable(0, TRUE);
    // Light 1 has had no SetLight. The call still counts as a light enable, while the count of
    // lights stays at 1.
    m_Device->LightEnable(1, FALSE);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(0, 0, 4, 4, 0));  // one FVF, one draw of two triangles
    DrawScreen(Quad(0, 0, 4, 4, 0));
    ASSERT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Comes after Present, so it belongs to the next frame: the finished frame holds 2 render
    // states and the total 3.
    m_Device->SetRenderState(D3DRS_ZENABLE, FALSE);

    SDeviceStatistics frame = {}, total = {};
    // TRUE asks for the last presented frame and FALSE for the running total.
    ASSERT_EQ(m_Device->GetStatistics(&frame, TRUE), D3D_OK);
    ASSERT_EQ(m_Device->GetStatistics(&total, FALSE), D3D_OK);
    EXPECT_EQ(frame.RenderStates, 2u);
    EXPECT_EQ(frame.SamplerStates, 1u);
    EXPECT_EQ(frame.TextureStageStates, 1u);
    EXPECT_EQ(frame.Textures, 1u);
    EXPECT_EQ(frame.StreamSources, 1u);
    EXPECT_EQ(frame.FVFs, 2u);
    EXPECT_EQ(frame.Declarations, 0u);
    EXPECT_EQ(frame.Transforms, 1u);
    EXPECT_EQ(frame.Materials, 1u);
    EXPECT_EQ(frame.Lights, 1u);
    EXPECT_EQ(frame.LightEnables, 2u);
    EXPECT_EQ(frame.Draws, 2u);
    // Two draws of two triangles each.
    EXPECT_EQ(frame.Primitives, 4u);
    EXPECT_EQ(total.RenderStates, 3u);
    EXPECT_EQ(total.Draws, 2u);
    EXPECT_EQ(m_Device->GetStatistics(nullptr, TRUE), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ReleaseReturnsWhatRemainsAndChildrenHoldTheDevice)
{
    EXPECT_EQ(m_Device->AddRef(), 2u);
    EXPECT_EQ(m_Device->Release(), 1u);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_Device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    EXPECT_EQ(m_Device->AddRef(), 3u);  // the buffer holds one
    EXPECT_EQ(m_Device->Release(), 2u);
    m_Device->SetStreamSource(0, buffer, 0, 16);
    EXPECT_EQ(buffer->AddRef(), 2u);  // the binding is not counted
    EXPECT_EQ(buffer->Release(), 1u);
    // The caller's count is 0 now, but the binding keeps the object itself alive.
    EXPECT_EQ(buffer->Release(), 0u);
    // Still bound, so still readable through the device.
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 1, stride = 0;
    ASSERT_EQ(m_Device->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, buffer);
    EXPECT_EQ(stride, 16u);
    // GetStreamSource added a reference for the caller, which took the count from 0 to 1 and is
    // given back here.
    EXPECT_EQ(bound->Release(), 0u);
    m_Device->SetStreamSource(0, nullptr, 0, 0);
}

TEST_F(DeviceTest, VertexBufferLocksCheckTheirRange)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_Device->CreateVertexBuffer(32, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    // Ends exactly on the last byte, 16 + 16 = 32, and so is allowed.
    EXPECT_EQ(buffer->Lock(16, 16, &data, 0), D3D_OK);
    // A size of 0 asks for the whole buffer, which would be fine if the first lock were not still
    // open.
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);  // already locked
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    // One byte too many: 16 + 17 = 33.
    EXPECT_EQ(buffer->Lock(16, 17, &data, 0), D3DERR_INVALIDCALL);
    // The offset alone is past the end, so the size of 0 does not save it. A refused lock leaves
    // the buffer unlocked, and no Unlock follows.
    EXPECT_EQ(buffer->Lock(33, 0, &data, 0), D3DERR_INVALIDCALL);
    D3DVERTEXBUFFER_DESC desc;
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 32u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DeviceTest, DrawFromBuffersAcrossStreamsWithOffsets)
{
    struct SPosition {
        float x, y, z, rhw;
    };
    // Entry 0 is a filler that the draw skips by starting at vertex 1. Taking it by mistake would
    // pull a corner to the zero position and, in the colours, to black.
    const SPosition positions[7] = {{}, {0, 0, 0.5f, 1}, {8, 0, 0.5f, 1}, {0, 8, 0.5f, 1},
                                    {8, 0, 0.5f, 1}, {8, 8, 0.5f, 1}, {0, 8, 0.5f, 1}};
    // The start vertex applies to every stream, so the colours are read from index 1 on too.
    const D3DCOLOR colors[7] = {0, 0xff00ff00, 0xff00ff00, 0xff00ff00, 0xff00ff00, 0xff00ff00, 0xff00ff00};
    IDirect3DVertexBuffer9* streams[2] = {};
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof(positions), 0, 0, D3DPOOL_DEFAULT, &streams[0], nullptr), D3D_OK);
    // The 4 extra bytes go in front of the colours, which are written from byte 4 on. Vertex 1
    // then reads its colour at 4 + 1 * 4 = 8, and vertex 6 ends at 32, the last byte of the
    // buffer.
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof(colors) + 4, 0, 0, D3DPOOL_DEFAULT, &streams[1], nullptr), D3D_OK);
    void* data;
    streams[0]->Lock(0, 0, &data, 0);
    std::memcpy(data, positions, sizeof(positions));
    streams[0]->Unlock();
    streams[1]->Lock(4, sizeof(colors), &data, 0);
    std::memcpy(data, colors, sizeof(colors));
    streams[1]->Unlock();
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    UINT count = 0;
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    // The end marker counts as an element.
    EXPECT_EQ(count, 3u);
    m_Device->SetVertexDeclaration(declaration);
    m_Device->SetStreamSource(0, streams[0], 0, sizeof(SPosition));
    m_Device->SetStreamSource(1, streams[1], 4, sizeof(D3DCOLOR));
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    // Start vertex and stream offset add up: positions begin at byte 16 of stream 0, colours at
    // byte 8 of stream 1.
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x00ff00));
    // Without its buffer the colour reads as the default white.
    m_Device->SetStreamSource(1, nullptr, 0, 0);
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xffffff));
    // 99 is not one of the D3DDECLTYPE values, so the declaration has to fail when it is created
    // and not at a later draw.
    const D3DVERTEXELEMENT9 bad[] = {{0, 0, 99, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* refused = nullptr;
    EXPECT_EQ(m_Device->CreateVertexDeclaration(bad, &refused), D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    // Both the stream and the declaration are unbound before the last references go.
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(declaration->Release(), 0u);
    EXPECT_EQ(streams[0]->Release(), 0u);
    EXPECT_EQ(streams[1]->Release(), 0u);
}

TEST_F(DeviceTest, LossRoadRunsFromPresentThroughReset)
{
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    managed->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xff123456;
    managed->UnlockRect(0);
    // This buffer is here to stand in the way of the first Reset. The managed texture, by
    // contrast, may live through it.
    IDirect3DVertexBuffer9* volatileBuffer = nullptr;
    ASSERT_EQ(m_Device->CreateVertexBuffer(16, 0, 0, D3DPOOL_DEFAULT, &volatileBuffer, nullptr), D3D_OK);

    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    ASSERT_EQ(m_Device->SimulateDeviceLoss(), D3D_OK);
    // Present is where the loss is first told. The next TestCooperativeLevel already says that a
    // reset is possible.
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Calls during the loss succeed without drawing.
    EXPECT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0), D3D_OK);
    // A default-pool resource still alive refuses the reset.
    D3DPRESENT_PARAMETERS params = m_Params;
    EXPECT_EQ(m_Device->Reset(&params), D3DERR_INVALIDCALL);
    // The refused Reset changed nothing, so it can be tried again once the buffer is gone.
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(volatileBuffer->Release(), 0u);
    ASSERT_EQ(m_Device->Reset(&params), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // States are back to their defaults and the managed texture kept its texel.
    DWORD lighting = 0;
    m_Device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTexture(0, managed);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(0, 0, 4, 4, 0));
    // The texel was written before the loss and nobody wrote it again, so the device has to
    // restore managed textures from its own copy.
    EXPECT_TRUE(ColorNear(Pixel(1, 1), 0x123456));
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(DeviceTest, FullScreenDeviceIsLostWhileItsWindowHasNoFocus)
{
    // The fixture's windowed device makes way for a full-screen one. The pointer is cleared so
    // that TearDown skips it if the creation fails.
    m_Device->Release();
    m_Device = nullptr;
    D3DPRESENT_PARAMETERS params = m_Params;
    params.Windowed = FALSE;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    ASSERT_EQ(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &params, &m_Device),
              D3D_OK);
    // SDL's focus events reach the device through the window layer's pump.
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(zelplat::SdlWindowOf(m_Window));
    // The empty loop is enough, since peeking is what hands SDL's events to the window layer. The
    // messages are taken out and not dispatched, so the device learns of the focus without the
    // window procedure being run from here.
    const auto pushAndPump = [&](Uint8 kind) {
        event.window.event = kind;
        SDL_PushEvent(&event);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    };
    // Sets a known starting point: the window has the focus and the device works.
    pushAndPump(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    pushAndPump(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // While the focus is away a Reset is refused with the same code, not with D3DERR_INVALIDCALL.
    // It succeeds after the focus has come back.
    EXPECT_EQ(m_Device->Reset(&params), D3DERR_DEVICELOST);
    pushAndPump(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_Device->Reset(&params), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    // Empties SDL's queue so that no event left over here reaches a later test.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(DeviceTest, ScreenshotSavesTheLastPresentedImageTopRowFirst)
{
    const std::string path = testing::TempDir() + "device_screenshot.png";
    EXPECT_EQ(m_Device->SaveScreenshot(zelplat::Utf8ToWide(path).c_str()), E_FAIL);  // nothing presented yet
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.f, 0);
    // One red row at the top of a blue image tells which way up the file is written.
    const D3DRECT top = {0, 0, kWidth, 1};
    m_Device->Clear(1, &top, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.f, 0);
    ASSERT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.f, 0);  // not presented
    // The back buffer is green by now, so a screenshot taken from it and not from the presented
    // image would fail the checks.
    ASSERT_EQ(m_Device->SaveScreenshot(zelplat::Utf8ToWide(path).c_str()), D3D_OK);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    zelplat::DecodedImage image;
    ASSERT_TRUE(zelplat::DecodeImage(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.width, static_cast<uint32_t>(kWidth));
    ASSERT_EQ(image.height, static_cast<uint32_t>(kHeight));
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.levels[0].data());
    EXPECT_TRUE(ColorNear(pixels[0], 0xff0000, 0));
    // Element 128 is the first pixel of row 2, below the red line. PNG loses nothing, so both
    // checks use a tolerance of 0.
    EXPECT_TRUE(ColorNear(pixels[kWidth * 2], 0x0000ff, 0));
    std::remove(path.c_str());
}

TEST_F(DeviceTest, EventQueryCompletesAfterTheCommandsBeforeIt)
{
    IDirect3DQuery9* query = nullptr;
    EXPECT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3DERR_NOTAVAILABLE);
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    BOOL done = FALSE;
    HRESULT result;
    // S_FALSE means that the commands are not finished yet. The flush flag sends them on their
    // way, without which this loop could wait for work that was still queued.
    while ((result = query->GetData(&done, sizeof(done), D3DGETDATA_FLUSH)) == S_FALSE) {
    }
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(done, TRUE);
    EXPECT_EQ(query->Release(), 0u);
}

TEST_F(DeviceTest, TexturesFromImageFilesKeepTheirSizeAndFullChain)
{
    const std::string path = testing::TempDir() + "device_texture.png";
    // 8 pixels by 4 rows with 4 bytes each, opaque white until the next line changes one red
    // value.
    std::vector<uint8_t> rgba(8 * 4 * 4, 0xff);
    rgba[0] = 0x10;  // first pixel: red 0x10, green, blue, alpha 0xff
    ASSERT_TRUE(zelplat::WritePng(path, 8, 4, rgba.data()));
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(m_Device, bytes.data(), static_cast<UINT>(bytes.size()), &texture),
              D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // The chain runs 8x4, 4x2, 2x1, 1x1: the shorter side stays at 1 while the longer one goes on
    // halving.
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 32);
    // The file's bytes are 10 ff ff ff in the order red, green, blue, alpha. In the texture red
    // sits in bits 16 to 23, so the loader has to reorder them.
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xff10ffffu);
    texture->UnlockRect(0);
    EXPECT_EQ(texture->Release(), 0u);

    // A PNG's signature and header chunk take 8 + 25 = 33 bytes. Cutting at 40 leaves a readable
    // size and no pixel data, so the failure comes from the missing image and not from an unknown
    // file type.
    const std::vector<char> corrupt(bytes.begin(), bytes.begin() + 40);
    texture = reinterpret_cast<IDirect3DTexture9*>(1);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(m_Device, corrupt.data(), static_cast<UINT>(corrupt.size()), &texture),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(DeviceTest, TextureFormatsSampleAsDirect3DReadsThem)
{
    struct SCase {
        D3DFORMAT format;
        uint32_t texel;  // little-endian bytes of one texel
        uint32_t expected;
    };
    // The packed cases set whole channels to ones, so widening must give 0xff: 0xf800 is the five
    // red bits of R5G6B5, and 0xff0f is alpha, red and blue of A4R4G4B4. X8R8G8B8 has a zero top
    // byte that must not matter. L8 repeats its value over red, green and blue, A8L8 keeps
    // luminance in the low byte, and A8 has no colour and reads as black.
    const SCase cases[] = {
        {D3DFMT_A8R8G8B8, 0xff102030, 0x102030}, {D3DFMT_X8R8G8B8, 0x00102030, 0x102030},
        {D3DFMT_R5G6B5, 0xf800, 0xff0000},       {D3DFMT_A4R4G4B4, 0xff0f, 0xff00ff},
        {D3DFMT_A1R5G5B5, 0x801f, 0x0000ff},     {D3DFMT_X1R5G5B5, 0x03e0, 0x00ff00},
        {D3DFMT_L8, 0x80, 0x808080},             {D3DFMT_A8L8, 0xff40, 0x404040},
        {D3DFMT_A8, 0xff, 0x000000},
    };
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    for (const SCase& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        // One row of one texel, so Pitch is the texel's size of 1, 2 or 4 bytes. The copy takes
        // the low bytes of the value first, which relies on a little-endian machine.
        std::memcpy(locked.pBits, &c.texel, static_cast<size_t>(locked.Pitch));
        texture->UnlockRect(0);
        m_Device->SetTexture(0, texture);
        // The binding keeps the texture alive for the draw, until the next SetTexture on this
        // stage replaces it.
        texture->Release();
        // Grey differs from every expected colour by more than the tolerance, so a draw that did
        // nothing cannot pass, not even for the black A8 case.
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x777777, 1.f, 0);
        DrawScreen(Quad(0, 0, 4, 4, 0));
        EXPECT_TRUE(ColorNear(Pixel(1, 1), c.expected, 4)) << c.format;
    }
    m_Device->SetTexture(0, nullptr);
    // A DXT1 block of one colour: colour 0 = pure green, every index 0.
    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
    EXPECT_EQ(dxt->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // For DXT1 the pitch counts a row of 4x4 blocks, and the level is one block of 8 bytes wide.
    EXPECT_EQ(locked.Pitch, 8);
    // The first two bytes are 0x07e0 in little-endian order, the six green bits of a 5-6-5 colour.
    // Colour 0 is greater than colour 1, which selects the opaque four-colour mode.
    const uint8_t block[8] = {0xe0, 0x07, 0x00, 0x00, 0, 0, 0, 0};
    std::memcpy(locked.pBits, block, sizeof(block));
    dxt->UnlockRect(0);
    m_Device->SetTexture(0, dxt);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(0, 0, 4, 4, 0));
    EXPECT_TRUE(ColorNear(Pixel(1, 1), 0x00ff00, 4));
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(dxt->Release(), 0u);
    IDirect3DTexture9* refused = nullptr;
    EXPECT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &refused, nullptr), D3DERR_INVALIDCALL);
}

TEST(Direct3DTest, AdapterAnswersFromTheDisplayModes)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION + 1), nullptr);
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    ASSERT_GT(count, 0u);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GT(mode.RefreshRate, 0u);
    // Valid mode indices run from 0 to count - 1, so count itself is the first one refused.
    EXPECT_EQ(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_A2R10G10B10), 0u);
    // The third argument is the display format and the fourth the back buffer format. An alpha
    // channel may be added to an X8R8G8B8 display, while another colour depth is refused.
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A2R10G10B10, D3DFMT_A2R10G10B10, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8), D3D_OK);
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D15S1),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5), D3D_OK);
    D3DCAPS9 caps;
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    D3DPRESENT_PARAMETERS params = {};
    params.Windowed = TRUE;
    // Neither the focus window nor the one in the zeroed parameters is given, so there is nothing
    // to put the device on.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(DeviceTest, OnlyALockableBackBufferLocksAndThenReadsWhatWasDrawn)
{
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
    // Direct3D 9 refuses a Reset while a back buffer reference is held, so the surface goes back
    // first and is fetched anew afterwards.
    back->Release();

    m_Params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(m_Device->Reset(&m_Params), D3D_OK);
    ASSERT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
    DrawScreen(Quad(8, 8, 24, 24, 0xFFFF0000));
    ASSERT_EQ(m_Device->EndScene(), D3D_OK);

    ASSERT_EQ(m_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "writes would be lost";
    const RECT corner = {8, 8, 16, 16};
    ASSERT_EQ(back->LockRect(&locked, &corner, D3DLOCK_READONLY), D3D_OK);
    // The pitch is that of the whole surface, 64 * 4 = 256 bytes, even though the locked rectangle
    // is 8 pixels wide.
    EXPECT_EQ(locked.Pitch, kWidth * 4);
    const uint32_t* rows = static_cast<const uint32_t*>(locked.pBits);
    // pBits points at the rectangle's corner, so element 0 is pixel (8, 8), and stepping 20 rows
    // and 20 columns from there adds 20 to both coordinates.
    EXPECT_TRUE(ColorNear(rows[0], 0xFF0000));
    EXPECT_TRUE(ColorNear(rows[kWidth * 20 + 20], 0x0000FF)) << "(28, 28) lies outside the quad";
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(back->UnlockRect(), D3D_OK);
    EXPECT_EQ(back->UnlockRect(), D3DERR_INVALIDCALL);
    back->Release();
}
