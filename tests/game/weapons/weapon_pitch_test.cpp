// The gunshots after a sniper's kill shot, in the real "GamePlay" scene:
// the scripted hunter takes level 1's gazelle with a kill shot, and once
// the bullet camera has handed the view back every weapon's shot sounds at
// its own pitch again (the kill shot drops the fire source to 0.1 for the
// flight's slow shot).
#include <gtest/gtest.h>

#include "content/scenes/autoplay.h"
#include "content/scenes/gameplay.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/Gun.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "support/hunt_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(WeaponPitch, ShotsAfterAKillShotSoundAtTheirOwnPitch) {
  eng::Engine engine;
  test::own_every_weapon(engine);  // any weapon can be taken
  test::register_hunt(engine);
  test::start_hunt(engine, 1);
  auto& hunter = engine.create("AutoHunter").add_component<content::AutoHunter>();

  // Hunt until a kill shot's flight has been shown and the view is back.
  bool flown = false;
  auto flying = [] {
    return Gun::instance && Gun::instance->NormalCamera && !Gun::instance->NormalCamera->enabled();
  };
  for (double t = 0; t < 120.0 && !(flown && !flying()); t += 1.0 / 30.0) {
    engine.step(1.0 / 30.0);
    ASSERT_EQ(engine.active_scene().name(), "GamePlay");
    flown = flown || flying();
  }
  ASSERT_TRUE(flown) << "no kill shot on level 1";
  hunter.game_object().set_active(false);
  engine.input().script().set_pad_axis(eng::PadAxis::RightTrigger, 0.0f);
  engine.input().script().release(eng::Key::W);
  for (int i = 0; i < 600 && engine.time().time_scale() < 0.99f; ++i) engine.step(kFrame);
  eng::GameObject* holder = engine.find("Weapons");
  ASSERT_NE(holder, nullptr);
  auto* switcher = holder->get_component<kit::FpsWeaponSwitcher>();
  eng::AudioSource* fire_source = holder->get_components<eng::AudioSource>()[0];

  // Each weapon in turn (the holder's fire source is theirs together).
  for (const char* name : {"sniper", "m4", "shotgun"}) {
    SCOPED_TRACE(name);
    int slot = 0;
    while (switcher->weapon(slot) &&
           dynamic_cast<WeaponBehavior*>(switcher->weapon(slot))->weaponName != name)
      ++slot;
    switcher->SelectWeapon(slot);
    engine.run_frames(72, kFrame);
    ASSERT_EQ(engine.active_scene().name(), "GamePlay") << "the hunt ended too soon to shoot";
    auto* w = dynamic_cast<WeaponBehavior*>(switcher->CurrentWeapon());
    ASSERT_TRUE(w && w->weaponName == name);
    w->bulletsLeft = std::max(w->bulletsLeft, 1);
    ASSERT_TRUE(w->Fire()) << w->lastRefusal();
    engine.run_frames(1, kFrame);
    EXPECT_NEAR(fire_source->pitch, w->firePitch * engine.time().time_scale(), 1e-4f);
    EXPECT_GE(w->firePitch, 0.96f);
  }
}

}  // namespace
