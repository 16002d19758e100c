// The paintwork of a vehicle's art: the faces in its paint, or in a shade
// of it, go to the paint's model, the rest stay trim; on the art's own
// paint they look as they were made, and a paint job darkens the shades
// as the art darkened them.
#include <gtest/gtest.h>

#include "content/art/vehicles.h"

namespace {

using eng::Vec4;

const Vec4 kPaint{0.35f, 0.42f, 0.25f, 1.0f};
const Vec4 kDark{0.1f, 0.1f, 0.1f, 1.0f};

// One triangle in each colour.
eng::MeshData Faces(std::initializer_list<Vec4> colours) {
  eng::MeshData m;
  for (const Vec4& c : colours) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i < 3; ++i) {
      eng::MeshVertex v;
      v.position = {static_cast<float>(i), static_cast<float>(base), 0.0f};
      v.color = c;
      m.vertices.push_back(v);
      m.indices.push_back(base + static_cast<uint32_t>(i));
    }
  }
  return m;
}

Vec4 Times(Vec4 a, Vec4 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}

TEST(VehiclePaint, PaintAndItsShadesArePaintworkTheRestTrim) {
  const Vec4 wing = kPaint + (kDark - kPaint) * 0.3f;  // the art's darker wings
  const Vec4 seat{0.25f, 0.18f, 0.12f, 1.0f};
  const Vec4 glassy{kPaint.x, kPaint.y, kPaint.z, 0.5f};
  const eng::MeshData art = Faces({kPaint, wing, seat, kDark, glassy});

  const eng::MeshData paint = content::art::paint_faces(art, kPaint, kDark, true);
  const eng::MeshData trim = content::art::paint_faces(art, kPaint, kDark, false);
  ASSERT_EQ(paint.indices.size(), 6u) << "the paint and the wing";
  ASSERT_EQ(trim.indices.size(), 9u) << "the seat, the black and the glass";
  EXPECT_EQ(paint.vertices[0].color, Vec4(1.0f)) << "the paint itself is the material's";
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(Times(paint.vertices[3].color, kPaint)[k], wing[k], 1e-5f)
        << "on its own paint the wing is as the art made it";
    EXPECT_LT(paint.vertices[3].color[k], 1.0f) << "and darker than the paint under any other";
  }
  EXPECT_EQ(trim.vertices[0].color, seat) << "trim keeps its colours";
}

}  // namespace
