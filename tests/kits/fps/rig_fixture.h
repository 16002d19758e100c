// The whole first-person rig standing on a floor, for the rig's tests.
#pragma once

#include <string>
#include <vector>

#include "kits/fps/fps_input.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_rig.h"
#include "kits/fps/fps_sights.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"
#include "kits/player/player_fixture.h"
#include "kits/player/player_input.h"

namespace test {

// A weapon that writes down what the rig asks of it.
class TestWeapon : public eng::Component, public kit::FpsWeapon {
 public:
  void InitializeWeapon() override {
    ++draws;
    drawn_while_switching = switcher_switching();
  }
  bool CheckForReload() override {
    ++reload_checks;
    return reload_answer;
  }
  void ZooMvalue(int value) override { zooms.push_back(value); }

  int draws = 0;
  bool drawn_while_switching = false;
  int reload_checks = 0;
  bool reload_answer = false;
  std::vector<int> zooms;

 private:
  bool switcher_switching() const {
    auto* s = game_object().parent()
                  ? game_object().parent()->get_component<kit::FpsWeaponSwitcher>()
                  : nullptr;
    return s && s->switching;
  }
};

class RigTest : public PlayerKitTest {
 protected:
  RigTest() {
    floor();
    rig = kit::build_fps_rig(engine.active_scene());
    player = rig.fps;
    move = rig.player->get_component<kit::FpsMovement>();
    in = rig.player->get_component<kit::FpsInput>();
    look = rig.look->get_component<kit::FpsLook>();
    rig.player->transform().set_position({0, 0.02f, 0});
    frames(20);  // settles on the floor
  }
  glm::vec3 pos() const { return rig.player->transform().position(); }
  // Metres per second over `seconds` of play.
  glm::vec3 velocity_over(float seconds) {
    glm::vec3 from = pos();
    int n = static_cast<int>(seconds / kFrame + 0.5);
    frames(n);
    return (pos() - from) / static_cast<float>(n * kFrame);
  }

  // A weapon in the holder (slot = the order added).
  TestWeapon& add_weapon(const std::string& name, bool owned = true) {
    eng::GameObject& o = engine.create(name, rig.weapons);
    auto& w = o.add_component<TestWeapon>();
    w.haveWeapon = owned;
    return w;
  }

  kit::FpsRig rig;
  kit::FirstPersonPlayer* player = nullptr;
  kit::FpsMovement* move = nullptr;
  kit::FpsInput* in = nullptr;
  kit::FpsLook* look = nullptr;
};

}  // namespace test
