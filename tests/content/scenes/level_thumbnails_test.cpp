// The level pictures: each level's start view rendered once, kept on disk
// for the levels file it shows, and found there on the next start.
#include "content/scenes/level_thumbnails.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "content/levels/level_table.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/flow/MissionSelection.h"
#include "support/engine_fixture.h"
#include "support/offscreen_window.h"

namespace {

namespace fs = std::filesystem;

// Starts the game twice on one data directory and checks that the first start renders the level
// pictures and the second finds them on disk. Between the two starts the stored PNG files are read
// back and judged by their pixels. The log tells rendering from reuse, and the picture names
// returned by each start are compared at the end. A separate test covers the key that ties a
// picture file to its levels file.
class LevelThumbnailsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    window_ = test::offscreen_window(&why);
    if (!window_) FAIL() << "no offscreen OpenGL: " << why;
  }
  // The process id keeps test processes running at the same time out of each other's directory.
  LevelThumbnailsTest()
      : dir(fs::temp_directory_path() / ("longshot-thumbs-" + std::to_string(getpid()))) {
    fs::remove_all(dir);
  }
  ~LevelThumbnailsTest() override { fs::remove_all(dir); }

  // The level selection of a game started on `dir`; the names of the
  // pictures its levels show.
  std::vector<std::string> OpenLevelSelection(eng::LogCapture& log) {
    // The engine lives only for this call, so a second call is a true restart that shares nothing
    // with the first but the disk.
    eng::EngineConfig config;
    config.data_dir = dir / "data";
    eng::Engine engine(config);
    content::register_build_scenes(engine);
    engine.add_service<eng::Renderer>(engine, nullptr, glm::ivec2(640, 360));
    engine.load_scene_now("LevelSelection2");
    engine.run_frames(1, test::kFrame);
    std::vector<std::string> names;
    auto* selection = engine.find_object_of_type<MissionSelection>();
    for (const auto& level : selection->levelObjects) {
      names.push_back(level.levelImage->name);
      // The picture sits two levels below the level's button, and it must show the sprite held in
      // the level's own entry.
      auto* picture = level.levelBtn->child(0)->child(0)->get_component<eng::ui::Image>();
      EXPECT_EQ(picture->sprite->name, level.levelImage->name);
    }
    // On opening, the large picture is that of the first level.
    EXPECT_EQ(selection->levelImage->sprite->name, names.front());
    (void)log;
    return names;
  }

  static eng::Window* window_;
  fs::path dir;
};

eng::Window* LevelThumbnailsTest::window_ = nullptr;

TEST_F(LevelThumbnailsTest, RenderedOnceThenFoundOnDisk) {
  ASSERT_NE(window_, nullptr);
  std::vector<std::string> first, second;
  {
    eng::LogCapture log(eng::LogLevel::Info);
    first = OpenLevelSelection(log);
    EXPECT_TRUE(log.contains("20 level pictures rendered"));
  }
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 20u);
  // rfind from position 0 returns 0 only when the name begins with the prefix.
  for (const auto& name : first) EXPECT_EQ(name.rfind("screens.thumb.", 0), 0u) << name;

  // Real views: sky above, ground below, different from level to level.
  const std::string key = content::screens::thumbnail_key(content::levels::default_levels_file());
  // Whole pixel buffers go into the set, so two levels with the same view would leave fewer than
  // 20 entries.
  std::set<std::vector<uint8_t>> distinct;
  for (int level = 1; level <= 20; ++level) {
    eng::Image image = eng::read_png(dir / "data" / "thumbnails" /
                                     ("level_" + std::to_string(level) + "_" + key + ".png"));
    ASSERT_EQ(image.width, content::screens::kThumbnailWidth) << level;
    // Subtracting red cancels plain brightness: a grey pixel gives 0, while red 100 with blue 220
    // gives 120.
    auto blue = [&image](int y0, int y1) {  // mean blue minus red over rows [y0, y1)
      double sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x)
          sum += double(image.at(x, y).z) - double(image.at(x, y).x);
      return sum / ((y1 - y0) * image.width);
    };
    // Compares the top 12 rows with the bottom 12.
    EXPECT_GT(blue(0, 12), blue(image.height - 12, image.height)) << level;
    distinct.insert(image.rgba);
  }
  EXPECT_EQ(distinct.size(), 20u);

  // An older levels file's pictures go; this one's are found, not made again.
  std::ofstream(dir / "data" / "thumbnails" / "level_1_0000000000000000.png") << "old";
  {
    // A new capture starts empty, so the message of the first start cannot be mistaken for one of
    // this start.
    eng::LogCapture log(eng::LogLevel::Info);
    second = OpenLevelSelection(log);
    EXPECT_FALSE(log.contains("level pictures rendered"));
  }
  EXPECT_EQ(second, first);
}

// A stable key lets the next start find its pictures, and a key that changes with the levels keeps
// outdated ones from being shown.
TEST(LevelThumbnailKey, FollowsTheLevelsFile) {
  fs::path a = fs::temp_directory_path() / ("longshot-levels-a-" + std::to_string(getpid()));
  fs::path b = a;
  // Appends to the file name itself, so this is a sibling of the first file and not a path below
  // it.
  b += "-b";
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // key is computed.
  std::ofstream(a) << R"({"levels": [1]})";
  std::ofstream(b) << R"({"levels": [2]})";
  EXPECT_EQ(content::screens::thumbnail_key(a), content::screens::thumbnail_key(a));
  EXPECT_NE(content::screens::thumbnail_key(a), content::screens::thumbnail_key(b));
  fs::remove(a);
  fs::remove(b);
}

}  // namespace
