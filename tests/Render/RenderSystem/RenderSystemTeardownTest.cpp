// The render system after the game's window is gone: a frame is a failure
// rather than a success, and the game's handles, the render system with its
// managers and the device then go without touching the dead window.
#include "Render/TextureManager/Texture.h"
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "RenderSystemFixture.h"

using namespace zelcore;
using zeltest::RenderSystemTest;

TEST_F(RenderSystemTest, TheWindowGoesFirstAndEverythingElseFollowsSafely)
{
    ASSERT_TRUE(Open());
    {
        CVertexBuffer buffer;
        CTexture texture;
        ASSERT_EQ(ZEL_OK,
                  m_Render->CreateVertexBuffer(6 * sizeof(zeltest::SColourVertex), sizeof(zeltest::SColourVertex), 0,
                                               zeltest::kColourFVF, D3DPOOL_MANAGED, buffer));
        ASSERT_EQ(ZEL_OK, m_Render->CreateTexture(texture, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        ASSERT_GE(DirectionalLight(), 0);
        ASSERT_EQ(ZEL_OK, m_Render->Begin());
        ASSERT_EQ(ZEL_OK, m_Render->Clear());
        ASSERT_EQ(ZEL_OK, m_Render->End());

        m_Window.reset();
        ClearReports();
        ASSERT_EQ(ZEL_OK, m_Render->Begin());
        EXPECT_EQ(ZEL_FAIL, m_Render->End());
        EXPECT_TRUE(Reported("The device window is gone."));
        EXPECT_TRUE(Reported("End. Present."));
    }
    m_Render.reset();
}
