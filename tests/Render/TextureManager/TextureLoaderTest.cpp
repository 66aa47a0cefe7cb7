// Texture loader: plain and packed files, and the refusal of short, corrupt
// and mislabelled ones.
#include <cstring>

#include "Core/CoreTypes.h"
#include "Render/TextureManager/TextureLoader.h"
#include "Support/DeviceFixture.h"
#include "TextureFiles.h"

using namespace zelcore;
using zeltest::MakeBmp;
using zeltest::Pack;

namespace {

// The directory is a member, so it exists before SetUp runs and is removed only after TearDown.
class TextureLoaderTest : public zeltest::DeviceFixture {
protected:
    zeltest::ScratchDirectory m_Dir;
};

// Two rows of two, top row first: red and green, then blue and white. A swapped channel or a
// flipped image would therefore change the texel that is checked.
const std::vector<uint32_t> kPixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

TEST_F(TextureLoaderTest, APackedFileIsRestoredAndGivesTheImagesTexture)
{
    const std::vector<unsigned char> image = MakeBmp(2, 2, kPixels);
    const zelplat::WString file = m_Dir.Write("packed.bmp", Pack(image));
    CTextureLoader loader(m_Device);
    ASSERT_EQ(loader.LoadFileInMemory(file.c_str()), ZEL_OK);
    EXPECT_EQ(loader.GetTypeFile(), CTextureLoader::kTypePacked);
    // Loading takes the mask off in place but keeps the header at the front, so the size still
    // counts it and the image begins kTexturePackHeaderSize bytes in.
    ASSERT_EQ(loader.GetSizeBuffer(), image.size() + kTexturePackHeaderSize);
    EXPECT_EQ(std::memcmp(loader.GetBuffer() + kTexturePackHeaderSize, image.data(), image.size()), 0);

    // The loader already holds this file unpacked. Creating the texture by name on the same object
    // must still give the right pixels, without masking the old bytes a second time.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(loader.CreateTextureFromFile(file.c_str(), &texture), ZEL_OK);
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc = {};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 2u);
    D3DLOCKED_RECT rect = {};
    ASSERT_EQ(texture->LockRect(0, &rect, nullptr, D3DLOCK_READONLY), S_OK);
    // Texel 1 is the second one of the top row, so the pitch is not needed. The alpha byte is
    // masked off because the 24-bit source carries none.
    EXPECT_EQ(static_cast<const uint32_t*>(rect.pBits)[1] & 0xFFFFFF, 0x00FF00u);
    texture->UnlockRect(0);
    // The loader hands its reference to the caller, who has to release it.
    texture->Release();
}

TEST_F(TextureLoaderTest, FilesThatAreNotTexturesAreRefused)
{
    std::vector<unsigned char> signatureOnly(kTexturePackHeaderSize);
    WriteTexturePackHeader(signatureOnly.data());
    std::vector<unsigned char> notZel = MakeBmp(2, 2, kPixels);
    // EE 0A 00 00 is 2798 read low byte first, the number a packed file opens with, but what
    // follows is the rest of the BMP header and not ZEL. Overwriting the "BM" also leaves the
    // image reader nothing to recognise.
    notZel[0] = 0xEE;
    notZel[1] = 0x0A;
    notZel[2] = 0;
    notZel[3] = 0;
    std::vector<unsigned char> truncated = MakeBmp(8, 8, std::vector<uint32_t>(64, 0x123456));
    // An 8 by 8 image takes 54 + 24 * 8 = 246 bytes. Cutting it to 60 keeps both headers whole and
    // leaves 6 bytes of pixels, so the failure comes from the pixel data and not from the header.
    truncated.resize(60);
    std::vector<unsigned char> packedTruncated = Pack(truncated);

    // Each report keeps its own text first and then says why the reader refused the file.
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int type;
        const char* report;
        const char* reason;
    };
    const Case cases[] = {
        {"six bytes", {1, 2, 3, 4, 5, 6}, 0, "LoadFileInMemory. Invalid size file. File: ", ""},
        {"signature alone", signatureOnly, CTextureLoader::kTypePacked,
         "CreateTextureFromFile. Create texture from file pack. File ", ": no data"},
        {"2798 without ZEL is plain", notZel, CTextureLoader::kTypePlain, "CreateTextureFromFile. Create texture. File ",
         ": unknown image type"},
        {"truncated image", truncated, CTextureLoader::kTypePlain, "CreateTextureFromFile. Create texture. File ",
         ": the file ends inside its pixel data"},
        {"packed truncated image", packedTruncated, CTextureLoader::kTypePacked,
         "CreateTextureFromFile. Create texture from file pack. File ", ": the file ends inside its pixel data"},
        {"noise", std::vector<unsigned char>(300, 0x5A), CTextureLoader::kTypePlain,
         "CreateTextureFromFile. Create texture. File ", ": unknown image type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearReports();
        // Each case overwrites the same file and gets a new loader and cleared reports, so nothing
        // from the case before can satisfy the checks.
        const zelplat::WString file = m_Dir.Write("bad.bin", c.bytes);
        CTextureLoader loader(m_Device);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(loader.CreateTextureFromFile(file.c_str(), &texture), ZEL_FAIL);
        // On failure the output pointer is left null, so a caller has nothing to release.
        EXPECT_EQ(texture, nullptr);
        EXPECT_TRUE(Reported(c.report));
        EXPECT_TRUE(Reported(c.reason));
        // The six-byte case passes 0 for its type, which skips this check; the file is refused for
        // its size.
        if (c.type) {
            EXPECT_EQ(loader.GetTypeFile(), c.type);
        }
    }
}

// The short file's bytes stay in the buffer, but the packed type of the file
// before must not: unpacking them would mask far past their end.
TEST_F(TextureLoaderTest, AShortFileAfterAPackedOneLeavesNothingToUnpack)
{
    const zelplat::WString packed = m_Dir.Write("packed.bmp", Pack(MakeBmp(2, 2, kPixels)));
    // These six bytes begin just as a packed file does, but the file is too short to be accepted.
    // Its type must therefore not be taken from the opening number.
    const zelplat::WString shortFile = m_Dir.Write("short.bin", {0xEE, 0x0A, 0, 0, 'Z', 'E'});
    CTextureLoader loader(m_Device);
    ASSERT_EQ(loader.LoadFileInMemory(packed.c_str()), ZEL_OK);
    ASSERT_EQ(loader.GetTypeFile(), CTextureLoader::kTypePacked);

    // The order matters: the packed load leaves its type behind, and the failing load has to set
    // it back to plain. UnPack then returns 0 and does not touch the six bytes, which the last
    // byte still being 'E' shows.
    EXPECT_EQ(loader.LoadFileInMemory(shortFile.c_str()), ZEL_FAIL);
    EXPECT_EQ(loader.GetTypeFile(), CTextureLoader::kTypePlain);
    EXPECT_EQ(loader.UnPack(), 0);
    ASSERT_EQ(loader.GetSizeBuffer(), 6u);
    EXPECT_EQ(loader.GetBuffer()[5], 'E');
}

TEST_F(TextureLoaderTest, MissingNamesAndAnEmptyBufferAreReported)
{
    CTextureLoader loader(m_Device);
    // Nothing has been loaded yet, so UnPack has no buffer to work on; it reports that and returns
    // 0.
    EXPECT_EQ(loader.UnPack(), 0);
    EXPECT_TRUE(Reported("UnPack. No load file from memmory!"));
    EXPECT_EQ(loader.LoadFileInMemory(nullptr), ZEL_FAIL);
    EXPECT_TRUE(Reported("LoadFileInMemory. Invalid file name."));
    IDirect3DTexture9* texture = nullptr;
    const zelplat::WString missing = m_Dir.Wide() + zelplat::Utf8ToWide("/missing.bmp");
    // A failed open is reported twice, first by the load with the cause and then by the texture
    // creation that called it.
    EXPECT_EQ(loader.CreateTextureFromFile(missing.c_str(), &texture), ZEL_FAIL);
    EXPECT_TRUE(Reported("LoadFileInMemory. No open file. File: "));
    EXPECT_TRUE(Reported("CreateTextureFromFile. Load file in memory. File "));
}

} // namespace
