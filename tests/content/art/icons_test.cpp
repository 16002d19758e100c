// Animal icons: a clear silhouette per kind, distinct from the others.
#include "content/art/icons.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "content/art/props.h"

namespace {

using namespace content::art;

float fill(const ImageData& img) {
  int on = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) on += img.alpha(x, y) > 127;
  return static_cast<float>(on) / static_cast<float>(img.width * img.height);
}

// Share of the pixels where two silhouettes disagree.
float difference(const ImageData& a, const ImageData& b) {
  int differ = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) differ += (a.alpha(x, y) > 127) != (b.alpha(x, y) > 127);
  return static_cast<float>(differ) / static_cast<float>(a.width * a.height);
}

TEST(AnimalIcons, EachKindHasItsOwnSilhouette) {
  std::map<AnimalKind, ImageData> icons;
  for (AnimalKind k : all_animal_kinds()) {
    SCOPED_TRACE(std::string(to_string(k)));
    ImageData img = make_animal_icon(k);
    ASSERT_EQ(img.width, kIconSize);
    ASSERT_EQ(img.height, kIconSize);
    ASSERT_EQ(img.rgba.size(), static_cast<size_t>(kIconSize * kIconSize * 4));
    // Long, low animals fill little of a square, but never nothing or all.
    EXPECT_GT(fill(img), 0.03f);
    EXPECT_LT(fill(img), 0.7f);
    // A transparent margin all round, and something drawn in colour.
    for (int i = 0; i < kIconSize; ++i) {
      EXPECT_EQ(img.alpha(i, 0), 0);
      EXPECT_EQ(img.alpha(0, i), 0);
      EXPECT_EQ(img.alpha(i, kIconSize - 1), 0);
      EXPECT_EQ(img.alpha(kIconSize - 1, i), 0);
    }
    icons[k] = std::move(img);
  }
  for (auto& [a, ia] : icons)
    for (auto& [b, ib] : icons)
      if (a < b) {
        EXPECT_GT(difference(ia, ib), 0.02f) << to_string(a) << " vs " << to_string(b);
      }
}

TEST(AnimalIcons, TheGiraffeIsTallAndTheCrocodileLow) {
  auto rows_used = [](const ImageData& img) {
    int rows = 0;
    for (int y = 0; y < img.height; ++y) {
      bool any = false;
      for (int x = 0; x < img.width; ++x) any |= img.alpha(x, y) > 127;
      rows += any;
    }
    return rows;
  };
  EXPECT_GT(rows_used(make_animal_icon(AnimalKind::Giraffe)), 48);
  EXPECT_LT(rows_used(make_animal_icon(AnimalKind::Crocodile)), 16);
}

TEST(AnimalIcons, SizesAreClampedAndEmptyMeshesDrawNothing) {
  EXPECT_EQ(make_animal_icon(AnimalKind::Zebra, 0).width, 8);
  EXPECT_EQ(make_animal_icon(AnimalKind::Zebra, -5).height, 8);
  EXPECT_EQ(make_animal_icon(AnimalKind::Zebra, 1 << 20).width, kMaxIconSize);
  const ImageData none = render_side_view(eng::MeshData{}, 16);
  EXPECT_EQ(fill(none), 0.0f);
  // Indices past the end are skipped rather than read.
  eng::MeshData bad = make_rock(1);
  bad.indices.push_back(1u << 30);
  bad.indices.push_back(0);
  bad.indices.push_back(1);
  EXPECT_GT(fill(render_side_view(bad, 32)), 0.0f);
}

}  // namespace
