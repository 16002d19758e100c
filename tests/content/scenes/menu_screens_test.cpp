// The menu screens of the build, built headless from the real scene list:
// every text from the language file, the ad manager from the start-up
// screen on, and the level selection in the shape its controller expects.
#include <gtest/gtest.h>

#include <set>

#include "content/lang/language_file.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/ads/AdManager.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

const char* const kMenuScenes[] = {"StartUp", "Home",           "MAinMenu", "LevelSelection2",
                                   "Garage",  "CarChooseScene", "Levels",   "LevelComplet"};

class MenuScreens : public ::testing::Test {
 protected:
  MenuScreens() { content::register_build_scenes(engine); }

  void Open(const char* scene) {
    engine.load_scene_now(scene);
    engine.run_frames(1, test::kFrame);  // starts fill the texts they own
  }

  eng::Engine engine;
};

TEST_F(MenuScreens, EveryTextComesFromTheLanguageFile) {
  auto table = content::lang::read_language_file(content::lang::language_file());
  ASSERT_TRUE(table);
  std::set<std::string> keys;
  for (const auto& [key, value] : *table) keys.insert(key);
  for (const char* scene : kMenuScenes) {
    SCOPED_TRACE(scene);
    Open(scene);
    int labels = 0;
    for (auto* text : engine.find_objects_of_type<eng::ui::Text>(true)) {
      const std::string& t = text->text();
      EXPECT_NE(t, "Localized text not found") << text->game_object().name();
      EXPECT_FALSE(keys.count(t)) << text->game_object().name() << " shows the key " << t;
      ++labels;
    }
    EXPECT_GT(labels, 0);
  }
}

TEST_F(MenuScreens, TheAdManagerLivesFromTheStartUpScreenOn) {
  Open("StartUp");
  AdManager* ads = AdManager::admanager;
  ASSERT_NE(ads, nullptr);
  engine.run_frames(95, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  Open("LevelSelection2");
  EXPECT_EQ(AdManager::admanager, ads);
  Open("StartUp");  // back at the start: still the one manager
  EXPECT_EQ(engine.find_objects_of_type<AdManager>(true).size(), 1u);
}

TEST_F(MenuScreens, TheLevelSelectionHasTwentyCardsWithLocksMarkersAndPictures) {
  engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 3);
  Open("LevelSelection2");
  auto* selection = engine.find_object_of_type<MissionSelection>();
  ASSERT_NE(selection, nullptr);
  ASSERT_EQ(selection->levelObjects.size(), 20u);
  std::set<std::string> pictures;
  for (size_t i = 0; i < selection->levelObjects.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const auto& level = selection->levelObjects[i];
    ASSERT_TRUE(level.levelBtn && level.levelBtn->get_component<eng::ui::Toggle>());
    EXPECT_EQ(level.levelBtn->child(3)->name(), "Lock");
    EXPECT_EQ(level.levelBtn->child(4)->name(), "Marker");
    EXPECT_EQ(level.levelBtn->child(3)->active_self(), i >= 3);
    ASSERT_TRUE(level.levelImage);
    pictures.insert(level.levelImage->name);
  }
  EXPECT_EQ(pictures.size(), 20u);  // a picture of its own for every level
  // The player's press on the third card, then on to the showroom.
  ASSERT_TRUE(selection->levelObjects[2].levelBtn->get_component<eng::ui::Toggle>()->click());
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 3);
  EXPECT_EQ(selection->levelImage->sprite, selection->levelObjects[2].levelImage);
  ASSERT_TRUE(engine.find("NextButton")->get_component<eng::ui::Button>()->click());
  engine.run_frames(3, test::kFrame);
  EXPECT_EQ(engine.active_scene().build_index(), 6);
}

}  // namespace
