// The player hears of what the log alone would hide: the shipped screens
// say once, on screen, that progress cannot be saved, and say nothing when
// a damaged store was replaced and saving works.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/text.h"
#include "game/presentation/ScreenNotice.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

class SaveNotice : public ::testing::Test {
 protected:
  SaveNotice() {
    dir = fs::temp_directory_path() /
          ("longshot-notice-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~SaveNotice() override { fs::remove_all(dir); }

  std::string Shown(const eng::Engine& engine) const {
    eng::GameObject* notice = engine.find("ScreenNotice");
    if (!notice) return "";
    auto labels = notice->get_components_in_children<eng::ui::Text>();
    return labels.empty() ? "(no label)" : labels.front()->text();
  }

  fs::path dir;
};

TEST_F(SaveNotice, AStoreThatCannotSaveIsToldOnceAcrossTheScreens) {
  std::ofstream(dir / "file") << "in the way of the data folder";
  eng::EngineConfig config;
  config.data_dir = dir / "file" / "longshot";
  eng::Engine engine(config);
  content::register_build_scenes(engine);
  ASSERT_FALSE(engine.prefs().keeps_progress());

  ASSERT_TRUE(engine.load_scene_now("StartUp"));
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(Shown(engine),
            "Progress cannot be saved on this device: it will be lost when the game closes");
  // The start-up screen gives way to the menu: the notice stays its time...
  engine.run_frames(120, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  EXPECT_NE(Shown(engine), "");
  // ...and the next screens do not bring it back once it has gone.
  const auto gone =
      std::chrono::steady_clock::now() +
      std::chrono::milliseconds(static_cast<int>(ScreenNotice::kSeconds * 1000) + 200);
  while (std::chrono::steady_clock::now() < gone) engine.run_frames(1, test::kFrame);
  engine.run_frames(1, test::kFrame);
  EXPECT_EQ(Shown(engine), "");
  ASSERT_TRUE(engine.load_scene_now("LevelSelection2"));
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(Shown(engine), "");
}

TEST_F(SaveNotice, AReplacedStoreSavesAndSaysNothing) {
  std::ofstream(dir / "prefs.sqlite") << "a text file where the store should be";
  eng::EngineConfig config;
  config.data_dir = dir;
  eng::Engine engine(config);
  content::register_build_scenes(engine);
  ASSERT_TRUE(engine.prefs().keeps_progress());
  ASSERT_TRUE(engine.load_scene_now("StartUp"));
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(Shown(engine), "");
}

}  // namespace
