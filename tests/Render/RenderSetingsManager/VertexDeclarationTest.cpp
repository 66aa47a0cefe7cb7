// The named vertex declarations: their IDs and layouts, binding through the
// manager's memory of what is current, and rebuilding with a new device.
#include <gtest/gtest.h>

#include "Render/RenderSetingsManager/RecordingDevice.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"

using namespace zelcore;
using namespace zeltest;

namespace {

// Checks the table of vertex declarations that the manager builds in its constructor, so no
// settings file is loaded here. Tests look an ID up by name, bind it and read back what the
// recording device holds or has counted. The manager remembers the current declaration and the
// current vertex format, and most checks turn on when it must forget one of them. The directory
// scope and the device are declared before the manager because it needs both while it is built,
// and needs the device again when it is destroyed.
class DeclarationTest : public ::testing::Test {
protected:
    int Id(const char* name) { return m_Manager->GetDeclarationID(Wide(name).c_str()); }

    DataDirScope m_InData;
    RecordingDevice m_Device;
    std::unique_ptr<CRenderSetingsManager> m_Manager = std::make_unique<CRenderSetingsManager>(&m_Device);
};

// The cast holds only for declarations made by the recording device. The elements are compared
// without an end marker, so the sizes in the tests count real elements only.
std::vector<D3DVERTEXELEMENT9> Elements(IDirect3DVertexDeclaration9* declaration)
{
    return static_cast<RecordingDeclaration*>(declaration)->m_Elements;
}

} // namespace

TEST_F(DeclarationTest, AllRowsAreBuiltWithTheirIDs)
{
    // Twenty-four rows give IDs 0 to 23, which makes 24, used below, the first invalid one.
    EXPECT_EQ(24, m_Device.m_LiveDeclarations);
    EXPECT_EQ(0, Id("XYZ"));
    EXPECT_EQ(4, Id("XYZTex1"));
    EXPECT_EQ(12, Id("XYZNormal_Tex1"));
    EXPECT_EQ(23, Id("XYZB3Normal_Tex1"));
    // Declaration names are matched with their case.
    EXPECT_EQ(-1, Id("xyztex1"));
    unsigned short name[32] = {};
    ASSERT_EQ(ZEL_OK, m_Manager->GetNameDeclaration(17, name));
    EXPECT_EQ(Wide("XYZNormal_Diffuse_Tex3"), zelplat::ToWString(name));
    EXPECT_EQ(ZEL_FAIL, m_Manager->GetNameDeclaration(24, name));
    EXPECT_EQ("GetNameDeclaration. Invalid ID vertex declaration. ID = 24", LastReport());
}

TEST_F(DeclarationTest, LayoutsPutEachPartInItsStream)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> elements; // stream, offset, type, usage index
    };
    // An underscore in a name starts a new stream. Without one the parts are packed: position 0,
    // normal 12, colour 24, then the two coordinate sets at 28 and 36. With underscores the colour
    // moves to stream 1 and each coordinate set gets its own stream, 2 and 3. B2 puts two floats
    // between position and normal, so that normal starts at 12 + 8 = 20.
    const Case cases[] = {
        {"XYZNormalDiffuseTex2",
         {{0, 0, D3DDECLTYPE_FLOAT3, 0}, {0, 12, D3DDECLTYPE_FLOAT3, 0}, {0, 24, D3DDECLTYPE_D3DCOLOR, 0},
          {0, 28, D3DDECLTYPE_FLOAT2, 0}, {0, 36, D3DDECLTYPE_FLOAT2, 1}}},
        {"XYZNormal_Diffuse_Tex2",
         {{0, 0, D3DDECLTYPE_FLOAT3, 0}, {0, 12, D3DDECLTYPE_FLOAT3, 0}, {1, 0, D3DDECLTYPE_D3DCOLOR, 0},
          {2, 0, D3DDECLTYPE_FLOAT2, 0}, {3, 0, D3DDECLTYPE_FLOAT2, 1}}},
        {"XYZB2Normal_Tex1",
         {{0, 0, D3DDECLTYPE_FLOAT3, 0}, {0, 12, D3DDECLTYPE_FLOAT2, 0}, {0, 20, D3DDECLTYPE_FLOAT3, 0},
          {1, 0, D3DDECLTYPE_FLOAT2, 0}}},
    };
    for (const Case& c : cases) {
        m_Manager->BindDeclaration(Id(c.name));
        const std::vector<D3DVERTEXELEMENT9> got = Elements(m_Device.m_Declaration);
        // Stops on a size mismatch, since the loop below indexes both lists with the same number.
        ASSERT_EQ(c.elements.size(), got.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.elements[i][0], got[i].Stream) << c.name << " " << i;
            EXPECT_EQ(c.elements[i][1], got[i].Offset) << c.name << " " << i;
            EXPECT_EQ(c.elements[i][2], got[i].Type) << c.name << " " << i;
            EXPECT_EQ(c.elements[i][3], got[i].UsageIndex) << c.name << " " << i;
            EXPECT_EQ(D3DDECLMETHOD_DEFAULT, got[i].Method);
        }
    }
}

TEST_F(DeclarationTest, RepeatedBindsAreSkippedAndFVFAndDeclarationForgetEachOther)
{
    ASSERT_EQ(ZEL_OK, m_Manager->BindDeclaration(4));
    ASSERT_EQ(ZEL_OK, m_Manager->BindDeclaration(4));
    EXPECT_EQ(1u, m_Device.Stats().Declarations);

    EXPECT_EQ(ZEL_OK, m_Manager->BindFVF(0x102));
    EXPECT_EQ(ZEL_OK, m_Manager->BindFVF(0x102));
    EXPECT_EQ(1u, m_Device.Stats().FVFs);
    // Format 0 goes to the device both times, which takes the count from 1 to 3.
    m_Manager->BindFVF(0);
    m_Manager->BindFVF(0);
    EXPECT_EQ(3u, m_Device.Stats().FVFs) << "format 0 is never taken as current";

    m_Manager->BindDeclaration(4);
    EXPECT_EQ(2u, m_Device.Stats().Declarations) << "a format bind forgets the declaration";
    // From 3 sent formats this one makes 4. The declaration bound after it clears the remembered
    // format, so the same 0x102 has to be sent once more and makes 5.
    m_Manager->BindFVF(0x102);
    m_Manager->BindDeclaration(4);
    m_Manager->BindFVF(0x102);
    EXPECT_EQ(5u, m_Device.Stats().FVFs) << "a declaration bind forgets the format, even a skipped one";
}

TEST_F(DeclarationTest, RefusedIDIsRememberedSoARepeatIsSilent)
{
    // The invalid ID becomes the remembered one, so the repeat returns ZEL_OK although no
    // declaration was ever set on the device.
    EXPECT_EQ(ZEL_FAIL, m_Manager->BindDeclaration(24));
    EXPECT_EQ("BindDeclaration. Invalid ID vertex declaration. ID = 24", LastReport());
    EXPECT_EQ(ZEL_OK, m_Manager->BindDeclaration(24));
    EXPECT_EQ(0u, m_Device.Stats().Declarations);
}

TEST_F(DeclarationTest, RefusedRowIsReportedAndLaterIDsMoveDown)
{
    RecordingDevice device;
    // Must be set before the manager exists, because its constructor builds all rows.
    device.m_RefuseDeclarationRows.insert(4);
    CRenderSetingsManager manager(&device);
    EXPECT_EQ("BuildVertexDeclaration. Create XYZTex1 declaration.", LastReport());
    EXPECT_EQ(-1, manager.GetDeclarationID(ZW("XYZTex1")));
    // A refused row leaves no gap: the rows behind it move down by one, as with XYZB3Normal_Tex1,
    // which goes from 23 to 22. IDs should therefore be looked up by name and not written down as
    // numbers.
    EXPECT_EQ(4, manager.GetDeclarationID(ZW("XYZNormalTex1")));
    EXPECT_EQ(22, manager.GetDeclarationID(ZW("XYZB3Normal_Tex1")));
}

TEST_F(DeclarationTest, ReleaseAndReInitRebuildWithTheSameIDs)
{
    ASSERT_EQ(ZEL_OK, m_Manager->ReleaseAndSave());
    EXPECT_EQ(0, m_Device.m_LiveDeclarations);
    // After the release the names are gone too, until ReInit builds the table again.
    EXPECT_EQ(-1, Id("XYZ"));
    // Binding while the table is empty makes the manager remember ID 3. ReInit has to drop that
    // memory, or the bind of 3 on the new device would be skipped as a repeat.
    m_Manager->BindDeclaration(3);
    RecordingDevice fresh;
    ASSERT_EQ(ZEL_OK, m_Manager->ReInit(&fresh));
    EXPECT_EQ(24, fresh.m_LiveDeclarations);
    EXPECT_EQ(4, Id("XYZTex1"));
    EXPECT_EQ(ZEL_OK, m_Manager->BindDeclaration(3));
    EXPECT_EQ(1u, fresh.Stats().Declarations) << "the rebuilt device gets the declaration";
    // A second ReInit without ReleaseAndSave gives the old objects back first.
    ASSERT_EQ(ZEL_OK, m_Manager->ReInit(&fresh));
    // Still 24 and not 48: the first set was released before the second was built.
    EXPECT_EQ(24, fresh.m_LiveDeclarations);
    // The local device is destroyed before the fixture's manager would be, so the manager has to
    // go first.
    m_Manager.reset();
    EXPECT_EQ(0, fresh.m_LiveDeclarations);
}
