// The driver's outfits recolour his clothes and never his face or hands,
// on the walking hunter and on the driver seated at the wheel alike.
#include "content/vehicles/skins.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/art/driver.h"
#include "content/art/hunter.h"
#include "engine/render/texture.h"

namespace {

// The outfit's texel under a vertex's texture coordinate.
eng::Color Texel(const eng::Texture& t, glm::vec2 uv) {
  // A coordinate of exactly 1.0 lands one past the end: with a width of 8 it gives 8, which the
  // clamp brings back to 7.
  const int x = std::clamp(static_cast<int>(std::floor(uv.x * t.width())), 0, t.width() - 1);
  // Four bytes per texel, and no row offset: only the first row is read, so uv.y plays no part.
  const uint8_t* p = &t.pixels()[static_cast<size_t>(x) * 4];
  return eng::Color::from_rgba8(p[0], p[1], p[2], p[3]);
}

TEST(Outfits, RecolourTheClothesAndLeaveTheSkinAlone) {
  const auto outfits = content::skins::outfit_materials();
  ASSERT_EQ(outfits.size(), content::skins::outfits().size());
  EXPECT_EQ(outfits[0]->main_texture(), nullptr) << "the first is what he was made in";
  // Both figures go through the same checks, so a garment coordinate missing from one mesh shows
  // up under that figure's name.
  const struct {
    const char* figure;
    eng::MeshData mesh;
  } figures[] = {{"hunter", content::art::make_hunter(5)},
                 {"driver", content::art::make_driver(5)}};
  for (const auto& f : figures) {
    // Starts at 1 because outfit 0 has no texture to sample.
    for (size_t i = 1; i < outfits.size(); ++i) {
      SCOPED_TRACE(std::string(f.figure) + " in " + outfits[i]->name);
      const auto texture = outfits[i]->main_texture();
      ASSERT_NE(texture, nullptr);
      size_t recoloured = 0, bare = 0;
      for (const eng::MeshVertex& v : f.mesh.vertices) {
        // Skin is recognised by exact equality with the None coordinate, so a vertex moved even
        // slightly off it counts as clothing.
        const bool skin = v.uv == content::art::garment_uv(content::art::Garment::None);
        const bool white = Texel(*texture, v.uv) == eng::Color::white;
        if (skin) {
          ++bare;
          EXPECT_TRUE(white) << "skin is never tinted";
        } else if (!white) {
          ++recoloured;
        }
      }
      // Without this a mesh that marks no vertex as skin would pass the loop above with nothing
      // checked.
      EXPECT_GT(bare, 0u) << "a face and hands";
      // The quarter is taken of all vertices, skin included: a mesh of 1000 needs at least 251
      // recoloured.
      EXPECT_GT(recoloured, f.mesh.vertices.size() / 4) << "most of him is clothes";
    }
  }
}

}  // namespace
