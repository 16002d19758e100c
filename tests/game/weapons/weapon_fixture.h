// The first-person rig on a floor with one weapon in its hands, the audio
// clock running with the frames, and a hand on the controls: `hold` keeps
// rig inputs and movement flags as the test sets them, written after the rig
// has read its devices and before the weapon looks.
#pragma once

#include <functional>

#include "engine/audio/audio_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_rig.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"
#include "support/engine_fixture.h"

namespace test {

// Runs `each_frame` in its update (it is made after the rig, before the weapon).
class Hand : public eng::Component {
 public:
  std::function<void()> each_frame;

 protected:
  void update() override {
    if (each_frame) each_frame();
  }
};

// What the hand keeps pressed or set this frame.
struct Controls {
  bool fire = false;
  bool reload = false;
  bool fire_mode = false;
  bool melee = false;
  bool sprint = false;  // sprinting forward, moving
  bool crouch = false;
  bool prone = false;
  bool walking = false;  // some stick input
  bool zoomed = false;
};

class WeaponTest : public EngineTest {
 public:
  explicit WeaponTest(bool magazine = true)
      : audio(engine.add_service<eng::AudioSystem>(engine)),
        world(engine.add_service<eng::PhysicsWorld>(engine)) {
    auto& floor = make("Floor");
    floor.transform().set_position({0, -0.5f, 0});
    floor.add_component<eng::BoxCollider>().set_size({400, 1, 400});
    // Built as the hunt builds it: the rig's own sprint clips on its weapon
    // pivot, the camera control linked to the player and the holder.
    rig = kit::build_fps_rig(engine.active_scene());
    auto& view = rig.camera->add_component<CameraControl>();
    view.playerObj = rig.player;
    view.weaponObj = rig.weapons;
    rig.player->transform().set_position({0, 0.02f, 0});
    move = rig.player->get_component<kit::FpsMovement>();
    input = rig.player->get_component<kit::FpsInput>();
    sights = rig.pivot->get_component<kit::FpsSights>();
    switcher = rig.weapons->get_component<kit::FpsWeaponSwitcher>();
    look = rig.look->get_component<kit::FpsLook>();
    hand = &make("Hand").add_component<Hand>();
    hand->each_frame = [this] { apply_controls(); };
    auto& gun = engine.active_scene().create("Rifle", rig.weapons);
    weapon = &gun.add_component<WeaponBehavior>();
    weapon->weaponName = "test rifle";
    weapon->haveWeapon = true;
    weapon->fireRate = 0.097f;
    weapon->bulletsPerClip = 30;
    weapon->bulletsLeft = 30;
    weapon->ammo = 90;
    weapon->bulletsToReload = magazine ? 30 : 1;
    weapon->readyTime = 0.6f;
  }

  // Lets the level load settle (reloads refuse in its first 2 s) and the
  // player stand on the floor.
  void settle(double seconds = 2.2) { run(seconds); }
  void step(int n = 1) { frames(n); }
  void set_time_scale(float s) { engine.time().set_time_scale(s); }
  void run(double seconds) { frames(static_cast<int>(seconds / kFrame + 0.5)); }
  double now() const { return engine.time().time(); }

  void apply_controls() {
    input->fireHold = controls.fire;
    input->firePress = controls.fire && !was_fire_;
    was_fire_ = controls.fire;
    input->reloadPress = controls.reload;
    input->fireModePress = controls.fire_mode;
    input->meleePress = controls.melee;
    controls.reload = controls.fire_mode = controls.melee = false;  // presses last a frame
    if (controls.sprint) {
      move->sprintActive = true;
      move->moving = true;
      move->inputY = 1.0f;
    }
    if (controls.crouch) move->crouched = true;
    if (controls.prone) move->prone = true;
    if (controls.walking) {
      move->moving = true;
      move->inputX = 0.5f;
    }
    if (rig.fps) rig.fps->zoomed = controls.zoomed;
  }

  eng::AudioSystem& audio;
  eng::PhysicsWorld& world;
  kit::FpsRig rig;
  kit::FpsMovement* move = nullptr;
  kit::FpsInput* input = nullptr;
  kit::FpsSights* sights = nullptr;
  kit::FpsWeaponSwitcher* switcher = nullptr;
  kit::FpsLook* look = nullptr;
  Hand* hand = nullptr;
  WeaponBehavior* weapon = nullptr;
  Controls controls;

 private:
  bool was_fire_ = false;
};

}  // namespace test
