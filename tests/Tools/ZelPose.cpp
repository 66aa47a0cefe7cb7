// Posing an animated model file as the engine and the device do.
#include "ZelPose.h"

#include <map>
#include <string>

namespace zeltest {

namespace {

using zelmath::Mat4f;
using zelmath::Vec3f;

// Returns a at f = 0 and b at f = 1. The sixteen elements are mixed one by one, so midway between
// two different rotations the result is generally not a pure rotation.
Mat4f Blend(const Mat4f& a, const Mat4f& b, float f)
{
    Mat4f out;
    for (int i = 0; i < 16; ++i)
        out.m[i] = (1 - f) * a.m[i] + f * b.m[i];
    return out;
}

// The track must hold at least one key, since keys.back() is read without a check.
Mat4f TrackAt(const SParsedTrack& track, float t)
{
    const auto& keys = track.m_Keys;
    // A lone key has no segment to blend over. A time equal to the last key goes on below and
    // gives f = 1.
    if (keys.size() == 1 || t > keys.back().m_Time) return keys.back().m_Matrix;
    std::size_t i = 0;
    // Stopping at the second-last key keeps keys[i + 1] in range. With keys at 0, 0.5 and 1, t =
    // 0.75 gives i = 1 and f = 0.5.
    while (i + 2 < keys.size() && keys[i + 1].m_Time <= t)
        ++i;
    const float f = (t - keys[i].m_Time) / (keys[i + 1].m_Time - keys[i].m_Time);
    return Blend(keys[i].m_Matrix, keys[i + 1].m_Matrix, f);
}

// Combined matrices by frame name, the first frame of a name as a lookup
// finds it.
void CombineFrames(const SParsedFrame& frame, const Mat4f* parent, const std::map<std::string, Mat4f>& locals,
                   std::map<std::string, Mat4f>& out)
{
    const auto local = locals.find(frame.m_Name);
    // A track's matrix replaces the frame's own transform; the two are not multiplied.
    const Mat4f own = local != locals.end() ? local->second : frame.m_Transform;
    const Mat4f combined = parent ? own * *parent : own;
    // emplace keeps an existing entry, but the children below still follow this frame's own
    // matrix.
    out.emplace(frame.m_Name, combined);
    for (const SParsedFrame& child : frame.m_Children)
        CombineFrames(child, &combined, locals, out);
}

} // namespace

std::vector<Mat4f> BoneFinals(const SParsedZel& file, const SParsedAnimation* animation, float t)
{
    std::map<std::string, Mat4f> locals;
    if (animation) {
        // If two tracks name one frame, the later one wins.
        for (const SParsedTrack& track : animation->m_Tracks)
            locals[track.m_Frame] = TrackAt(track, t);
    }
    std::map<std::string, Mat4f> combined;
    CombineFrames(file.m_Root, nullptr, locals, combined);
    std::vector<Mat4f> finals;
    // at() throws if a bone names no frame in the tree.
    for (const SParsedBone& bone : file.m_Bones)
        finals.push_back(bone.m_Offset * combined.at(bone.m_Name));
    return finals;
}

Vec3f TransformPoint(const Vec3f& v, const Mat4f& m)
{
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14]};
}

std::vector<Vec3f> PosedVertices(const SParsedZel& file, const std::vector<Mat4f>& finals)
{
    std::vector<Vec3f> out;
    for (const SParsedSubMesh& sub : file.m_SubMeshes) {
        const SParsedStream& s = sub.m_Streams.at(0);
        // Position and normal take six floats; the rest are stored weights, so a stride of 7 means
        // one.
        const std::size_t weights = s.m_Stride - 6;
        for (const SParsedGroup& g : sub.m_Groups) {
            for (std::size_t v = g.m_Start; v < g.m_Start + 3 * g.m_Triangles; ++v) {
                const float* rec = &s.m_Values.at(v * s.m_Stride);
                const Vec3f p{rec[0], rec[1], rec[2]};
                Vec3f posed{0, 0, 0};
                float rest = 1;
                for (std::size_t slot = 0; slot < g.m_Bones.size(); ++slot) {
                    // With two bones and a stored 0.25, the slots weigh 0.25 and 0.75. A single
                    // bone gets 1, whatever is stored.
                    const float w = slot + 1 == g.m_Bones.size() ? rest : (slot < weights ? rec[3 + slot] : 0.0f);
                    rest -= w;
                    const Vec3f q = TransformPoint(p, finals.at(g.m_Bones[slot]));
                    posed = {posed.x + w * q.x, posed.y + w * q.y, posed.z + w * q.z};
                }
                out.push_back(posed);
            }
        }
    }
    return out;
}

} // namespace zeltest
