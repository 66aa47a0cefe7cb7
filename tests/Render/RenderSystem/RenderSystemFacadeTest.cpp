// Facade members at the edges: meshes between a release for a display-mode
// change and the rebuild (never the released device), the buffer log, and a
// forced end of a 2D block that is not open.
#include <fstream>

#include <gtest/gtest.h>

#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshBodyBuilder.h"
#include "Render/MeshManager/MeshManager.h"
#include "Render/RenderSystem/RenderSystemFixture.h"

using namespace zelcore;
using namespace modeltest;
using zeltest::RenderSystemTest;

namespace {

// One untextured triangle in a Zelm file.
void WriteTriangle(const char* name)
{
    SStaticDesc desc;
    desc.vertices = {0, 0, 0, 0, 0, -1, 1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 0, -1};
    SMaterialDesc material;
    material.triangles = 1;
    desc.materials.push_back(material);
    const std::vector<unsigned char> bytes = BuildStatic(0x0C3A, {desc}).bytes;
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST_F(RenderSystemTest, MeshesAfterReleaseAndSaveDoNotReachTheReleasedDevice)
{
    ASSERT_TRUE(Open());
    WriteTriangle("tri.zelm");
    CMesh mesh;
    ASSERT_EQ(ZEL_OK, m_Render->LoadMesh(ZW("tri.zelm"), mesh, 0, 0, true, false, false));
    ASSERT_EQ(ZEL_OK, m_Render->ReleaseAndSave());
    ASSERT_EQ(nullptr, m_Render->GetDevice());
    EXPECT_EQ(nullptr, m_Render->GetMeshManager()->GetServices().m_Device);
    EXPECT_EQ(ZEL_FAIL, m_Render->RenderMesh(mesh, 0, 0));

    SDevInitParams params = Params(kWidth, kHeight);
    ASSERT_EQ(ZEL_OK, m_Render->ReInit(m_Window->GetHWnd(), params));
    EXPECT_EQ(m_Render->GetDevice(), m_Render->GetMeshManager()->GetServices().m_Device);
    BeginFrame(0xFF000000);
    EXPECT_EQ(ZEL_OK, m_Render->RenderMesh(mesh, 0, 0));
    EXPECT_EQ(ZEL_OK, m_Render->End());
}

TEST_F(RenderSystemTest, AddLogInfoForBuffersLogsEachClassOfBuffers)
{
    m_Render->AddLogInfoForBuffers();
    ASSERT_TRUE(Open());
    m_Render->AddInfoBuffer(0, D3DFVF_XYZ, D3DPOOL_MANAGED, 65536);
    ClearReports();
    m_Render->AddLogInfoForBuffers();
    EXPECT_TRUE(Reported("AddLogInfoForBuffers. FVF = 2 Usage = 0 Pool = 1 HeapSize = 65536"));
}

// With no 2D block open the saved matrices are stale: a forced end must not
// put them over the camera the game has set since.
TEST_F(RenderSystemTest, ForcedEndWithoutAnOpenBlockKeepsTheCamera)
{
    ASSERT_TRUE(Open());
    const zelmath::Mat4f first = zelmath::Mat4f::Translation(1, 2, 3);
    const zelmath::Mat4f second = zelmath::Mat4f::Translation(4, 5, 6);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &first));
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_PROJECTION, &first));
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    // Closes the block; the camera then changes while no block is open.
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &second));
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_PROJECTION, &second));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(true));
    zelmath::Mat4f onDevice;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_VIEW, &onDevice));
    EXPECT_EQ(second, onDevice);
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &onDevice));
    EXPECT_EQ(second, onDevice);
}
