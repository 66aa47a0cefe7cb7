// Arguments the device refuses with a failure code and a report, where GL
// would read past a buffer, use another context's object or commit gigabytes.
#include "DeviceFixture.h"
#include "FailingAllocations.h"

#include "Platform/Debug/DebugOutput.h"

#include <string>

namespace {

// Each test hands the device arguments at or past a limit and checks two things: the returned
// code, and the text the debug output hook collected in m_Reports. The fixture turns normal debug
// output off and installs the hook after the base fixture has made the device, then undoes both
// before the device goes. Reports pile up over a test, so a search can match text from an earlier
// call unless the test clears them. Refused creations start from a pointer of 1, so a null
// afterwards must have been written by the call.
constexpr UINT kVertices = 6;
constexpr UINT kStride = sizeof(SScreenVertex);

// Runs as the debug output hook, with user pointing at the fixture's m_Reports. Each 16-bit unit
// is cut to a char, which keeps ASCII intact and so suits the English texts the tests search for.
// The newline keeps a search from matching across two reports.
void CaptureReport(const unsigned short* text, void* user)
{
    std::string& reports = *static_cast<std::string*>(user);
    for (; *text; ++text)
        reports.push_back(static_cast<char>(*text));
    reports.push_back('\n');
}

class DeviceArgumentsTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        zelplat::SetDebugOutputEnabled(false);
        // The hook keeps the address of m_Reports, so it must be taken out again before the
        // fixture object dies. TearDown does that first, and whatever the device reports while it
        // is released no longer lands here.
        zelplat::SetDebugOutputHook(CaptureReport, &m_Reports);
    }

    void TearDown() override
    {
        zelplat::SetDebugOutputHook(nullptr, nullptr);
        zelplat::SetDebugOutputEnabled(true);
        DeviceTest::TearDown();
    }

    bool Reported(const char* text) const { return m_Reports.find(text) != std::string::npos; }

    std::string m_Reports;
};

}  // namespace

TEST_F(DeviceArgumentsTest, DrawsNamingVerticesPastAStreamAreRefused)
{
    struct SCase {
        const char* what;
        UINT offset;
        UINT start;
        UINT triangles;
        HRESULT expected;
    };
    // A vertex is 28 bytes and the buffer 168, so a triangle fits while offset + (start + 3) * 28
    // stays within 168. The wrapping starts are picked to look small in 32 bits: 0xfffffffe + 3
    // gives 1, and 153391688 * 28 + 84 is 2^32 + 52, which gives 52. An offset of 172 would make
    // size minus offset wrap instead, and one of 85 leaves 83 bytes where 84 are needed.
    const SCase cases[] = {
        {"every vertex", 0, 0, 2, D3D_OK},
        {"the last three from offset 3 vertices on", 3 * kStride, 0, 1, D3D_OK},
        {"one vertex past the end", 0, 1, 2, D3DERR_INVALIDCALL},
        {"a start that wraps 32 bits with the count", 0, 0xfffffffeu, 1, D3DERR_INVALIDCALL},
        {"a start whose bytes wrap 32 bits", 0, 0x80000000u / kStride * 2, 1, D3DERR_INVALIDCALL},
        {"an offset that leaves part of a vertex", kVertices * kStride - kStride / 2, 0, 1, D3DERR_INVALIDCALL},
        {"an offset past the end", kVertices * kStride + 4, 0, 1, D3DERR_INVALIDCALL},
        {"an offset one byte short of three vertices", 3 * kStride + 1, 0, 1, D3DERR_INVALIDCALL},
    };
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_Device->CreateVertexBuffer(kVertices * kStride, 0, kScreenFVF, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    m_Device->SetFVF(kScreenFVF);
    for (const SCase& c : cases) {
        // Without this a report from an earlier refused case would count for a later one that
        // should stay silent.
        m_Reports.clear();
        m_Device->SetStreamSource(0, buffer, c.offset, kStride);
        EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, c.start, c.triangles), c.expected) << c.what;
        // The report must be there exactly when the draw is refused. The full stop after the name
        // keeps a DrawPrimitiveUP report from matching.
        EXPECT_EQ(Reported("DrawPrimitive."), FAILED(c.expected)) << c.what << ": " << m_Reports;
    }
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DeviceArgumentsTest, DrawsFromMemoryRefuseShortStridesAndOverlongCounts)
{
    const std::vector<SScreenVertex> quad = Quad(0, 0, 8, 8, 0xffffffff);
    m_Device->SetFVF(kScreenFVF);
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), kStride), D3D_OK);
    // A stride shorter than the vertex makes the last one read past the data.
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, quad.data(), 16), D3DERR_INVALIDCALL);
    // The layout set by SetFVF takes 28 bytes a vertex. With a stride of 16 the third vertex
    // starts at byte 32 and ends at 60, while three strides cover just 48.
    EXPECT_TRUE(Reported("DrawPrimitiveUP. A stride of 16 bytes")) << m_Reports;
    D3DCAPS9 caps;
    ASSERT_EQ(m_Device->GetDeviceCaps(&caps), D3D_OK);
    // The count has to be refused before the data is touched: quad holds 6 vertices, and this many
    // triangles would read over three million.
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, caps.MaxPrimitiveCount + 1, quad.data(), kStride),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, caps.MaxPrimitiveCount + 1), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Reported("primitives are more than")) << m_Reports;
}

TEST_F(DeviceArgumentsTest, ObjectsOfAnotherDeviceAreRefused)
{
    // The window class is the one the base fixture registered in SetUp.
    const HWND otherWindow = CreateWindowExW(0, ZW("DeviceTest"), ZW("other"), WS_POPUP, 0, 0, kWidth, kHeight,
                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(otherWindow, nullptr);
    // CreateDevice takes the parameters through a non-const pointer, so a copy keeps m_Params as
    // the fixture set it.
    D3DPRESENT_PARAMETERS params = m_Params;
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, otherWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &params, &other),
              D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          D3DDECL_END()};
    ASSERT_EQ(other->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(other->CreateVertexBuffer(kVertices * 16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(other->CreateVertexDeclaration(elements, &declaration), D3D_OK);

    EXPECT_EQ(m_Device->SetTexture(0, texture), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Reported("SetTexture. The object was made by another device.")) << m_Reports;
    EXPECT_EQ(m_Device->SetStreamSource(0, buffer, 0, 16), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Reported("SetStreamSource. The object was made by another device.")) << m_Reports;
    EXPECT_EQ(m_Device->SetVertexDeclaration(declaration), D3DERR_INVALIDCALL);
    EXPECT_TRUE(Reported("SetVertexDeclaration. The object was made by another device.")) << m_Reports;
    // Nothing was bound, so a draw still finds no stream.
    IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
    // The pointer starts as 1, so a null shows that GetTexture wrote its answer.
    ASSERT_EQ(m_Device->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    // Two triangles of 16-byte vertices need 96 bytes, exactly the size of the other device's
    // buffer. Had that buffer been bound after all, its size would give no ground for the refusal.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);
    // Their own device takes them.
    EXPECT_EQ(other->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(other->SetStreamSource(0, buffer, 0, 16), D3D_OK);
    EXPECT_EQ(other->SetVertexDeclaration(declaration), D3D_OK);

    // The objects go before their device, because a vertex buffer holds a reference to it and the
    // count could not reach 0 otherwise. All three are still bound at this point, so the 0 below
    // also says that a binding does not keep the device's count up.
    texture->Release();
    buffer->Release();
    declaration->Release();
    EXPECT_EQ(other->Release(), 0u);
    DestroyWindow(otherWindow);
}

TEST_F(DeviceArgumentsTest, ResourcesPastTheSizeLimitsAreRefusedAndTheCapsSayTheLimits)
{
    D3DCAPS9 caps;
    ASSERT_EQ(m_Device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.MaxTextureWidth, 8192u);
    EXPECT_EQ(caps.MaxTextureHeight, 8192u);
    EXPECT_EQ(caps.MaxPrimitiveCount, 0xfffffu);

    struct SBufferCase {
        UINT length;
        HRESULT expected;
    };
    // The limit is 256 MiB, 268435456 bytes, and the second case is one byte over it. The third is
    // the largest UINT, where adding anything to the length would wrap to a small number.
    const SBufferCase buffers[] = {{1u << 20, D3D_OK}, {(256u << 20) + 1, D3DERR_INVALIDCALL},
                                   {0xffffffffu, D3DERR_INVALIDCALL}};
    for (const SBufferCase& c : buffers) {
        IDirect3DVertexBuffer9* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
        EXPECT_EQ(m_Device->CreateVertexBuffer(c.length, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), c.expected)
            << c.length;
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->Release(), 0u);
        } else {
            EXPECT_EQ(buffer, nullptr);
        }
    }
    EXPECT_TRUE(Reported("CreateVertexBuffer. 268435457 bytes is more than the 268435456")) << m_Reports;

    struct STextureCase {
        UINT width, height, levels;
        D3DFORMAT format;
        HRESULT expected;
    };
    // The first two cases sit on the side limit and one texel past it. In the third, 4 texels * 4
    // bytes * 2^31 rows is 2^35, whose low 32 bits are 0, so a size worked out in 32 bits would
    // look harmless. In the last both sides are allowed and level 0 is exactly 256 MiB, so it
    // takes the smaller levels to go over.
    const STextureCase textures[] = {
        {8192, 4, 1, D3DFMT_A8R8G8B8, D3D_OK},
        {8193, 4, 1, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        {4, 0x80000000u, 1, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
        // 256 MiB in level 0 and a third more in the chain below it.
        {8192, 8192, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
    };
    for (const STextureCase& c : textures) {
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(m_Device->CreateTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr),
                  c.expected)
            << c.width << "x" << c.height;
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->Release(), 0u);
        } else {
            EXPECT_EQ(texture, nullptr);
        }
    }
    EXPECT_TRUE(Reported("CreateTexture. 8193x4 is more than 8192 texels a side.")) << m_Reports;
    // A level count of 0 asks for the full chain: 8192 is 2^13, so 13 halvings down to 1 make 14
    // levels.
    EXPECT_TRUE(Reported("CreateTexture. 8192x8192 in 14 levels is more than the 256 MiB")) << m_Reports;
}

TEST_F(DeviceArgumentsTest, AFailedAllocationIsOutOfMemoryAndLeavesTheDeviceAsItWas)
{
    // AddRef returns the new count, so one less is the count before the call. The Release after it
    // puts the count back.
    const ULONG refs = m_Device->AddRef() - 1;
    m_Device->Release();
    {
        // The requests below are 32 MiB and 64 MiB, above the figure given here but under the 256
        // MiB limit, so they get past the size check and fail in the allocation itself. The block
        // ends the object's life before the reports are searched and the device draws.
        CFailingAllocations failing(16u << 20);
        IDirect3DVertexBuffer9* buffer = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
        EXPECT_EQ(m_Device->CreateVertexBuffer(32u << 20, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), E_OUTOFMEMORY);
        EXPECT_EQ(buffer, nullptr);
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(m_Device->CreateTexture(4096, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  E_OUTOFMEMORY);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_TRUE(Reported("CreateVertexBuffer. Out of memory for 33554432 bytes.")) << m_Reports;
    EXPECT_TRUE(Reported("CreateTexture. Out of memory for 4096x4096 in 1 levels.")) << m_Reports;
    // The failed objects gave their references back.
    EXPECT_EQ(m_Device->AddRef() - 1, refs);
    m_Device->Release();
    // And the device goes on drawing.
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    DrawScreen(Quad(0, 0, 8, 8, 0xff00ff00));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x00ff00));
}

TEST_F(DeviceArgumentsTest, AnFVFCodeWithoutAPositionIsRefusedAndTheDeviceStillGoes)
{
    const std::vector<SScreenVertex> quad = Quad(0, 0, 8, 8, 0xffffffff);
    // The code is accepted here and refused at the draw.
    EXPECT_EQ(m_Device->SetFVF(D3DFVF_NORMAL | D3DFVF_DIFFUSE), D3D_OK);
    // A normal and a colour take 12 + 4 = 16 bytes, so a stride of 28 and six vertices of data are
    // enough. What is left to refuse is the missing position.
    EXPECT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), kStride), D3DERR_INVALIDCALL);
    // TearDown releases the device, which holds the code's empty layout.
}
