// The real "GamePlay" scene around the hunt itself: the objective dialog
// answered through the device input, what the level controller knows
// before the first frame, a win that nothing after it undoes, and the
// minimap with what it shows and where it sits.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/platform/sdl_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/animals/Animal.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "kits/minimap/minimap.h"
#include "kits/player/first_person_player.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class GamePlayFlow : public ::testing::Test {
 protected:
  GamePlayFlow() { test::register_hunt(engine); }

  void Start(int level) { test::start_hunt(engine, level); }
  void Run(double seconds) { engine.run_frames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }
  GameController& game() { return *GameController::Instance; }

  // Plays on until the objective is typed out and its OK can be pressed.
  void WaitForObjective() {
    eng::ui::Button& ok = *game().ObjectiveDialogue_Ok_Btn;
    for (int i = 0; i < 60 * 30 && !ok.clickable(); ++i) engine.step(kFrame);
    ASSERT_TRUE(ok.clickable());
  }
  void Accept() {
    game().ObjectiveDialogueOk_Button_Click();
    Run(0.1);
  }
  // Every kill the level asks for, each animal dying as a shot kills it
  // (its death reports itself to the safari controller).
  void KillTheTargets() {
    SafariController& safari = *SafariController::Instance;
    for (const AnimalsToKill target : safari.selectedLevelInfo->animalsToKill) {
      int left = target.countOfAnimalsToKill;
      for (const auto& o : safari.spawnedAnimals()) {
        auto* animal = o ? o->get_component<Animal>() : nullptr;
        if (left > 0 && animal && animal->animalName == target.animalType && !animal->death()) {
          animal->Die();
          --left;
        }
      }
    }
    ASSERT_TRUE(safari.checkForAllTaskCompletion());
  }
  double PlayToResults(double seconds) {
    double start = engine.time().time();
    while (engine.active_scene().name() != "LevelComplet" && engine.time().time() - start < seconds)
      engine.step(kFrame);
    return engine.time().time() - start;
  }

  eng::Engine engine;
};

// The device input of a phone or a desktop: SDL events, pushed as the
// system delivers them, read by the loop's input.
class GamePlayTouches : public GamePlayFlow {
 protected:
  static constexpr glm::vec2 kScreen{1280.0f, 720.0f};  // the event system's screen headless

  GamePlayTouches() { test::use_sdl_input(engine, glm::ivec2(kScreen)); }
  ~GamePlayTouches() override { engine.input().set_source(nullptr); }

  // Where an object is on the screen now (origin bottom-left).
  glm::vec2 CentreOf(const eng::GameObject& o) {
    for (const auto& layout : eng::ui::layout_canvases(engine, kScreen))
      if (const eng::ui::LayoutNode* node = layout.find(o)) return node->output_bounds().center();
    ADD_FAILURE() << o.name() << " is not on the screen";
    return {-1.0f, -1.0f};
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // A finger, or the left mouse button, down and up again at a point.
  void Tap(glm::vec2 at, bool mouse) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      if (mouse) {
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(kScreen.y - at.y);
      } else {
        e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / kScreen.x;
        e.tfinger.y = 1.0f - at.y / kScreen.y;
      }
      Push(e);
      engine.run_frames(2, kFrame);
    }
  }
};

TEST_F(GamePlayTouches, TheObjectiveDialogHoldsTheControlsAndOkStartsInFirstPerson) {
  Start(1);
  WaitForObjective();
  const glm::vec2 switchAt = CentreOf(game().SwitchControl_Btn->game_object());
  const glm::vec2 okAt = CentreOf(game().ObjectiveDialogue_Ok_Btn->game_object());
  for (bool mouse : {false, true}) {
    Tap(switchAt, mouse);
    EXPECT_FALSE(game().Is_Character_Or_FPs)
        << (mouse ? "a click" : "a touch") << " under the dialog";
  }
  EXPECT_TRUE(game().ObjectiveDialogue->active_self());

  // However the controls came to be switched, OK starts the hunt on foot.
  game().SwitchControls();
  Tap(okAt, false);
  EXPECT_FALSE(game().ObjectiveDialogue->active_self());
  EXPECT_TRUE(game().Is_Character_Or_FPs);
  EXPECT_TRUE(game().Fps_Main->active_self());
  EXPECT_FALSE(game().ThirdpersonPlayer_->active_self());

  Tap(switchAt, false);  // the dialog gone, the controls answer again
  EXPECT_FALSE(game().Is_Character_Or_FPs);
}

TEST_F(GamePlayFlow, TheVehicleAndTheCrosshairAreKnownFromTheFirstFrame) {
  for (int vehicle : {0, 1}) {
    SCOPED_TRACE(vehicle);
    test::choose_vehicle(engine, vehicle);
    Start(6);
    engine.step(kFrame);
    ASSERT_TRUE(game().Jeep);
    EXPECT_EQ(game().Jeep.get(), SafariController::Instance->playerVehicles[vehicle].get());
    ASSERT_TRUE(game().Cross_Hair_Obj);
    EXPECT_EQ(game().Cross_Hair_Obj->name(), "Crosshair(Clone)");
    EXPECT_FALSE(game().Cross_Hair_Obj->active_self());

    // Level 6 starts at the first of the shared map's places.
    eng::Scene& s = engine.active_scene();
    for (int i = 0; i < 4; ++i) {
      game().fps_pos.emplace_back(&s.create("fps_pos"));
      auto& at = s.create("jeep_pos");
      at.transform().set_position({40.0f + 10.0f * static_cast<float>(i), 0.0f, 12.0f});
      game().jeep_pos.emplace_back(&at);
    }
    game().LevelPositions();
    EXPECT_EQ(game().Jeep->transform().position(), glm::vec3(40.0f, 0.0f, 12.0f));

    WaitForObjective();
    Accept();
    EXPECT_TRUE(game().Cross_Hair_Obj->active_in_hierarchy());
  }
}

// Level 6: a buffalo grazes by the start, and the last kill may come with
// the hunter in its reach.
TEST_F(GamePlayFlow, AWonLevelStaysWonWhateverComesBeforeTheResults) {
  struct Case {
    const char* what;
    std::function<void()> after_the_win;
  } cases[] = {
      {"ten blows on foot",
       [&] {
         for (int i = 0; i < 10; ++i) {
           PlayerHealthManager::Instance->Land_Blow(
               PlayerHealthManager::Instance->Player_Health_Dec_Val);
           Run(0.2);
         }
       }},
      {"the character's death", [&] { game().Character_Death(); }},
      {"a failure", [&] { game().LevelFailed(); }},
      {"the clock", [&] { game().TimesUp(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(6);
    WaitForObjective();
    Accept();
    KillTheTargets();
    Run(1.0);
    c.after_the_win();
    PlayToResults(10.0);
    EXPECT_EQ(engine.active_scene().name(), "LevelComplet");
    EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "complete");
  }
}

// Once the last target is down the hunt is over: what the animals do in
// the seconds before the results no longer hurts the hunter (no red flash,
// no death fade over a won level).
TEST_F(GamePlayFlow, AfterTheWinTheAnimalsNoLongerHurtTheHunter) {
  Start(6);
  WaitForObjective();
  Accept();
  auto* fps = game().Fps_Player->get_component<kit::FirstPersonPlayer>();
  ASSERT_NE(fps, nullptr);
  KillTheTargets();
  Run(1.0);
  const float before = fps->hitPoints;
  for (int i = 0; i < 10; ++i) {
    PlayerHealthManager::Instance->Land_Blow(PlayerHealthManager::Instance->Player_Health_Dec_Val);
    Run(0.2);
  }
  EXPECT_EQ(fps->hitPoints, before);
  EXPECT_FALSE(fps->dead);
  EXPECT_EQ(PlayerHealthManager::Instance->blowsTaken, 0);
}

bool MarkerShown(eng::GameObject& o) {
  auto* marker = o.get_component<kit::MinimapMarker>();
  return marker && marker->markerImage && marker->markerImage->game_object().active_in_hierarchy();
}

TEST_F(GamePlayFlow, TheMinimapShowsThePlayerTheTargetsAndTheVehicle) {
  Start(3);  // two zebras
  WaitForObjective();
  auto* map = engine.find_object_of_type<kit::Minimap>(true);
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->game_object().active_in_hierarchy()) << "the map over the objective";
  Accept();
  ASSERT_TRUE(map->is_active_and_enabled());
  EXPECT_TRUE(
      map->game_object().parent()->get_component<eng::ui::Canvas>()->is_active_and_enabled());
  ASSERT_NE(map->map_camera(), nullptr);
  int pictures = 0;
  for (int i = 0; i < map->redraw_interval; ++i) {
    engine.step(kFrame);
    pictures += map->map_camera()->is_active_and_enabled();
  }
  EXPECT_EQ(pictures, 1);
  EXPECT_EQ(map->playerTransform.get(), game().Fps_Player.get());
  EXPECT_TRUE(map->player_arrow()->active_in_hierarchy());

  SafariController& safari = *SafariController::Instance;
  EXPECT_TRUE(MarkerShown(*safari.playerVehicles[0]));
  EXPECT_FALSE(MarkerShown(*safari.playerVehicles[1])) << "the vehicle left at home";
  map->UpdatePlayer_Transform("jeep");
  EXPECT_EQ(map->playerTransform.get(), safari.playerVehicles[0].get());

  auto zebras = [&](bool shown) {
    int n = 0;
    for (const auto& o : safari.spawnedAnimals())
      if (o && o->get_component<Animal>()->animalName == AnimalName::Zebra &&
          MarkerShown(*o) == shown)
        ++n;
    return n;
  };
  EXPECT_GE(zebras(true), 2);
  EXPECT_EQ(zebras(false), 0);
  for (const auto& o : safari.spawnedAnimals()) {
    if (o && o->get_component<Animal>()->animalName != AnimalName::Zebra) {
      EXPECT_FALSE(MarkerShown(*o)) << o->name() << ", not wanted, on the map";
    }
  }

  // A dead zebra leaves the map at once.
  Animal* first = nullptr;
  for (const auto& o : safari.spawnedAnimals())
    if (!first && o && o->get_component<Animal>()->animalName == AnimalName::Zebra)
      first = o->get_component<Animal>();
  first->Die();
  EXPECT_FALSE(MarkerShown(first->game_object()));
}

// Where the map sits against every other panel and button of the hunt's
// screens, on foot and as the character, on a phone, a tablet and a desktop.
TEST_F(GamePlayFlow, TheMinimapClearsEveryOtherPanelOfTheHunt) {
  Start(1);
  WaitForObjective();
  Accept();
  auto* map = engine.find_object_of_type<kit::Minimap>();
  ASSERT_NE(map, nullptr);
  auto drawn = [](const eng::GameObject& o) {
    if (auto* img = o.get_component<eng::ui::Image>();
        img && img->is_active_and_enabled() && img->color.a > 0.05f)
      return true;
    if (auto* t = o.get_component<eng::ui::Text>();
        t && t->is_active_and_enabled() && !t->text().empty())
      return true;
    return o.get_component<eng::ui::Selectable>() != nullptr;
  };
  for (bool onFoot : {true, false}) {
    if (!onFoot) {
      game().SwitchControls();
      Run(0.1);
    }
    for (glm::vec2 screen : {glm::vec2(2400, 1080), glm::vec2(2048, 1536), glm::vec2(1280, 720)}) {
      SCOPED_TRACE(testing::Message()
                   << (onFoot ? "on foot " : "character ") << screen.x << "x" << screen.y);
      const auto layouts = eng::ui::layout_canvases(engine, screen);
      eng::ui::Rect mapRect;
      bool found = false;
      for (const auto& l : layouts)
        if (const auto* n = l.find(map->game_object())) mapRect = n->output_bounds(), found = true;
      ASSERT_TRUE(found);
      EXPECT_GE(mapRect.min.x, 0.0f);
      EXPECT_GE(mapRect.min.y, 0.0f);
      EXPECT_LE(mapRect.max.x, screen.x);
      EXPECT_LE(mapRect.max.y, screen.y);
      for (const auto& l : layouts) {
        if (l.canvas->game_object().name() == "DialogCanvas") continue;  // dialogs cover everything
        for (const auto& n : l.nodes) {
          if (n.object == &map->game_object() || n.object->is_child_of(map->game_object()) ||
              !drawn(*n.object))
            continue;
          const eng::ui::Rect r = n.output_bounds();
          if (r.width() * r.height() > 0.25f * screen.x * screen.y) continue;  // a backdrop
          EXPECT_TRUE(r.intersect(mapRect).empty())
              << n.object->name() << " (" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", "
              << r.max.y << ") under the map (" << mapRect.min.x << ", " << mapRect.min.y << ")-("
              << mapRect.max.x << ", " << mapRect.max.y << ")";
        }
      }
    }
  }
}

}  // namespace
