// Kit animals on the flat 40 m field of the navigation tests.
#pragma once

#include <string>

#include "engine/nav/nav_fixture.h"
#include "kits/animal/animal.h"
#include "kits/animal/animal_navigator.h"

namespace test {

class AnimalTest : public NavTest {
 protected:
  AnimalTest() { EXPECT_TRUE(nav.bake(flat_ground())); }

  // An animal root as the game's scenes make one. It does not wander unless
  // a test turns it on, so a test decides where it goes.
  struct Spawned {
    eng::GameObject& object;
    kit::Animal& animal;
    kit::AnimalNavigator& legs;
  };
  Spawned spawn(glm::vec3 at, std::string name = "Zebra") {
    auto& o = make(std::move(name));
    o.set_tag("Animal");
    o.transform().set_position(at);
    auto& animal = o.add_component<kit::Animal>();
    animal.set_walk_speed(3.0f);
    auto& legs = o.add_component<kit::AnimalNavigator>();
    legs.wander = false;
    return {o, animal, legs};
  }

  static float distance_xz(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
  }
};

}  // namespace test
