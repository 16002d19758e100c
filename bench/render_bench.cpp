// The renderer on the outdoor world at 1280x720, off-screen: 50 animal-sized
// meshes, 2,000 trees and grass, sky and fog; the second argument is the
// sun's shadows: 0 none, 1 on, 2 soft. Each iteration steps a frame
// and waits for the picture (glFinish), so the real time is the
// frame time including the software rasterizer's threads; the CPU column is
// the main thread's share (scene walk, culling, batching, GL calls).
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/bench/bench_render
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "bench/bench_window.h"
#include "content/art/animals.h"
#include "content/scenes/landscape.h"
#include "engine/core/engine.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace {

void BM_RenderOutdoorFrame(benchmark::State& state) {
  auto window = bench::open_window(state);
  if (!window) return;
  {
    eng::Engine engine;
    content::LandscapeOptions options;
    options.animals = 50;
    options.trees = 2000;
    options.grass = static_cast<int>(state.range(0));
    engine.register_scene("Outdoor",
                          [options](eng::Scene& s) { content::build_landscape(s, options); });
    engine.load_scene_now("Outdoor");
    auto& renderer = engine.add_service<eng::Renderer>(engine, window.get(), glm::ivec2(1280, 720));
    for (eng::Light* light : engine.find_objects_of_type<eng::Light>())
      light->shadows = state.range(1) != 0;
    renderer.shadows.soft = state.range(1) == 2;
    for (int i = 0; i < 5; ++i) engine.step(1.0 / 60.0);  // uploads
    auto process_cpu = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double cpu0 = process_cpu();
    for (auto _ : state) {
      engine.step(1.0 / 60.0);
      renderer.wait();
    }
    double all_threads = process_cpu() - cpu0;
    const eng::FrameStats& s = renderer.stats();
    state.counters["draw_calls"] = s.draw_calls;
    state.counters["drawn"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = static_cast<double>(s.triangles);
    state.counters["shadow_casters"] = s.shadow_casters;
    // Every thread's CPU time a frame (the rasterizer's workers too): the
    // work the frame takes, steadier than the real time on a busy machine.
    state.counters["cpu_all_ms"] =
        all_threads * 1e3 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_RenderOutdoorFrame)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({24000, 0})
    ->Args({24000, 1})
    ->Args({24000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The levels of detail of a giraffe (the most detailed animal), made the
// first time one is seen far away: a hitch that frame.
void BM_MeshLevelsOfDetail(benchmark::State& state) {
  const eng::MeshData giraffe = content::art::make_animal(content::art::AnimalKind::Giraffe, 7);
  for (auto _ : state) {
    state.PauseTiming();
    eng::Mesh mesh(giraffe);
    state.ResumeTiming();
    benchmark::DoNotOptimize(mesh.lod_submesh(1, 0));
  }
  state.counters["triangles"] = static_cast<double>(giraffe.indices.size() / 3);
}
BENCHMARK(BM_MeshLevelsOfDetail)->Unit(benchmark::kMicrosecond);

}  // namespace
