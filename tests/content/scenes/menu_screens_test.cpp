// The menu screens of the build, built headless from the real scene list:
// every text from the language file, the ad manager from the start-up
// screen on, and the level selection in the shape its controller expects.
#include <gtest/gtest.h>

#include <set>

#include "content/lang/language_file.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/ads/AdManager.h"
#include "game/flow/MissionSelection.h"
#include "game/flow/PrefsKeys.h"
#include "support/engine_fixture.h"

namespace {

const char* const kMenuScenes[] = {"StartUp",         "Home",         "MAinMenu",
                                   "LevelSelection2", "Garage",       "CarChooseScene",
                                   "Levels",          "LevelComplet", "Multiplayer"};

class MenuScreens : public ::testing::Test {
 protected:
  MenuScreens() { content::register_build_scenes(engine); }

  void Open(const char* scene) {
    engine.load_scene_now(scene);
    engine.run_frames(1, test::kFrame);  // starts fill the texts they own
  }

  // A finger on the middle of `name` as it is drawn on a 1280x720 screen,
  // lifted on the next frame. False when it is not on screen.
  bool Tap(std::string_view name) {
    eng::GameObject* target = engine.find(name);
    if (!target) return false;
    for (const auto& layout : eng::ui::layout_canvases(engine, {1280.0f, 720.0f}))
      if (const eng::ui::LayoutNode* node = layout.find(*target)) {
        auto& finger = engine.input().script();
        finger.touch_down(1, node->rect.center());
        engine.run_frames(1, test::kFrame);
        finger.touch_up(1);
        engine.run_frames(2, test::kFrame);
        return true;
      }
    return false;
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
  admanager* ads = admanager::instance;
  ASSERT_NE(ads, nullptr);
  engine.run_frames(95, test::kFrame);
  EXPECT_EQ(engine.active_scene().name(), "Home");
  Open("LevelSelection2");
  EXPECT_EQ(admanager::instance, ads);
  Open("StartUp");  // back at the start: still the one manager
  EXPECT_EQ(engine.find_objects_of_type<admanager>(true).size(), 1u);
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

TEST_F(MenuScreens, AFingerFindsEachButtonWhereItIsDrawn) {
  engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 2);
  engine.prefs().set_int(PrefsKeys::RateUsDialogCount, 1);  // this win asks for a rating
  Open("Home");
  ASSERT_TRUE(Tap("PlayButton"));
  ASSERT_EQ(engine.active_scene().name(), "LevelSelection2");
  ASSERT_TRUE(Tap("Level2"));
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::Level), 2);
  ASSERT_TRUE(Tap("BottomButton"));
  EXPECT_EQ(engine.find("Level2"), nullptr);  // the next page
  EXPECT_NE(engine.find("Level9"), nullptr);
  ASSERT_TRUE(Tap("NextButton"));
  ASSERT_EQ(engine.active_scene().name(), "Garage");
  ASSERT_TRUE(Tap("BackButton"));
  ASSERT_EQ(engine.active_scene().name(), "LevelSelection2");

  engine.prefs().set_string(PrefsKeys::LevelEnd, PrefsKeys::LevelEndComplete);
  Open("LevelComplet");
  EXPECT_TRUE(Tap("RefreshButton"));  // under the rate dialog, which takes the touch
  EXPECT_EQ(engine.active_scene().name(), "LevelComplet");
  ASSERT_TRUE(Tap("NoButton"));
  ASSERT_TRUE(Tap("NextButton"));
  EXPECT_EQ(engine.active_scene().name(), "LevelSelection2");
}

TEST_F(MenuScreens, TheLevelSelectionLeadsBackToEitherMenu) {
  const std::pair<const char*, const char*> ways[] = {{"BackButton", "Home"},
                                                      {"MainMenuButton", "MAinMenu"}};
  for (auto [button, to] : ways) {
    SCOPED_TRACE(button);
    Open("LevelSelection2");
    ASSERT_TRUE(Tap(button));
    EXPECT_EQ(engine.active_scene().name(), to);
  }
}

// The multiplayer lobby is not built: its button says so, on a screen of
// its own, and leads back.
TEST_F(MenuScreens, MultiplayerSaysItIsNotAvailableAndLeadsBack) {
  Open("Home");
  ASSERT_TRUE(Tap("MultiplayerButton"));
  engine.run_frames(2, test::kFrame);  // loaded in the background
  ASSERT_EQ(engine.active_scene().build_index(), 7);
  eng::GameObject* camera = engine.find_with_tag("MainCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->get_component<eng::Camera>(), nullptr);
  std::vector<std::string> shown;
  for (auto* text : engine.find_objects_of_type<eng::ui::Text>()) shown.push_back(text->text());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Multiplayer is not available in this version."),
            shown.end());
  ASSERT_TRUE(Tap("BackButton"));
  EXPECT_EQ(engine.active_scene().name(), "Home");
}

}  // namespace
