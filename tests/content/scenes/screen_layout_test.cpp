// Every scene of the build on the screens players hold: common phones
// (20:9, 16:9, the small 16:9 of older phones), a desktop and a 4:3 tablet.
// On each, no widget runs off the screen, no two widgets that take a finger
// overlap, and no label's text is cut, in any of the game's languages and
// with every text the label is given later in play (each level's
// description and objective, each ending); every dialog and panel the
// scene keeps hidden is shown in turn and held to the same rules, and the
// hunt is looked at once play has begun, with its touch controls up.
#include "support/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/lang/language_file.h"
#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/presentation/LocalizedText.h"
#include "kits/ads/ad_world.h"
#include "kits/player/touch_controls.h"
#include "support/engine_fixture.h"

namespace {

using eng::GameObject;
namespace ui = eng::ui;

const glm::vec2 kScreens[] = {{2400, 1080}, {1920, 1080}, {1280, 720}, {2048, 1536}, {1334, 750}};

using Table = std::unordered_map<std::string, std::string>;

std::vector<Table> Languages() {
  std::vector<Table> tables;
  for (const char* name :
       {"localizedText_en", "localizedText_de", "localizedText_fr", "localizedText_es"}) {
    auto table = content::lang::read_language_file(content::lang::language_file(name));
    EXPECT_TRUE(table) << name;
    if (table) tables.push_back(std::move(*table));
  }
  return tables;
}

// The keys a label shows: its own, and those the game puts on it later.
std::vector<std::string> KeysOf(const GameObject& o) {
  std::vector<std::string> keys;
  if (const auto* bound = o.get_component<LocalizedText>(); bound && !bound->key.empty())
    keys.push_back(bound->key);
  auto numbered = [&](const char* prefix) {
    for (int level = 1; level <= 20; ++level) keys.push_back(prefix + std::to_string(level));
  };
  if (o.name() == "Description") numbered("level_description_");
  if (o.name() == "ObjectiveText") numbered("objective_level_");
  if (o.name() == "EndingText")
    keys.insert(keys.end(), {"mission_completed", "mission_failed", "times_up"});
  if (o.name() == "TargetMissed") keys.push_back("target_missed");
  if (o.name() == "Message") keys.push_back("drive_ambulance_to_hospital");
  if (o.name() == "Countdown")  // the house ad's, with a number of seconds in it
    keys.insert(keys.end(), {"house_ad_reward_in", "house_ad_ends_in", "house_ad_reward_earned",
                             "house_ad_finished"});
  if (o.name() == "Caption")
    keys.insert(keys.end(), {"deer_hunting_in_jungle", "this_is_your_target"});
  if (o.name() == "WeaponName")
    for (const char* weapon : {"knife", "pistol", "shotgun", "mp5", "m19", "ak47", "m4", "sniper",
                               "bow", "katana", "grenade"})
      keys.push_back(std::string("weapon_name_") + weapon);
  if (o.name() == "PriceCaption") keys.insert(keys.end(), {"weapon_unlock", "weapon_watch_video"});
  return keys;
}

std::string PathOf(const GameObject& o) {
  std::string path = o.name();
  for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

bool Inside(const GameObject& o, const GameObject* root) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == root) return true;
  return false;
}

class ScreenLayout : public ::testing::Test {
 protected:
  ScreenLayout() { content::register_build_scenes(engine); }

  void Open(const std::string& scene) {
    engine.prefs().set_int(PrefsKeys::Level, 1);
    engine.prefs().set_int(PrefsKeys::tutorial1, 1);
    engine.load_scene_now(scene);
    engine.run_frames(1, test::kFrame);
  }

  void UseScreen(glm::vec2 screen) {
    this->screen = screen;
    for (auto* events : engine.find_objects_of_type<ui::EventSystem>(true))
      events->screen_size = screen;
    engine.run_frames(1, test::kFrame);  // the canvases follow the new shape
  }

  // Checks what is shown now; with `only`, the widgets under it (a dialog
  // or panel just shown) against each other.
  void Check(const std::string& state, const GameObject* only = nullptr) {
    struct Widget {
      const GameObject* object;
      ui::Rect rect;
    };
    std::vector<Widget> pressable, inked;
    for (const ui::CanvasLayout& layout : ui::layout_canvases(engine, screen)) {
      if (layout.mode == ui::RenderMode::World) continue;
      for (const ui::LayoutNode& node : layout.nodes) {
        const GameObject& o = *node.object;
        if (only && !Inside(o, only)) continue;
        const ui::Rect bounds = node.output_bounds();
        if (bounds.intersect(node.clip).empty()) continue;  // scrolled out of its view
        const auto* text = o.get_component<ui::Text>();
        const auto* image = o.get_component<ui::Image>();
        const bool drawn = (text && text->is_active_and_enabled() && !text->text().empty()) ||
                           (image && image->is_active_and_enabled() && image->color.a > 0.0f);
        const bool takes_fingers = test::interactive(o);
        if ((drawn || takes_fingers) && !test::on_screen(bounds, screen))
          ADD_FAILURE() << state << ": " << PathOf(o) << " runs off the screen: (" << bounds.min.x
                        << ", " << bounds.min.y << ") to (" << bounds.max.x << ", " << bounds.max.y
                        << ")";
        if (text && text->is_active_and_enabled()) {
          ++texts_seen;
          if (!node.transformed && text->color.a > 0.0f)
            if (ui::Rect ink = test::text_ink(node, *text, layout.scale); !ink.empty())
              inked.push_back({&o, ink.intersect(node.clip)});
          if (std::string why = test::text_cut(node, *text, layout.scale); !why.empty())
            ADD_FAILURE() << state << ": " << PathOf(o) << " \"" << text->text()
                          << "\" is cut: " << why;
          for (const std::string& key : KeysOf(o))
            for (const Table& language : languages) {
              auto it = language.find(key);
              if (it == language.end()) continue;
              if (std::string why = test::text_cut(node, *text, it->second, layout.scale);
                  !why.empty())
                ADD_FAILURE() << state << ": " << PathOf(o) << " \"" << it->second
                              << "\" is cut: " << why;
            }
        }
        if (takes_fingers) pressable.push_back({&o, bounds.intersect(node.clip)});
      }
    }
    for (size_t i = 0; i < pressable.size(); ++i)
      for (size_t j = i + 1; j < pressable.size(); ++j) {
        const Widget &a = pressable[i], &b = pressable[j];
        if (Inside(*a.object, b.object) || Inside(*b.object, a.object)) continue;
        if (test::overlap(a.rect, b.rect))
          ADD_FAILURE() << state << ": " << PathOf(*a.object) << " and " << PathOf(*b.object)
                        << " overlap";
      }
    // Words stay clear of other words and of buttons they do not label.
    for (size_t i = 0; i < inked.size(); ++i) {
      const Widget& a = inked[i];
      for (size_t j = i + 1; j < inked.size(); ++j) {
        const Widget& b = inked[j];
        if (Inside(*a.object, b.object) || Inside(*b.object, a.object)) continue;  // a shadow
        if (test::overlap(a.rect, b.rect))
          ADD_FAILURE() << state << ": the words of " << PathOf(*a.object) << " and "
                        << PathOf(*b.object) << " overlap";
      }
      for (const Widget& b : pressable)
        if (!Inside(*a.object, b.object) && test::overlap(a.rect, b.rect))
          ADD_FAILURE() << state << ": the words of " << PathOf(*a.object) << " lie on "
                        << PathOf(*b.object);
    }
  }

  // Shows each hidden object under a shown one in turn (and, while it is
  // shown, each hidden one under it), checking it on its own.
  void CheckHidden(GameObject& root, const std::string& state) {
    const std::vector<GameObject*> children = root.children();  // a wake may add more
    for (GameObject* child : children) {
      if (!child->active_self()) {
        child->set_active(true);
        Check(state + " with " + PathOf(*child), child);
        CheckHidden(*child, state);
        child->set_active(false);
      } else {
        CheckHidden(*child, state);
      }
    }
  }

  void CheckEverything(const std::string& state) {
    Check(state);
    for (auto* canvas : engine.find_objects_of_type<ui::Canvas>(true)) {
      GameObject& o = canvas->game_object();
      if (o.parent() || canvas->render_mode == ui::RenderMode::World) continue;
      if (o.active_self()) {
        CheckHidden(o, state);
      } else {
        o.set_active(true);
        Check(state + " with " + o.name(), &o);
        CheckHidden(o, state);
        o.set_active(false);
      }
    }
  }

  eng::Engine engine;
  glm::vec2 screen{1280, 720};
  int texts_seen = 0;  // a walk that finds no label checks nothing
  const std::vector<Table> languages = Languages();
};

TEST_F(ScreenLayout, EveryScreenFitsEveryPhoneAndTablet) {
  for (std::string_view name : content::kSceneNames) {
    const std::string scene(name);
    Open(scene);
    ASSERT_EQ(engine.active_scene().name(), scene);
    const bool hunt = scene == "GamePlay";
    texts_seen = 0;
    for (glm::vec2 s : kScreens) {
      UseScreen(s);
      const std::string state =
          scene + " at " + std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
      CheckEverything(state);
    }
    if (!engine.find_objects_of_type<ui::Canvas>(true).empty())
      EXPECT_GT(texts_seen, 0) << scene << ": no label laid out";
    if (!hunt) continue;
    // The opening cinematic (laid out above, skip hint and all) skipped
    // shot by shot, as a player taps through it, to the objective.
    for (int i = 0;
         i < 600 && AnimController::Instance && AnimController::Instance->isPlayingAnimation; ++i) {
      AnimController::Instance->SkipCurrentAnimation();
      engine.run_frames(1, test::kFrame);
    }
    // Play begins: the controls, targets, clock and map come up.
    ASSERT_NE(GameController::Instance, nullptr);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    for (auto* controls : engine.find_objects_of_type<kit::TouchControls>(true))
      controls->keep_shown = true;
    engine.run_frames(2, test::kFrame);
    for (glm::vec2 s : kScreens) {
      UseScreen(s);
      Check(scene + " in play at " + std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)));
    }
  }
}

}  // namespace

// After a loss the results leave "next" out: home and retry stay centred
// under the words above them.
TEST_F(ScreenLayout, TheResultsButtonsStayCentredWhicheverTheEndingLeavesOut) {
  for (std::string_view ending : {PrefsKeys::LevelEndGameOver, std::string_view("complete")}) {
    SCOPED_TRACE(ending);
    engine.prefs().set_string(PrefsKeys::LevelEnd, std::string(ending));
    Open("LevelComplet");
    UseScreen({2400, 1080});
    const GameObject* dialogue = engine.find("Dialogue");
    ASSERT_NE(dialogue, nullptr);
    float left = 1e9f, right = -1e9f, middle = 0.0f;
    int buttons = 0;
    for (const ui::CanvasLayout& layout : ui::layout_canvases(engine, screen))
      for (const ui::LayoutNode& node : layout.nodes) {
        const ui::Rect r = node.output_bounds();
        if (node.object == dialogue) middle = r.center().x;
        if (test::interactive(*node.object) && Inside(*node.object, dialogue)) {
          left = std::min(left, r.min.x), right = std::max(right, r.max.x);
          ++buttons;
        }
      }
    EXPECT_GE(buttons, 2);
    EXPECT_NEAR((left + right) * 0.5f, middle, 1.0f);
  }
}

// The banners each menu screen asks for lie on the screen, clear of every
// control of it, on a phone, a tablet and a desktop; a hunt has none.
TEST_F(ScreenLayout, NoBannerLiesOnAControl) {
  Open("StartUp");  // the ad manager, as the game makes it
  ASSERT_NE(admanager::instance, nullptr);
  HouseAdScreen* houseAds = admanager::instance->houseAds.get();
  ASSERT_NE(houseAds, nullptr);
  // Every banner answered at once and filled.
  engine.find_service<kit::ads::AdWorld>()->conditions = {0.0, 1.0, true};
  const GameObject* adCanvas = &admanager::instance->game_object();
  struct Case {
    const char* scene;
    size_t banners;
  } cases[] = {
      {"Home", 1}, {"MAinMenu", 1}, {"LevelSelection2", 1}, {"LevelComplet", 1}, {"GamePlay", 0}};
  for (const Case& c : cases) {
    Open(c.scene);
    engine.run_frames(1, test::kFrame);
    const std::vector<GameObject*> shown = houseAds->shownBanners();
    EXPECT_EQ(shown.size(), c.banners) << c.scene;
    for (glm::vec2 s : {glm::vec2(2400, 1080), glm::vec2(2048, 1536), glm::vec2(1280, 720)}) {
      UseScreen(s);
      const std::string state =
          std::string(c.scene) + " at " + std::to_string(int(s.x)) + "x" + std::to_string(int(s.y));
      std::vector<std::pair<const GameObject*, ui::Rect>> banners, controls;
      for (const ui::CanvasLayout& layout : ui::layout_canvases(engine, screen))
        for (const ui::LayoutNode& node : layout.nodes) {
          const GameObject& o = *node.object;
          if (std::find(shown.begin(), shown.end(), &o) != shown.end())
            banners.push_back({&o, node.output_bounds()});
          else if (test::interactive(o) && !Inside(o, adCanvas))
            controls.push_back({&o, node.output_bounds().intersect(node.clip)});
        }
      EXPECT_EQ(banners.size(), shown.size()) << state << ": a banner is not laid out";
      for (const auto& [banner, rect] : banners) {
        EXPECT_TRUE(test::on_screen(rect, screen))
            << state << ": " << PathOf(*banner) << " runs off";
        for (const auto& [control, at] : controls)
          if (test::overlap(rect, at))
            ADD_FAILURE() << state << ": " << PathOf(*banner) << " lies on " << PathOf(*control);
      }
    }
  }
}
