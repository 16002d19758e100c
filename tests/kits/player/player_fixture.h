// A running engine with physics, a floor, an EventSystem on a 1280 x 720
// screen and a screen canvas, for the player kit tests.
#pragma once

#include <string>

#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "support/engine_fixture.h"

namespace test {

class PlayerKitTest : public EngineTest {
 protected:
  PlayerKitTest()
      : world(engine.add_service<eng::PhysicsWorld>(engine)),
        events(make("EventSystem").add_component<eng::ui::EventSystem>()),
        canvas(make("Canvas")) {
    events.screen_size = {1280, 720};
    canvas.add_component<eng::ui::Canvas>();
    // One physics step per frame.
    engine.time().set_physics_step(static_cast<float>(kFrame));
  }

  eng::ScriptedInput& input() { return engine.input().script(); }

  eng::GameObject& box(std::string name, glm::vec3 centre, glm::vec3 size) {
    eng::GameObject& o = make(std::move(name));
    o.transform().set_position(centre);
    o.add_component<eng::BoxCollider>().set_size(size);
    return o;
  }
  // A floor whose top is at y = 0.
  eng::GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {400, 1, 400}); }

  eng::PhysicsWorld& world;
  eng::ui::EventSystem& events;
  eng::GameObject& canvas;
};

}  // namespace test
