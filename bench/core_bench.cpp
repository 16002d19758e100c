// Frame costs of the engine core: per-frame dispatch, routine resumption,
// scene loads and template copies.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Ticker : eng::Component {
  int ticks = 0;
  void update() override { ++ticks; }
};

struct Waiter : eng::Component {
  int ticks = 0;
  eng::Routine loop() {
    for (;;) {
      ++ticks;
      co_await eng::next_frame();
    }
  }
  eng::Routine timed() {
    for (;;) {
      ++ticks;
      co_await eng::wait_seconds(0.0);
    }
  }
};

eng::Engine& quiet_engine(eng::Engine& e) {
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  e.register_scene("Empty", [](eng::Scene&) {});
  e.load_scene_now("Empty");
  return e;
}

// One frame with 10,000 components that each have an update.
void BM_UpdateDispatch(benchmark::State& state) {
  eng::Engine engine;
  quiet_engine(engine);
  for (int i = 0; i < state.range(0); ++i) engine.create("t").add_component<Ticker>();
  engine.step(kFrame);  // wake and start them
  for (auto _ : state) engine.step(kFrame);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame resuming 10,000 routines waiting for the next frame (arg 0) or
// for game time (arg 1).
void BM_ResumeRoutines(benchmark::State& state) {
  eng::Engine engine;
  quiet_engine(engine);
  auto& w = engine.create("w").add_component<Waiter>();
  for (int i = 0; i < 10000; ++i) w.start_routine(state.range(0) == 0 ? w.loop() : w.timed());
  engine.step(kFrame);
  for (auto _ : state) engine.step(kFrame);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ResumeRoutines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadEmptyScene(benchmark::State& state) {
  eng::Engine engine;
  quiet_engine(engine);
  for (auto _ : state) engine.load_scene_now("Empty");
}
BENCHMARK(BM_LoadEmptyScene)->Unit(benchmark::kMicrosecond);

// Copying an animal-sized template: a root, ten children, a few components.
void BM_Instantiate(benchmark::State& state) {
  eng::Engine engine;
  quiet_engine(engine);
  eng::Scene prefabs("prefabs");
  auto& root = prefabs.create("Deer");
  root.add_component<Ticker>();
  for (int i = 0; i < 10; ++i) prefabs.create("bone", &root).add_component<Ticker>();
  for (auto _ : state) {
    auto& copy = engine.instantiate(root);
    engine.destroy(copy);
    engine.step(0.0);
  }
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMicrosecond);

}  // namespace
