// A level the level file refuses is not offered: the shipped level
// selection keeps it locked and will not choose it, and the real hunt scene
// sends a stored choice of it back to the selection instead of starting an
// empty hunt. Stored progress out of its range is brought back into it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "content/levels/level_table.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/toggle.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"
#include "support/hunt_scene.h"

namespace {

namespace fs = std::filesystem;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kRefused = 3;

// A data folder whose levels.json is the shipped one with level 3's start
// turned by 1e300 degrees: a finite double, an infinite float.
class RefusedLevel : public ::testing::Test {
 protected:
  RefusedLevel() {
    dir = fs::temp_directory_path() / ("longshot-refused-" + std::to_string(getpid()));
    fs::create_directories(dir / "levels");
    std::ifstream in(content::levels::default_levels_file());
    nlohmann::json doc = nlohmann::json::parse(in);
    doc["levels"][kRefused - 1]["player_start"]["yaw"] = 1e300;
    std::ofstream(file()) << doc.dump(2);
  }
  ~RefusedLevel() override {
    unsetenv("LONGSHOT_DATA_DIR");
    fs::remove_all(dir);
  }
  fs::path file() const { return dir / "levels" / "levels.json"; }

  // The shipped level selection, reading the damaged file.
  MissionSelection& OpenSelection(std::optional<int> unlocked) {
    setenv("LONGSHOT_DATA_DIR", dir.c_str(), 1);
    if (!registered) content::register_build_scenes(engine);
    registered = true;
    if (unlocked) engine.prefs().set_int(PrefsKeys::unlocking_no_pref, *unlocked);
    engine.load_scene_now("LevelSelection2");
    engine.run_frames(2, kFrame);
    auto found = engine.find_objects_of_type<MissionSelection>();
    EXPECT_EQ(found.size(), 1u);
    return *found.front();
  }
  static bool Open(const MissionSelection& ms, int level) {
    const auto& button = ms.levelObjects[static_cast<size_t>(level - 1)].levelBtn;
    return !button->child(3)->active_self() &&
           button->get_component<eng::ui::Toggle>()->interactable;
  }

  fs::path dir;
  eng::Engine engine;
  bool registered = false;
};

TEST_F(RefusedLevel, TheLevelSelectionKeepsItLockedAndWillNotChooseIt) {
  MissionSelection& ms = OpenSelection(20);
  ASSERT_EQ(ms.levelObjects.size(), 20u);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(Open(ms, n), n != kRefused) << "level " << n;
  // Pressed anyway (a stray event): no choice, the first level stays chosen.
  ms.levelObjects[kRefused - 1].levelBtn->get_component<eng::ui::Toggle>()->set_is_on(true);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 1);
  ms.levelObjects[kRefused].levelBtn->get_component<eng::ui::Toggle>()->set_is_on(true);
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), kRefused + 1) << "its neighbour still can be";
}

TEST_F(RefusedLevel, StoredProgressOutOfRangeIsBroughtIntoOneToTwenty) {
  struct Case {
    int stored, open;
  };
  for (const Case c : {Case{-3, 1}, Case{0, 1}, Case{99, 20}, Case{2147483647, 20}}) {
    SCOPED_TRACE(c.stored);
    MissionSelection& ms = OpenSelection(c.stored);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::unlocking_no_pref), c.open);
    EXPECT_TRUE(Open(ms, 1)) << "Continue plays level 1: it must show open";
    EXPECT_EQ(Open(ms, 2), c.open >= 2);
    EXPECT_EQ(Open(ms, 20), c.open == 20);
    EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 1);
  }
}

TEST_F(RefusedLevel, TheHuntSendsAStoredChoiceOfItBackToTheSelection) {
  setenv("LONGSHOT_DATA_DIR", dir.c_str(), 1);
  test::register_hunt(engine);
  engine.register_scene("LevelSelection2", [](eng::Scene& s) { s.create("Selection"); });
  for (int level : {kRefused - 1, kRefused}) {
    SCOPED_TRACE(level);
    test::start_hunt(engine, level);
    engine.run_frames(3, kFrame);
    EXPECT_EQ(engine.active_scene().name(), level == kRefused ? "LevelSelection2" : "GamePlay");
  }
}

}  // namespace
