// zelpack: packs an image file into the engine's packed texture form, or
// unpacks a packed file back into the image it holds.
//   zelpack pack <image> <packed>
//   zelpack unpack <packed> <image>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Render/TextureManager/TexturePack.h"

namespace {

// Replaces whatever out held with the file's raw bytes. An empty file is no failure: it gives true
// and an empty vector.
bool ReadAll(const char* path, std::vector<unsigned char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const char* path, const unsigned char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    // When the file did not open, this write does nothing and the stream stays failed, so the one
    // test on return covers opening as well.
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

int Pack(const char* from, const char* to)
{
    std::vector<unsigned char> image;
    if (!ReadAll(from, image)) {
        std::fprintf(stderr, "zelpack: cannot read %s\n", from);
        return 1;
    }
    std::vector<unsigned char> packed(zelcore::kTexturePackHeaderSize);
    zelcore::WriteTexturePackHeader(packed.data());
    packed.insert(packed.end(), image.begin(), image.end());
    // The mask covers the image bytes only and leaves the header readable. The pointer is taken
    // after the insert, which may have moved the buffer.
    zelcore::ApplyTexturePackMask(packed.data() + zelcore::kTexturePackHeaderSize, image.size());
    if (!WriteAll(to, packed.data(), packed.size())) {
        std::fprintf(stderr, "zelpack: cannot write %s\n", to);
        return 1;
    }
    return 0;
}

int Unpack(const char* from, const char* to)
{
    std::vector<unsigned char> packed;
    if (!ReadAll(from, packed)) {
        std::fprintf(stderr, "zelpack: cannot read %s\n", from);
        return 1;
    }
    // Must come before the header size is subtracted below: with fewer bytes than a header, the
    // unsigned difference would wrap to a huge size.
    if (!zelcore::IsPackedTexture(packed.data(), packed.size())) {
        std::fprintf(stderr, "zelpack: %s is not a packed texture\n", from);
        return 1;
    }
    unsigned char* image = packed.data() + zelcore::kTexturePackHeaderSize;
    const size_t size = packed.size() - zelcore::kTexturePackHeaderSize;
    // The same call as in Pack, so the round trip relies on the mask undoing itself when applied
    // twice. It works in place, inside packed.
    zelcore::ApplyTexturePackMask(image, size);
    if (!WriteAll(to, image, size)) {
        std::fprintf(stderr, "zelpack: cannot write %s\n", to);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists. Exit codes: 0 done, 1 a
    // file failed, 2 wrong usage.
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) return Pack(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "unpack") == 0) return Unpack(argv[2], argv[3]);
    std::fprintf(stderr, "usage: zelpack pack <image> <packed>\n       zelpack unpack <packed> <image>\n");
    return 2;
}
