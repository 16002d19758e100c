// The menu screens' own costs, headless: loading each screen of the build
// and its first frame (a screen change the player waits through).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   -DLONGSHOT_TESTS=OFF ninja -C build/bench bench_menus && build/bench/bench/bench_menus
//
// Aim: every menu screen within 20 ms, so that a press changes the screen
// on the next frame or the one after.
#include <benchmark/benchmark.h>

#include "content/scenes/build_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

void BM_LoadMenuScreen(benchmark::State& state, const char* scene) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  eng::Engine engine;
  content::register_build_scenes(engine);
  engine.register_scene("Bare", [](eng::Scene&) {});
  engine.load_scene_now(scene);  // pictures made once per run
  engine.step(1.0 / 60.0);
  for (auto _ : state) {
    engine.load_scene_now("Bare");  // a bare scene in between
    engine.load_scene_now(scene);
    engine.step(1.0 / 60.0);  // wakes and starts everything
  }
}
BENCHMARK_CAPTURE(BM_LoadMenuScreen, StartUp, "StartUp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMenuScreen, Home, "Home")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMenuScreen, LevelSelection2, "LevelSelection2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMenuScreen, Garage, "Garage")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadMenuScreen, LevelComplet, "LevelComplet")->Unit(benchmark::kMillisecond);

}  // namespace
