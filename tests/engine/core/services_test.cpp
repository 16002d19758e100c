/*
 * Checks that an engine holds one service per type, runs physics hooks once per step, and destroys
 * services after the scene objects that use them.
 */
#include <gmock/gmock.h>

#include "support/engine_fixture.h"

namespace {

// Counts live instances through a pointer to the test's own variable, which can still be read once
// the engine is gone.
struct World : eng::Service {
  explicit World(int* alive) : alive_(alive) { ++*alive_; }
  ~World() override { --*alive_; }
  int* alive_;
  int steps = 0;
};

// Uses the service while being torn down.
struct Body : eng::Component {
  void on_destroy() override {
    World* w = engine().find_service<World>();
    // A fatal assertion returns from the hook, so a null w is not dereferenced below.
    ASSERT_NE(w, nullptr) << "services outlive scene objects";
    w->steps = -1;
  }
};

TEST(Services, OnePerTypeOutlivingTheScenes) {
  int alive = 0;
  {
    eng::Engine engine;
    EXPECT_EQ(engine.find_service<World>(), nullptr);
    World& w = engine.add_service<World>(&alive);
    // Adding the same type again returns the existing service.
    EXPECT_EQ(&engine.add_service<World>(&alive), &w);
    EXPECT_EQ(alive, 1);

    std::vector<float> steps;
    engine.add_physics_hook([&](float step) { steps.push_back(step); });
    engine.add_physics_hook([&](float) { ++w.steps; });
    engine.register_scene("S", [](eng::Scene& s) { s.create("b").add_component<Body>(); });
    engine.load_scene_now("S");
    // Each frame is exactly one physics step long.
    engine.run_frames(3, 0.02);
    EXPECT_THAT(steps, ::testing::ElementsAre(0.02f, 0.02f, 0.02f));
    EXPECT_EQ(w.steps, 3);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
