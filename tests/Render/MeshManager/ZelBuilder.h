// Builds animated model files byte by byte from the record layout: sub-meshes
// with their streams, materials and bone groups, bones, a frame tree and
// animations. Also the small skinned model the tests draw: a bar of two bones
// whose upper half bends about the joint.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zeltest {

struct SZelMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static SZelMatrix Translation(float x, float y, float z)
    {
        SZelMatrix t;
        t.m[12] = x;
        t.m[13] = y;
        t.m[14] = z;
        return t;
    }
    // A quarter turn about z, row-vector convention: (x, y) goes to (-y, x).
    static SZelMatrix QuarterTurnZ()
    {
        SZelMatrix r;
        r.m[0] = 0;
        r.m[1] = 1;
        r.m[4] = -1;
        r.m[5] = 0;
        return r;
    }
};

struct SZelStreamDesc {
    uint32_t type = 0;
    uint32_t count = 0;
    std::vector<unsigned char> bytes; // count vertices of the type's size
};

struct SZelGroupDesc {
    uint32_t start = 0;
    uint32_t primitives = 0;
    std::vector<uint32_t> palette;
};

struct SZelSubMeshDesc {
    std::vector<SZelStreamDesc> streams;
    float material[17] = {};
    std::u16string declaration = u"XYZB1Normal";
    std::u16string seting = u"MT_DIFFUSE_SOLID";
    std::vector<std::u16string> textures;
    std::vector<SZelGroupDesc> groups;
};

struct SZelBoneDesc {
    std::u16string name;
    SZelMatrix offset;
};

struct SZelFrameDesc {
    std::u16string name;
    SZelMatrix transform;
    std::vector<SZelFrameDesc> children;
};

struct SZelKeyDesc {
    float time = 0;
    SZelMatrix matrix;
};

struct SZelTrackDesc {
    std::u16string frame;
    std::vector<SZelKeyDesc> keys;
};

struct SZelSetDesc {
    std::u16string name;
    std::vector<SZelTrackDesc> tracks;
};

struct SZelModelDesc {
    std::vector<SZelSubMeshDesc> subMeshes;
    std::vector<SZelBoneDesc> bones;
    SZelFrameDesc frame;
    std::vector<SZelSetDesc> sets;
    bool withBones = true, withFrame = true, withAnimations = true;
};

// Where the parts of one written record lie, as absolute file offsets.
struct SZelRecordAt {
    std::size_t record = 0, mesh = 0, bone = 0, frame = 0, animation = 0;
};

struct SZelFile {
    std::vector<unsigned char> bytes;
    std::vector<SZelRecordAt> records;
};

class CZelWriter {
  public:
    std::vector<unsigned char> b;

    std::size_t Size() const { return b.size(); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void PutU32(std::size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    // A 200-byte field; the text is cut to 99 units to keep its terminator.
    void Name(const std::u16string& text)
    {
        for (std::size_t i = 0; i < 100; ++i) {
            const char16_t c = i < text.size() && i < 99 ? text[i] : 0;
            b.push_back(static_cast<unsigned char>(c & 0xFF));
            b.push_back(static_cast<unsigned char>(c >> 8));
        }
    }
    void Matrix(const SZelMatrix& m)
    {
        for (float f : m.m)
            F32(f);
    }
    void Frame(const SZelFrameDesc& f)
    {
        Name(f.name);
        Matrix(f.transform);
        U32(static_cast<uint32_t>(f.children.size()));
        for (const SZelFrameDesc& c : f.children)
            Frame(c);
    }
    void SubMesh(const SZelSubMeshDesc& s)
    {
        U32(static_cast<uint32_t>(s.streams.size()));
        for (const SZelStreamDesc& st : s.streams) {
            U32(st.count);
            U32(st.type);
            b.insert(b.end(), st.bytes.begin(), st.bytes.end());
        }
        for (float f : s.material)
            F32(f);
        Name(s.declaration);
        Name(s.seting);
        U32(static_cast<uint32_t>(s.textures.size()));
        for (const std::u16string& t : s.textures)
            Name(t);
        U32(static_cast<uint32_t>(s.groups.size()));
        for (const SZelGroupDesc& g : s.groups) {
            U32(g.start);
            U32(g.primitives);
            U32(static_cast<uint32_t>(g.palette.size()));
            for (uint32_t p : g.palette)
                U32(p);
        }
    }
};

inline SZelFile BuildZel(const std::vector<SZelModelDesc>& models)
{
    CZelWriter w;
    w.U32(0xC3);
    w.U32(static_cast<uint32_t>(models.size()));
    SZelFile file;
    for (const SZelModelDesc& m : models) {
        SZelRecordAt at;
        at.record = w.Size();
        for (int i = 0; i < 5; ++i)
            w.U32(0);
        at.mesh = w.Size();
        w.U32(static_cast<uint32_t>(m.subMeshes.size()));
        for (const SZelSubMeshDesc& s : m.subMeshes)
            w.SubMesh(s);
        if (m.withBones) {
            at.bone = w.Size();
            w.U32(static_cast<uint32_t>(m.bones.size()));
            for (const SZelBoneDesc& bone : m.bones) {
                w.Name(bone.name);
                w.Matrix(bone.offset);
            }
        }
        if (m.withFrame) {
            at.frame = w.Size();
            w.Frame(m.frame);
        }
        if (m.withAnimations) {
            at.animation = w.Size();
            w.U32(static_cast<uint32_t>(m.sets.size()));
            for (const SZelSetDesc& set : m.sets) {
                w.Name(set.name);
                w.U32(static_cast<uint32_t>(set.tracks.size()));
                for (const SZelTrackDesc& t : set.tracks) {
                    w.Name(t.frame);
                    w.U32(static_cast<uint32_t>(t.keys.size()));
                    for (const SZelKeyDesc& k : t.keys) {
                        w.F32(k.time);
                        w.Matrix(k.matrix);
                    }
                }
            }
        }
        w.PutU32(at.record, static_cast<uint32_t>(w.Size() - at.record));
        const std::size_t blocks[4] = {at.mesh, at.bone, at.frame, at.animation};
        for (int i = 0; i < 4; ++i)
            w.PutU32(at.record + 4 + 4 * i, blocks[i] == 0 ? 0u : static_cast<uint32_t>(blocks[i] - at.record));
        file.records.push_back(at);
    }
    file.bytes = std::move(w.b);
    return file;
}

// Vertices of type 1 (position, one blend weight, normal).
struct SBlendVertex {
    float x, y, z, weight, nx, ny, nz;
};

inline void AppendVertices(SZelStreamDesc& stream, const std::vector<SBlendVertex>& vertices)
{
    const auto* p = reinterpret_cast<const unsigned char*>(vertices.data());
    stream.bytes.insert(stream.bytes.end(), p, p + vertices.size() * sizeof(SBlendVertex));
    stream.count += static_cast<uint32_t>(vertices.size());
}

// Two triangles over (x1, y1) to (x2, y2) in the plane z, clockwise as seen
// on the screen (y up), all weighted w to blend matrix 0.
inline std::vector<SBlendVertex> BlendQuad(float x1, float y1, float x2, float y2, float z, float w)
{
    const float xs[6] = {x1, x2, x1, x1, x2, x2}, ys[6] = {y2, y2, y1, y1, y2, y1};
    std::vector<SBlendVertex> v(6);
    for (int i = 0; i < 6; ++i)
        v[i] = {xs[i], ys[i], z, w, 0, 0, -1};
    return v;
}

// The bar the skinning tests draw, in clip space under identity view and
// projection: the lower half (x -0.1 to 0.1, y -0.8 to 0) follows bone 0
// "Root", the upper half (y 0 to 0.8) bone 1 "Arm", whose frame is a child of
// "Root" jointed at the origin. Animation "Bend" turns "Arm" a quarter turn
// about z from time 0 to time 1, laying the upper half along x -0.8 to 0.
// Emissive green, so it shows without lights. Group 0 draws the lower half
// with palette {0}; group 1 the upper half with palette {0, 1}, weight 0 on
// matrix 0.
inline SZelModelDesc BendingBar()
{
    SZelModelDesc m;
    SZelSubMeshDesc s;
    s.material[12 + 1] = 1.0f; // emissive g
    s.material[12 + 3] = 1.0f;
    SZelStreamDesc stream;
    stream.type = 1;
    AppendVertices(stream, BlendQuad(-0.1f, -0.8f, 0.1f, 0.0f, 0.5f, 1.0f));
    AppendVertices(stream, BlendQuad(-0.1f, 0.0f, 0.1f, 0.8f, 0.5f, 0.0f));
    s.streams.push_back(stream);
    s.groups.push_back({0, 2, {0}});
    s.groups.push_back({6, 2, {0, 1}});
    m.subMeshes.push_back(s);
    m.bones = {{u"Root", {}}, {u"Arm", {}}};
    m.frame.name = u"Root";
    SZelFrameDesc arm;
    arm.name = u"Arm";
    m.frame.children.push_back(arm);
    SZelSetDesc bend;
    bend.name = u"Bend";
    bend.tracks.push_back({u"Arm", {{0.0f, {}}, {1.0f, SZelMatrix::QuarterTurnZ()}}});
    m.sets.push_back(bend);
    return m;
}

} // namespace zeltest
