// The same seed with the same scripted play gives the same state.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/state_hash.h"

namespace {

// Wanders at random, spawns and destroys copies of itself, and waits in
// routines: enough moving parts for an ordering bug to show in the hash.
struct Wanderer : eng::Component {
  float speed = 1;
  int spawned = 0;
  eng::Routine turn_now_and_then() {
    for (;;) {
      co_await eng::wait_seconds(engine().random().range(0.1f, 0.5f));
      transform().rotate({0, 1, 0}, engine().random().range(-90.0f, 90.0f));
    }
  }
  void start() override { start_routine(turn_now_and_then()); }
  void update() override {
    transform().translate({0, 0, speed * engine().time().delta_time()});
    if (engine().random().value() < 0.01f && spawned < 3) {
      ++spawned;
      auto& copy = engine().instantiate(game_object());
      engine().destroy(copy, engine().random().range(0.2f, 1.0f));
    }
  }
  void fixed_update() override { speed = 0.5f + engine().random().value(); }
  void hash_state(eng::StateHasher& h) const override {
    h.add(speed);
    h.add(spawned);
  }
};

uint64_t play(uint64_t seed, int frames) {
  eng::EngineConfig config;
  config.seed = seed;
  eng::Engine engine(config);
  engine.register_scene("Field", [](eng::Scene& s) {
    for (int i = 0; i < 20; ++i) {
      auto& o = s.create("Animal" + std::to_string(i));
      o.transform().set_position({static_cast<float>(i), 0, 0});
      o.add_component<Wanderer>();
    }
  });
  engine.load_scene_now("Field");
  engine.run_frames(frames, 1.0 / 60.0);
  return engine.state_hash();
}

TEST(Determinism, SameSeedSameStateOtherSeedOtherState) {
  uint64_t a = play(7, 600);
  uint64_t b = play(7, 600);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, play(8, 600));
}

}  // namespace
