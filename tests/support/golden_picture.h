// A frame drawn off-screen against its golden picture in tests/data/render/.
// After a deliberate change to the look, regenerate the pictures with
//   LONGSHOT_UPDATE_RENDER_GOLDENS=1 ctest --test-dir build/<dir> -R engine_render
// and look at the new PNGs before committing them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/renderer.h"

namespace test {

inline const std::filesystem::path kRenderGoldens =
    std::filesystem::path(__FILE__).parent_path() / "../data/render";

// Drivers may round differently: small differences in a few pixels pass.
inline void compare_with_golden(const eng::Image& img, const std::string& name) {
  auto file = kRenderGoldens / (name + ".png");
  if (std::getenv("LONGSHOT_UPDATE_RENDER_GOLDENS")) {
    std::filesystem::create_directories(kRenderGoldens);
    ASSERT_TRUE(eng::write_png(file, img));
    return;
  }
  eng::Image want = eng::read_png(file);
  ASSERT_EQ(want.width, img.width)
      << file << " missing or a different size; see the top of tests/support/golden_picture.h";
  ASSERT_EQ(want.height, img.height);
  int off = 0;
  double total = 0;
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(int(img.rgba[i + c]) - int(want.rgba[i + c]));
      worst = std::max(worst, d);
      total += d;
    }
    if (worst > 8) ++off;
  }
  int pixels = img.width * img.height;
  EXPECT_LE(off, pixels / 100) << name << ": " << off << " pixels differ";
  EXPECT_LT(total / (pixels * 3.0), 1.5) << name;
}

}  // namespace test
