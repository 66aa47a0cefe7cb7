// Tiny image files built in the tests from the BMP layout, the packed form of
// them, and a scratch directory per test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/Text/WideConvert.h"
#include "Render/TextureManager/TexturePack.h"

namespace zeltest {

// Low byte first, as BMP stores its numbers: 0x1234 goes out as 34 12. Bits above the sixteenth
// are dropped, so PutU32 can build on it by passing the low half and then the high half.
inline void PutU16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

inline void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A 24-bit BMP of the given pixels (0xRRGGBB, top row first).
inline std::vector<unsigned char> MakeBmp(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb)
{
    // BMP rows fill whole groups of four bytes. A width of 2 has 6 bytes of colour, and (6 + 3) &
    // ~3 makes the row 8 bytes long.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    std::vector<unsigned char> out = {'B', 'M'};
    // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. A 2 by 2
    // image is 54 + 8 * 2 = 70 bytes.
    PutU32(out, 54 + rowBytes * height);
    PutU32(out, 0);
    PutU32(out, 54);
    PutU32(out, 40);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, 24);
    PutU32(out, 0);
    PutU32(out, rowBytes * height);
    PutU32(out, 2835);
    PutU32(out, 2835);
    PutU32(out, 0);
    PutU32(out, 0);
    // A positive height in the header means the bottom row is stored first, so the top-first input
    // is walked backwards. Testing before the decrement lets the unsigned counter stop after row
    // 0.
    for (uint32_t row = height; row-- > 0;) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t pixel = rgb[row * width + x];
            out.push_back(pixel & 0xFF);
            out.push_back((pixel >> 8) & 0xFF);
            out.push_back((pixel >> 16) & 0xFF);
        }
        for (uint32_t pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

inline std::vector<unsigned char> Pack(const std::vector<unsigned char>& image)
{
    std::vector<unsigned char> out(zelcore::kTexturePackHeaderSize);
    zelcore::WriteTexturePackHeader(out.data());
    out.insert(out.end(), image.begin(), image.end());
    // The mask starts after the header, which has to stay readable for the loader to recognise the
    // file as packed.
    zelcore::ApplyTexturePackMask(out.data() + zelcore::kTexturePackHeaderSize, image.size());
    return out;
}

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        // The process ID and the test's name keep tests running side by side apart. The name comes
        // from the running test, so an object can be made in a fixture or a test body but not at
        // static scope.
        m_Path = std::filesystem::temp_directory_path() /
                 ("zel_tex_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(m_Path); }

    const std::filesystem::path& Path() const { return m_Path; }
    zelplat::WString Wide() const { return zelplat::Utf8ToWide(m_Path.string()); }
    // The name may hold a subdirectory, as in "tex/wood.bmp", and a file already there is
    // replaced. The temporary stream closes at the end of its statement, so the bytes are written
    // out before the path is returned.
    zelplat::WString Write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const std::filesystem::path file = m_Path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return zelplat::Utf8ToWide(file.string());
    }

private:
    std::filesystem::path m_Path;
};

} // namespace zeltest
