// The real device with the managers the mesh side draws and loads through,
// a mesh manager over them, and a fresh directory for the model and texture
// files a test writes.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshManager.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"
#include "Render/TextureManager/TextureManager.h"
#include "Render/VertexBufferManager/VertexBufferManager.h"
#include "Support/DeviceFixture.h"

namespace meshtest {

// Opens the manager's protected members to the tests.
class TestMeshManager : public zelcore::CMeshManager {
  public:
    using CMeshManager::CMeshManager;
    using CMeshManager::FindFile;
    using CMeshManager::GetAnimationMeshPoint;
    using CMeshManager::GetListPoint;
    using CMeshManager::GetLoader;
    using CMeshManager::GetMeshPoint;
    using CMeshManager::GetPoint;
    // Finds the record by the handle's ID and gives null when it is not of the asked type, so a
    // test can also use it to check the type. The record stays with the manager and must not be
    // deleted by the caller.
    template <class Record> Record* RecordOf(const zelcore::CBaseMesh& mesh)
    {
        return dynamic_cast<Record*>(GetMeshPoint(mesh.GetID()));
    }
};

class MeshFixture : public zeltest::DeviceFixture {
  protected:
    // A fixture that overrides this must call it first, as MeshDraw does, because the managers are
    // made here. A failed assertion leaves SetUp early and the test body is not run.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_NE(m_Device, nullptr);
        {
            // The scope object ends with this block, so it covers the loading of the settings and
            // nothing after it.
            zeltest::DataDirScope scope;
            m_Setings = std::make_unique<zelcore::CRenderSetingsManager>(m_Device);
            ASSERT_EQ(0, m_Setings->LoadSetingsFromXml(ZW("RenderSetings.xml"), 1));
        }
        m_Buffers = std::make_unique<zelcore::CVertexBufferManager>(m_Device);
        m_Textures = std::make_unique<zelcore::CTextureManager>(m_Device);
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Dir = std::filesystem::temp_directory_path() / ("zel_meshes_" + std::to_string(getpid()) + "_" + test);
        // Process IDs are reused, so a run that was cut short may have left a directory of the
        // same name.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        // Made last, because Services hands out plain pointers to the three managers above.
        m_Meshes = std::make_unique<TestMeshManager>(Services());
    }

    void TearDown() override
    {
        // The mesh manager goes before the managers it points to, and the base class comes last
        // because they were all built on its device.
        m_Meshes.reset();
        m_Textures.reset();
        m_Buffers.reset();
        m_Setings.reset();
        std::filesystem::remove_all(m_Dir);
        DeviceFixture::TearDown();
    }

    // Another width and height change just the size the mesh manager scales to; the device keeps
    // its real back buffer.
    zelcore::SMeshServices Services(UINT width = kWidth, UINT height = kHeight)
    {
        zelcore::SMeshServices services;
        services.m_Device = m_Device;
        services.m_VertexBuffers = m_Buffers.get();
        services.m_Textures = m_Textures.get();
        services.m_Setings = m_Setings.get();
        services.m_Width = width;
        services.m_Height = height;
        return services;
    }

    // Returns the full path for the loaders. The stream closes on return, so the file is complete
    // when the caller opens it.
    zelplat::WString Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::filesystem::path path = m_Dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return zelplat::Utf8ToWide(path.string());
    }

    // A 24-bit BMP of 2 x 2 pixels of one colour (0xRRGGBB).
    zelplat::WString WriteBmp(const std::string& name, uint32_t rgb)
    {
        // 54 bytes of headers, then two rows of 8: two pixels take 6 bytes, and BMP rows are
        // padded to a multiple of 4.
        std::vector<unsigned char> b(54 + 16, 0);
        // Stores the low n bytes of v, lowest first, as BMP fields are little-endian.
        auto put = [&](std::size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        put(2, static_cast<uint32_t>(b.size()), 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, 2, 4);
        put(22, 2, 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, 16, 4);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < 2; ++x) {
                const std::size_t at = 54 + row * 8 + x * 3;
                // BMP pixels are stored blue, green, red, so 0x3366CC becomes CC 66 33.
                b[at] = rgb & 0xFF;
                b[at + 1] = (rgb >> 8) & 0xFF;
                b[at + 2] = (rgb >> 16) & 0xFF;
            }
        return Write(name, b);
    }

    // The floats of a vertex buffer block.
    static std::vector<float> Floats(zelcore::CVertexBuffer& buffer)
    {
        void* data = nullptr;
        // A failed lock gives an empty vector, which does not match a list of expected values.
        if (buffer.Lock(0, 0, &data, 0) != 0) return {};
        const float* f = static_cast<const float*>(data);
        // The length is in bytes: six positions take 72, giving 18 floats. They are copied out
        // because the pointer is good only until Unlock.
        std::vector<float> out(f, f + buffer.GetLength() / 4);
        buffer.Unlock(0);
        return out;
    }

    // Members are destroyed bottom up, so this order also releases the mesh manager before the
    // managers it uses.
    std::unique_ptr<zelcore::CRenderSetingsManager> m_Setings;
    std::unique_ptr<zelcore::CVertexBufferManager> m_Buffers;
    std::unique_ptr<zelcore::CTextureManager> m_Textures;
    std::unique_ptr<TestMeshManager> m_Meshes;
    std::filesystem::path m_Dir;
};

} // namespace meshtest
