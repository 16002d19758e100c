// The same seed with the same scripted input gives the same state.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/state_hash.h"
#include "engine/input/input.h"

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

// Walks by the scripted keys and turns by the mouse.
struct Hunter : eng::Component {
  void update() override {
    auto& in = engine().input();
    float dt = engine().time().delta_time();
    transform().translate({in.axis("Horizontal") * dt, 0, in.axis("Vertical") * 4 * dt});
    transform().rotate({0, 1, 0}, in.axis("Mouse X"));
    if (in.key_down(eng::Key::Space)) transform().translate({0, 1, 0});
  }
};

// The same script every run: walk, strafe, jump, look around.
void script_frame(eng::Input& input, int frame) {
  auto& s = input.script();
  if (frame == 10) s.press(eng::Key::W);
  if (frame == 200) s.release(eng::Key::W);
  if (frame == 120) s.press(eng::Key::D);
  if (frame == 300) s.release(eng::Key::D);
  if (frame % 90 == 0) s.tap(eng::Key::Space);
  if (frame % 7 == 0) s.move_mouse({static_cast<float>(frame % 13) - 6.0f, 0.0f});
}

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
    s.create("Hunter").add_component<Hunter>();
  });
  engine.load_scene_now("Field");
  for (int f = 0; f < frames; ++f) {
    script_frame(engine.input(), f);
    engine.step(1.0 / 60.0);
  }
  // The script did drive the hunter (or the comparison proves little).
  EXPECT_GT(engine.find("Hunter")->transform().position().y, 2.0f);
  return engine.state_hash();
}

TEST(Determinism, SameSeedSameStateOtherSeedOtherState) {
  uint64_t a = play(7, 600);
  uint64_t b = play(7, 600);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, play(8, 600));
}

}  // namespace
