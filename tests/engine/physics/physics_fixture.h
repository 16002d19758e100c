// An engine with a physics world and helpers to build bodies quickly.
#pragma once

#include <cmath>
#include <functional>
#include <memory>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"
#include "support/engine_fixture.h"

namespace test {

class PhysicsTest : public EngineTest {
 protected:
  PhysicsTest() : world(engine.add_service<eng::PhysicsWorld>(engine)) {}

  // One physics step per frame, of exactly `step` seconds.
  void steps(int n, float step = 0.02f) {
    engine.time().set_physics_step(step);
    frames(n, step);
  }

  eng::GameObject& box(std::string name, eng::Vec3 pos, eng::Vec3 size, bool dynamic = false,
                       bool trigger = false) {
    eng::GameObject& o = make(std::move(name));
    o.transform().set_position(pos);
    auto& c = o.add_component<eng::BoxCollider>();
    c.set_size(size);
    c.set_is_trigger(trigger);
    if (dynamic) o.add_component<eng::Rigidbody>();
    return o;
  }

  eng::GameObject& ground(float y = 0.0f) { return box("Ground", {0, y - 0.5f, 0}, {200, 1, 200}); }

  // A terrain of `n` x `n` samples over `size` metres with its corner at `corner`.
  eng::TerrainCollider& terrain(eng::Vec3 corner, int n, float size,
                                const std::function<float(float, float)>& h) {
    eng::GameObject& o = make("Terrain");
    o.transform().set_position(corner);
    auto& t = o.add_component<eng::TerrainCollider>();
    std::vector<float> heights(static_cast<size_t>(n) * n);
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x)
        heights[static_cast<size_t>(z) * n + x] = h(x * size / (n - 1), z * size / (n - 1));
    t.set_heights(n, n, std::move(heights), size, size);
    return t;
  }

  eng::PhysicsWorld& world;
};

// Writes every physics callback it gets as "<label>.<what>:<other object>".
// The journal is shared: the engine's teardown may still write to it.
using Journal = std::shared_ptr<std::vector<std::string>>;
class ContactLog : public eng::Component {
 public:
  ContactLog(Journal out, std::string label) : out_(std::move(out)), label_(std::move(label)) {}
  void on_trigger_enter(eng::Collider& c) override { note("trigger_enter", c); }
  void on_trigger_stay(eng::Collider& c) override { note("trigger_stay", c); }
  void on_trigger_exit(eng::Collider& c) override { note("trigger_exit", c); }
  void on_collision_enter(const eng::Collision& c) override {
    note("collision_enter", *c.collider);
    last = c;
  }
  void on_collision_stay(const eng::Collision& c) override { note("collision_stay", *c.collider); }
  void on_collision_exit(const eng::Collision& c) override { note("collision_exit", *c.collider); }
  eng::Collision last;

 private:
  void note(const char* what, eng::Collider& c) {
    out_->push_back(label_ + "." + what + ":" + c.game_object().name());
  }
  Journal out_;
  std::string label_;
};

}  // namespace test
