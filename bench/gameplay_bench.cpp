// The hunt's own costs, headless: loading "GamePlay" (the savanna, its level
// objects, the animal templates, the navigation mesh from its cache) and one
// frame of level 20 with all its animals on the move.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   ninja -C build/bench bench_gameplay && build/bench/bench/bench_gameplay
//
// Aims: the load within 300 ms, a frame of level 20 within 2 ms.
#include <benchmark/benchmark.h>

#include "bench_hunt.h"

#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"

namespace {

void Register(eng::Engine& engine) {
  content::GameplayOptions options;
  options.grass = 0;  // nothing is drawn headless
  engine.register_scene("GamePlay", [options](eng::Scene& s) { content::build_gameplay(s, options); });
  engine.register_scene("Empty", [](eng::Scene&) {});
}

void BM_LoadGamePlay(benchmark::State& state) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  eng::Engine engine;
  Register(engine);
  bench::prepare_hunt(engine, 20);
  engine.load_scene_now("GamePlay");  // the first load bakes (or fills the cache)
  for (auto _ : state) {
    engine.load_scene_now("Empty");
    engine.load_scene_now("GamePlay");
    engine.step(1.0 / 60.0);  // wakes and starts everything
  }
}
BENCHMARK(BM_LoadGamePlay)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameOfLevel20(benchmark::State& state) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  eng::Engine engine;
  Register(engine);
  bench::prepare_hunt(engine, 20);
  engine.load_scene_now("GamePlay");
  engine.run_frames(3, 1.0 / 60.0);
  GameController::Instance->ObjectiveDialogueOk_Button_Click();
  engine.run_frames(120, 1.0 / 60.0);  // the animals are out and about
  for (auto _ : state) engine.step(1.0 / 60.0);
}
BENCHMARK(BM_FrameOfLevel20)->Unit(benchmark::kMillisecond);

}  // namespace
