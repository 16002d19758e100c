// Particles per frame: the snowfall (about 3,800 flakes in a box following
// a moving player) and ten smoke bursts of 100 puffs, on the CPU (stepping
// and writing the quads), and the snowfall drawn off-screen at 1280x720.
//
//   SDL_VIDEODRIVER=offscreen build/<dir>/bench/bench_particles
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_window.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct World {
  eng::Engine engine;
  eng::GameObject* player = nullptr;
  World() {
    eng::Log::instance().set_min_level(eng::LogLevel::Warning);
    engine.register_scene("S", [](eng::Scene&) {});
    engine.load_scene_now("S");
    player = &engine.create("Player");
    auto& cam = engine.create("Camera", player);
    cam.transform().set_local_position({0, 1.7f, 0});
    cam.add_component<eng::Camera>();
  }
  eng::ParticleSystem& snow() {
    auto& s = eng::add_particles(engine.create("Snow"), eng::ParticlePreset::Snowfall);
    s.follow = player;
    s.follow_offset = {0, 12, 0};
    return s;
  }
  // Walks and looks around, so the quads turn every frame.
  void walk() {
    player->transform().translate({0.02f, 0, 0.03f}, eng::Space::World);
    player->transform().rotate({0, 0.5f, 0}, eng::Space::World);
  }
};

void BM_SnowfallFrame(benchmark::State& state) {
  World w;
  auto& snow = w.snow();
  w.engine.run_frames(2, kFrame);
  for (auto _ : state) {
    w.walk();
    w.engine.step(kFrame);
  }
  state.counters["flakes"] = snow.particle_count();
  state.counters["vertices"] = static_cast<double>(snow.mesh()->data().vertices.size());
  state.counters["cpu_bytes"] = static_cast<double>(
      snow.particles().capacity() * sizeof(eng::Particle) +
      snow.mesh()->data().vertices.capacity() * sizeof(eng::MeshVertex) +
      snow.mesh()->data().indices.capacity() * sizeof(uint32_t));
}
BENCHMARK(BM_SnowfallFrame)->Unit(benchmark::kMicrosecond);

// The two halves of a snowfall frame on their own.
void BM_SnowfallStep(benchmark::State& state) {
  World w;
  auto& snow = w.snow();
  w.engine.run_frames(2, kFrame);
  for (auto _ : state) snow.simulate(static_cast<float>(kFrame));
  state.counters["flakes"] = snow.particle_count();
}
BENCHMARK(BM_SnowfallStep)->Unit(benchmark::kMicrosecond);

void BM_SnowfallWriteQuads(benchmark::State& state) {
  World w;
  auto& snow = w.snow();
  w.engine.run_frames(2, kFrame);
  float yaw = 0.0f;
  for (auto _ : state) {
    yaw += 0.01f;
    eng::Vec3 right{std::cos(yaw), 0, -std::sin(yaw)}, fwd{std::sin(yaw), 0, std::cos(yaw)};
    snow.write_mesh({0, 1.7f, 0}, right, {0, 1, 0}, fwd);
  }
}
BENCHMARK(BM_SnowfallWriteQuads)->Unit(benchmark::kMicrosecond);

// Ten rifles fire at once: 10 x 100 smoke puffs, sorted back to front, for
// the first second of their lives (then fired again).
void BM_TenSmokeBursts(benchmark::State& state) {
  World w;
  std::vector<eng::ParticleSystem*> smokes;
  for (int i = 0; i < 10; ++i) {
    auto& s = eng::add_particles(w.engine.create("Smoke"), eng::ParticlePreset::Smoke);
    s.transform().set_position({static_cast<float>(i) - 5.0f, 1.5f, 4.0f});
    smokes.push_back(&s);
  }
  w.engine.run_frames(2, kFrame);
  int frame = 0;
  long long puffs = 0;
  for (auto _ : state) {
    if (frame++ % 60 == 0)
      for (auto* s : smokes) s->emit(100);
    w.walk();
    w.engine.step(kFrame);
    for (auto* s : smokes) puffs += s->particle_count();
  }
  state.counters["puffs"] = static_cast<double>(puffs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TenSmokeBursts)->Unit(benchmark::kMicrosecond);

// The snowfall drawn: stepping, writing, uploading and the software
// rasterizer's fill of ~3,800 small blended quads (sky only otherwise).
void BM_SnowfallRendered(benchmark::State& state) {
  auto window = bench::open_window(state);
  if (!window) return;
  {
    World w;
    auto& renderer = w.engine.add_service<eng::Renderer>(w.engine, window.get(), glm::ivec2(1280, 720));
    bool snowing = state.range(0) != 0;
    if (snowing) w.snow();
    w.engine.run_frames(3, kFrame);
    for (auto _ : state) {
      w.walk();
      w.engine.step(kFrame);
      renderer.wait();
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.SetLabel(snowing ? "snow" : "sky only");
  }
}
BENCHMARK(BM_SnowfallRendered)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
