// A picture taken off-screen (--screenshot) is written at the size asked
// for, and the run ends cleanly: exit 0, nothing reported at exit by the
// leak checker the tests run under.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "tests/app/longshot_child.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ScreenshotRun, WritesThePictureAndEndsCleanly) {
  const fs::path dir = longshot_child::FreshDir("screenshot", "home");
  const fs::path picture = dir / "home.png";
  longshot_child::Child game(
      {"--screenshot", picture.string(), "--scene", "Home", "--width", "320", "--height", "200",
       "--frames", "3", "--data-dir", (dir / "data").string()},
      dir);
  auto status = game.Wait(120s);
  ASSERT_TRUE(status && WIFEXITED(*status)) << game.Err();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << game.Out() << game.Err();
  EXPECT_EQ(game.Err().find("LeakSanitizer"), std::string::npos) << game.Err();
  const eng::Image image = eng::read_png(picture);
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  fs::remove_all(dir);
}

}  // namespace
