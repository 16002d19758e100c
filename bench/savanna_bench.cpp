// The savanna's costs: generating the map, building it into a scene (ground,
// layers, trees, grass, water, colliders), baking its navigation mesh cold
// and loading that mesh from the disk cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/maps/savanna.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"

namespace {

const content::SavannaMap& savanna() {
  static const content::SavannaMap map = content::SavannaMap::generate();
  return map;
}

eng::NavigationOptions options(bool cache, const std::filesystem::path& dir = {}) {
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  eng::NavigationOptions o;
  o.bake = content::SavannaMap::nav_settings();
  o.use_cache = cache;
  if (cache) o.cache_dir = dir;
  o.bake_on_scene_load = false;
  return o;
}

struct TempCache {
  TempCache() {
    std::string pattern = (std::filesystem::temp_directory_path() / "longshot-savanna-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempCache() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

void BM_Generate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(content::SavannaMap::generate());
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

// Building into a fresh scene of an engine with physics (the colliders join
// the world when the scene wakes).
void BM_Build(benchmark::State& state) {
  const auto& map = savanna();
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<eng::Engine>();
    engine->add_service<eng::PhysicsWorld>(*engine);
    engine->register_scene("Savanna", [&](eng::Scene& s) {
      content::add_savanna_environment(s);
      map.build(s);
    });
    state.ResumeTiming();
    engine->load_scene_now("Savanna");
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BakeCold(benchmark::State& state) {
  const eng::NavGeometry geometry = savanna().nav_geometry();
  eng::Engine engine;
  auto& nav = engine.add_service<eng::Navigation>(engine, options(false));
  for (auto _ : state) nav.bake(geometry);
  state.counters["tiles"] = nav.last_bake().tiles;
  state.counters["polygons"] = nav.last_bake().polygons;
}
BENCHMARK(BM_BakeCold)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What a level start pays once the mesh is cached: collecting the scene's
// geometry (hashed for the key) and reading the tiles back.
void BM_LoadCached(benchmark::State& state) {
  TempCache dir;
  eng::Engine engine;
  engine.add_service<eng::PhysicsWorld>(engine);
  auto& nav = engine.add_service<eng::Navigation>(engine, options(true, dir.path));
  engine.register_scene("Savanna", [&](eng::Scene& s) { savanna().build(s, {.grass = 0, .scenery = false}); });
  engine.load_scene_now("Savanna");
  nav.bake_scene();
  for (auto _ : state) {
    nav.bake_scene();
    if (!nav.last_bake().from_cache) state.SkipWithError("not loaded from the cache");
  }
}
BENCHMARK(BM_LoadCached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
