// The math templates: the device's matrix conventions (row vectors, A * B
// applies A first, translation in 12..14), the inverse, and the layouts that
// model files rely on.
#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Rect2.h"
#include "Core/Math/Triangle3.h"

using namespace zelmath;
using namespace zelplat::literals;

namespace {

// The tests feed small hand-computed values through the vector, matrix, box, rectangle, triangle
// and string types and check the results. Integer-valued arithmetic is compared exactly, while
// results that pass through trigonometry or division are compared within a tolerance, coordinate
// by coordinate here. The matrix tests build on one another: products and points first, then
// rotations, camera and projection, and at last an inverse of a product of them.
void ExpectNear(const Vec3f& a, const Vec3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

} // namespace

TEST(Mat4, RowVectorsAndProductOrder)
{
    const Mat4f t = Mat4f::Translation(10, 20, 30);
    EXPECT_EQ(t.m[12], 10);
    // The call operator takes row and column, so (3, 1) is m[3 * 4 + 1], the y translation.
    EXPECT_EQ(t(3, 1), 20);
    EXPECT_EQ(t.TransformPoint({1, 2, 3}), (Vec3f{11, 22, 33}));
    EXPECT_EQ(t.TransformVector({1, 2, 3}), (Vec3f{1, 2, 3}));

    // Scale first, then translate: the translation is not scaled.
    const Mat4f s = Mat4f::Scaling(2, 2, 2);
    EXPECT_EQ((s * t).TransformPoint({1, 1, 1}), (Vec3f{12, 22, 32}));
    // Here the translation is scaled as well: (1, 1, 1) moves to (11, 21, 31) and then doubles to
    // (22, 42, 62).
    EXPECT_EQ((t * s).TransformPoint({1, 1, 1}), (Vec3f{22, 42, 62}));
    // No division by w, even when the last column is not (0, 0, 0, 1).
    Mat4f p = Mat4f::Identity();
    // With these two entries w becomes the point's z, which is 3 below. A division by it would
    // turn (1, 2, 3) into (1/3, 2/3, 1).
    p.m[11] = 1;
    p.m[15] = 0;
    EXPECT_EQ(p.TransformPoint({1, 2, 3}), (Vec3f{1, 2, 3}));
    EXPECT_EQ(p.Transform({1, 2, 3, 1}).w, 3);
}

TEST(Mat4, LeftHandedRotations)
{
    // A quarter turn takes y to z about X, z to x about Y and x to y about Z. A wrong sign of the
    // sine would give the negative axis.
    const float q = std::acos(-1.0f) / 2;
    ExpectNear(Mat4f::RotationX(q).TransformPoint({0, 1, 0}), {0, 0, 1});
    ExpectNear(Mat4f::RotationY(q).TransformPoint({0, 0, 1}), {1, 0, 0});
    ExpectNear(Mat4f::RotationZ(q).TransformPoint({1, 0, 0}), {0, 1, 0});
}

TEST(Mat4, LeftHandedCameraLooksDownItsPlusZ)
{
    const Mat4f view = Mat4f::LookAtLH({1, 2, -5}, {1, 2, 5}, {0, 1, 0});
    ExpectNear(view.TransformPoint({1, 2, -5}), {0, 0, 0});
    ExpectNear(view.TransformPoint({1, 2, 5}), {0, 0, 10});
    ExpectNear(view.TransformPoint({2, 3, -5}), {1, 1, 0});
    const Mat4f side = Mat4f::LookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Looking along +x with y up, the camera's right is up × forward = y × x = -z, so the world
    // point (0, 0, -1) lies one unit to the right.
    ExpectNear(side.TransformPoint({0, 0, -1}), {1, 0, 0});
}

TEST(Mat4, PerspectiveDepthRunsFromNearToFar)
{
    const Mat4f p = Mat4f::PerspectiveFovLH(1.5707963f, 2.0f, 1.0f, 11.0f);
    const Vec4f nearPoint = p.Transform({0, 0, 1, 1}), farPoint = p.Transform({0, 0, 11, 1});
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
    // A 90-degree field: y = z is the top edge; x reaches it at twice y.
    const Vec4f corner = p.Transform({6, 3, 3, 1});
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
    // The aspect ratio is 2, so at depth 3 the right edge is at x = 2 * 3 = 6.
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
}

TEST(Mat4, InverseUndoesAndSingularIsRefused)
{
    const Mat4f m =
        Mat4f::Scaling(2, 3, 4) * Mat4f::RotationY(0.7f) * Mat4f::RotationX(-1.1f) * Mat4f::Translation(5, -6, 7);
    Mat4f inv;
    ASSERT_TRUE(m.Inverse(inv));
    const Mat4f id = m * inv;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(id.m[i], Mat4f::Identity().m[i], 1e-5f) << i;
    ExpectNear(inv.TransformPoint(m.TransformPoint({1, 2, 3})), {1, 2, 3});

    // A zero scale on one axis makes the determinant zero, so no inverse exists. The caller's
    // matrix must then keep its old value.
    Mat4f singular = Mat4f::Scaling(1, 0, 1);
    Mat4f untouched = Mat4f::Translation(1, 1, 1);
    EXPECT_FALSE(singular.Inverse(untouched));
    EXPECT_EQ(untouched, Mat4f::Translation(1, 1, 1));
    // Transposing moves the x translation from row 3, column 0 to row 0, column 3.
    EXPECT_EQ(Mat4f::Translation(1, 2, 3).Transposed()(0, 3), 1);
}

TEST(MathLayout, FieldsSitWhereFilesPutThem)
{
    // The offsets count four-byte floats: max follows the three of min, width follows four others,
    // and the third corner follows two corners of 12 bytes.
    EXPECT_EQ(offsetof(AABBox3f, max), 12u);
    EXPECT_EQ(offsetof(Rect2f, width), 16u);
    EXPECT_EQ(offsetof(Rect2f, reserved2), 28u);
    EXPECT_EQ(offsetof(Triangle3f, v[2]), 24u);
    // The arguments are two corners, not a corner and a size: 110 - 10 = 100 and 70 - 20 = 50.
    // Both reserved fields are set to 1.
    const Rect2f r = Rect2f::FromCorners(10, 20, 110, 70);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(r.reserved1, 1);
    EXPECT_EQ(r.reserved2, 1);
}

TEST(AABBox3, GrowsToHoldPoints)
{
    AABBox3f box = AABBox3f::FromPoint({1, 1, 1});
    // Each axis grows by itself: this point lowers min.x and min.z and raises max.y, and the other
    // three bounds stay.
    box.AddPoint({-2, 5, 0});
    EXPECT_EQ(box.min, (Vec3f{-2, 1, 0}));
    EXPECT_EQ(box.max, (Vec3f{1, 5, 1}));
    EXPECT_TRUE(box.Contains({0, 3, 0.5f}));
    EXPECT_FALSE(box.Contains({0, 6, 0.5f}));
    EXPECT_EQ(box.Center(), (Vec3f{-0.5f, 3, 0.5f}));
}

TEST(Triangle3, NormalFollowsCornerOrder)
{
    // The normal is (v1 - v0) × (v2 - v0), here x × y = +z. Swapping two corners would turn it
    // round.
    const Triangle3f t{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    EXPECT_EQ(t.Normal(), (Vec3f{0, 0, 1}));
}

TEST(ZelString, CutsToFitAndComparesTexts)
{
    zelplat::WString longName(300, 'n');
    zel_string a(longName.c_str());
    EXPECT_EQ(zelplat::WideLength(a.c_str()), 259u);
    zel_string b(u"short"_w);
    zel_string c(u"longer name"_w);
    c.Set(u"short"_w); // leaves old units after the zero
    EXPECT_TRUE(b == c);
    std::vector<zel_string> names = {b, a};
    EXPECT_TRUE(names[0] == b);
    EXPECT_EQ(zelcore::ZEL_FAIL, static_cast<int32_t>(0x80004005u));
    EXPECT_EQ(zelcore::ZEL_OK, 0);
}
