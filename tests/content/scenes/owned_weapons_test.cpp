// The hunt carries only what the store says the player owns: the free
// sniper, the weapons bought for coins and the ones a video unlocked. The
// weapon key (Tab), the on-screen weapon button, the number keys and the
// grenade key never put a locked weapon in his hands. Driven through SDL
// events in the shipped "GamePlay" scene, its rig armed from weapons.json.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes/weapon_selection.h"
#include "content/weapons/weapon_table.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"
#include "kits/player/touch_controls.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
namespace weapons = content::weapons;

struct Purchase {
  const char* weapon;
  bool video;  // unlocked by a rewarded video rather than bought
};

class OwnedWeapons : public ::testing::Test {
 protected:
  OwnedWeapons() { test::use_sdl_input(engine, {1280, 720}); }
  ~OwnedWeapons() override { engine.input().set_source(nullptr); }

  // Writes the store the way the wallet does, then opens the hunt in first
  // person.
  void Hunt(const std::vector<Purchase>& owned, int selected = -1) {
    const weapons::LoadResult table = weapons::load(weapons::default_weapons_file());
    for (const Purchase& p : owned) {
      const std::string item = "Weapon_" + std::string(p.weapon);
      engine.prefs().set_int(p.video ? PrefsKeys::ItemVideo(item) : PrefsKeys::ItemCash(item), 1);
    }
    if (selected >= 0) engine.prefs().set_int(PrefsKeys::SelectedCArsIndex, selected);
    test::register_hunt(engine);
    test::start_hunt(engine, 1);
    engine.run_frames(3, kFrame);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();  // first person
    Run(2.5);
    switcher = engine.find_object_of_type<kit::FirstPersonPlayer>()->weapons.get();
    ASSERT_TRUE(switcher);
  }

  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) engine.step(kFrame);
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    Push(e);
    engine.step(kFrame);
  }
  void Tap(SDL_Scancode sc) {
    Key(sc, true);
    Key(sc, false);
  }
  void Touch(glm::vec2 at) {
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event e{};
      e.type = type;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 1;
      e.tfinger.x = at.x;
      e.tfinger.y = at.y;
      Push(e);
      engine.step(kFrame);
    }
    engine.step(kFrame);
  }
  // The on-screen weapon button, tapped as on a phone.
  void TapWeaponButton() {
    auto* controls = engine.find_object_of_type<kit::TouchControls>();
    ASSERT_TRUE(controls && controls->next_weapon);
    if (!controls->shown()) Touch({0.25f, 0.2f});
    const kit::ScreenPlacement at = kit::ScreenPlacement::of(controls->next_weapon->game_object());
    ASSERT_TRUE(at.valid);
    Touch({at.center.x / 1280.0f, 1.0f - at.center.y / 720.0f});
  }
  // Long enough for any switch (or throw) to finish.
  void Settle() { Run(switcher->switchTime + 1.0); }

  std::string Held() const {
    eng::GameObject* o = switcher->CurrentWeaponObject();
    auto* w = o ? o->get_component<WeaponBehavior>() : nullptr;
    return w ? w->weaponName : "";
  }

  eng::Engine engine;
  kit::FpsWeaponSwitcher* switcher = nullptr;
};

// The weapon key and button cycle the owned weapons in the weapon file's
// order, from the one held as the level starts.
TEST_F(OwnedWeapons, TheWeaponKeyAndButtonCycleOnlyTheOwnedWeaponsFromTheHeldOne) {
  struct Case {
    const char* name;
    std::vector<Purchase> owned;
    int selected;                    // SelectedCArsIndex, -1 none stored
    std::vector<std::string> cycle;  // held at the start, then after each press
  } cases[] = {
      {"fresh store", {}, -1, {"sniper", "sniper", "sniper", "sniper"}},
      {"pistol bought", {{"pistol", false}}, -1, {"sniper", "pistol", "sniper", "pistol"}},
      {"pistol held, bow by video",
       {{"pistol", false}, {"bow", true}},
       1,
       {"pistol", "sniper", "bow", "pistol", "sniper"}},
  };
  for (const Case& c : cases) {
    for (bool button : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (button ? ", button" : ", Tab"));
      engine.prefs().delete_all();
      Hunt(c.owned, c.selected);
      std::vector<std::string> seen{Held()};
      for (size_t i = 1; i < c.cycle.size(); ++i) {
        if (button)
          TapWeaponButton();
        else
          Tap(SDL_SCANCODE_TAB);
        Settle();
        seen.push_back(Held());
      }
      EXPECT_EQ(seen, c.cycle);
    }
  }
}

// Neither the number keys nor the grenade key reach a locked weapon.
TEST_F(OwnedWeapons, NumberKeysAndTheGrenadeKeyLeaveLockedWeaponsInTheRack) {
  Hunt({});
  for (int slot = 0; slot < 9; ++slot) {
    SCOPED_TRACE(slot);
    Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + slot));
    Settle();
    EXPECT_EQ(Held(), "sniper");
  }
  Key(SDL_SCANCODE_G, true);
  Run(0.4);
  EXPECT_EQ(Held(), "sniper");
  EXPECT_FALSE(switcher->throwing());
  Key(SDL_SCANCODE_G, false);
  Settle();
  EXPECT_EQ(Held(), "sniper");
}

// Unlocked by a video, the grenade goes off-hand as before.
TEST_F(OwnedWeapons, AnUnlockedGrenadeStillGoesOffHand) {
  Hunt({{"grenade", true}});
  Key(SDL_SCANCODE_G, true);
  Run(0.4);
  EXPECT_EQ(Held(), "grenade");
  EXPECT_TRUE(switcher->throwing());
  Key(SDL_SCANCODE_G, false);
  Run(3.0);  // thrown, and the rifle back
  EXPECT_EQ(Held(), "sniper");
}

// The body seen in third person (and its shadow in first) carries the
// weapon in his hands, not always the rifle.
TEST_F(OwnedWeapons, TheBodyCarriesTheWeaponInHisHands) {
  Hunt({{"pistol", false}});
  auto* body = engine.find_object_of_type<kit::FpsBody>();
  ASSERT_TRUE(body && body->tpWeaponMesh);
  auto model_of = [&](const std::string& name) -> std::shared_ptr<eng::Mesh> {
    for (WeaponBehavior* w : engine.find_objects_of_type<WeaponBehavior>())
      if (w->weaponName == name && w->weaponMesh)
        return w->weaponMesh->get_component<eng::MeshRenderer>()->mesh;
    return nullptr;
  };
  ASSERT_EQ(Held(), "sniper");
  EXPECT_EQ(body->tpWeaponMesh->mesh.get(), model_of("sniper").get());
  Tap(SDL_SCANCODE_TAB);
  Settle();
  ASSERT_EQ(Held(), "pistol");
  ASSERT_TRUE(model_of("pistol"));
  EXPECT_EQ(body->tpWeaponMesh->mesh.get(), model_of("pistol").get());
}

}  // namespace
