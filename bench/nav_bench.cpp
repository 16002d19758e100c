// Navigation costs: baking the 500 m hunting map, loading it from the cache,
// and one crowd update of 200 agents walking to random destinations, through
// our agents and through DetourCrowd alone (the layer's overhead).
#include <benchmark/benchmark.h>

#include <recastnavigation/DetourCrowd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/nav/nav_bake.h"  // the raw Detour mesh for the comparison
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kAgents = 200;

// 500 m x 500 m of rolling ground on a 1 m grid with 300 rocks and trunks.
const eng::NavGeometry& hunting_map() {
  static const eng::NavGeometry map = [] {
    eng::NavGeometry g;
    const int n = 501;
    std::vector<float> h(size_t(n) * n);
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x)
        h[size_t(z) * n + x] = 12.0f * eng::perlin_noise(x / 60.0f, z / 60.0f) +
                               2.0f * eng::perlin_noise(x / 9.0f + 40, z / 9.0f);
    g.add_heightfield(h, n, n, 1.0f, {-250, 0, -250});
    eng::Random r(7);
    for (int i = 0; i < 300; ++i) {
      glm::vec3 c(r.range(-240.0f, 240.0f), 0, r.range(-240.0f, 240.0f));
      glm::vec3 half(r.range(0.3f, 3.0f), r.range(1.0f, 4.0f), r.range(0.3f, 3.0f));
      c.y = 12.0f * eng::perlin_noise((c.x + 250) / 60.0f, (c.z + 250) / 60.0f) + half.y - 0.5f;
      g.add_box(c, half, glm::angleAxis(r.range(0.0f, 6.28f), glm::vec3(0, 1, 0)));
    }
    return g;
  }();
  return map;
}

eng::NavigationOptions quiet_options() {
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  eng::NavigationOptions o;
  o.use_cache = false;
  o.bake_on_scene_load = false;
  return o;
}

struct TempCache {
  TempCache() {
    std::string pattern = (std::filesystem::temp_directory_path() / "longshot-navbench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~TempCache() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// Arg: bake threads (0: one per hardware thread).
void BM_BakeHuntingMap(benchmark::State& state) {
  const auto& map = hunting_map();
  eng::Engine engine;
  auto o = quiet_options();
  o.bake_threads = int(state.range(0));
  auto& nav = engine.add_service<eng::Navigation>(engine, o);
  for (auto _ : state) nav.bake(map);
  state.counters["tiles"] = nav.last_bake().tiles;
  state.counters["polygons"] = nav.last_bake().polygons;
}
BENCHMARK(BM_BakeHuntingMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What a scene load pays once the map has been baked: the geometry hash, the
// file read and the tiles handed to Detour.
void BM_LoadHuntingMapFromCache(benchmark::State& state) {
  const auto& map = hunting_map();
  TempCache dir;
  eng::Engine engine;
  auto o = quiet_options();
  o.use_cache = true;
  o.cache_dir = dir.path;
  auto& nav = engine.add_service<eng::Navigation>(engine, o);
  nav.bake(map);
  for (auto _ : state) {
    nav.bake(map);
    if (!nav.last_bake().from_cache) state.SkipWithError("not loaded from the cache");
  }
  state.counters["MiB"] = double(std::filesystem::file_size(nav.last_bake().cache_file)) / (1 << 20);
}
BENCHMARK(BM_LoadHuntingMapFromCache)->Unit(benchmark::kMillisecond);

// Starts and destinations for the crowd, shared by both crowd benchmarks:
// points of the mesh in the 120 m square round the map's centre.
struct CrowdPlan {
  std::vector<glm::vec3> starts;
  std::vector<glm::vec3> goals;
};
const CrowdPlan& crowd_plan(eng::Navigation& nav) {
  static const CrowdPlan plan = [&] {
    CrowdPlan p;
    eng::Random r(11);
    while (p.starts.size() < kAgents || p.goals.size() < 4096) {
      glm::vec3 q(r.range(-60.0f, 60.0f), 20, r.range(-60.0f, 60.0f));
      if (auto hit = nav.sample_position(q, 25.0f)) {
        if (p.starts.size() < kAgents)
          p.starts.push_back(hit->position);
        else
          p.goals.push_back(hit->position);
      }
    }
    return p;
  }();
  return plan;
}

// 200 of our agents in a running scene; step() is one frame of the crowd
// plus the game's retargeting of agents that arrived.
class OurCrowd {
 public:
  OurCrowd() : nav_(engine_.add_service<eng::Navigation>(engine_, quiet_options())) {
    engine_.register_scene("Field", [](eng::Scene&) {});
    engine_.load_scene_now("Field");
    nav_.bake(hunting_map());
    const auto& plan = crowd_plan(nav_);
    for (int i = 0; i < kAgents; ++i) {
      auto& o = engine_.create("animal");
      o.transform().set_position(plan.starts[i]);
      auto& a = o.add_component<eng::NavMeshAgent>();
      a.set_destination(next_goal());
      agents_.push_back(&a);
    }
    for (int i = 0; i < 120; ++i) step();
  }
  void step() {
    nav_.update(kDt);
    for (auto* a : agents_)
      if (glm::distance(a->transform().position(), a->destination()) < 1.0f) a->set_destination(next_goal());
  }
  int size() const { return nav_.crowd_size(); }

 private:
  glm::vec3 next_goal() {
    const auto& goals = crowd_plan(nav_).goals;
    return goals[next_++ % goals.size()];
  }
  eng::Engine engine_;
  eng::Navigation& nav_;
  std::vector<eng::NavMeshAgent*> agents_;
  size_t next_ = 0;
};

// The same crowd straight on DetourCrowd, with the settings our agents use.
class RawCrowd {
 public:
  RawCrowd() : navmesh_(nullptr, dtFreeNavMesh), crowd_(dtAllocCrowd(), dtFreeCrowd) {
    eng::Engine engine;
    auto& nav = engine.add_service<eng::Navigation>(engine, quiet_options());
    nav.bake(hunting_map());
    const auto& plan = crowd_plan(nav);
    eng::nav_detail::BakedMesh mesh;
    std::string error;
    eng::nav_detail::bake_tiles(hunting_map(), eng::NavBakeSettings{}, 0, mesh, error);
    navmesh_.reset(eng::nav_detail::make_nav_mesh(mesh, error));
    crowd_->init(512, 2.0f, navmesh_.get());
    dtObstacleAvoidanceParams ap = *crowd_->getObstacleAvoidanceParams(0);
    ap.velBias = 0.5f;
    ap.adaptiveDivs = 7;
    ap.adaptiveRings = 2;
    ap.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(0, &ap);
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = 6.0f;
    p.pathOptimizationRange = 15.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    goals_ = plan.goals;
    targets_.resize(kAgents);
    for (int i = 0; i < kAgents; ++i) {
      ids_.push_back(crowd_->addAgent(&plan.starts[i].x, &p));
      go(i);
    }
    for (int i = 0; i < 120; ++i) step();
  }
  void step() {
    crowd_->update(kDt, nullptr);
    for (int i = 0; i < kAgents; ++i) {
      const float* pos = crowd_->getAgent(ids_[i])->npos;
      if (glm::distance(glm::vec3(pos[0], pos[1], pos[2]), targets_[i]) < 1.0f) go(i);
    }
  }
  int size() const {
    int active = 0;
    for (int i = 0; i < crowd_->getAgentCount(); ++i) active += crowd_->getAgent(i)->active;
    return active;
  }

 private:
  void go(int i) {
    glm::vec3 t = goals_[next_++ % goals_.size()];
    dtPolyRef ref = 0;
    float snapped[3];
    crowd_->getNavMeshQuery()->findNearestPoly(&t.x, crowd_->getQueryHalfExtents(), crowd_->getFilter(0),
                                               &ref, snapped);
    crowd_->requestMoveTarget(ids_[i], ref, snapped);
    targets_[i] = glm::vec3(snapped[0], snapped[1], snapped[2]);
  }
  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> navmesh_;
  std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
  std::vector<glm::vec3> goals_, targets_;
  std::vector<int> ids_;
  size_t next_ = 0;
};

void BM_CrowdUpdate200Agents(benchmark::State& state) {
  OurCrowd crowd;
  for (auto _ : state) crowd.step();
  state.counters["in_crowd"] = crowd.size();
}
BENCHMARK(BM_CrowdUpdate200Agents)->Unit(benchmark::kMicrosecond);

void BM_RawDetourCrowdUpdate200Agents(benchmark::State& state) {
  RawCrowd crowd;
  for (auto _ : state) crowd.step();
  state.counters["in_crowd"] = crowd.size();
}
BENCHMARK(BM_RawDetourCrowdUpdate200Agents)->Unit(benchmark::kMicrosecond);

// Both crowds stepped in turns, so that a busy machine slows both alike:
// "ratio" is our frame's time over the raw one's.
void BM_CrowdOverheadRatio(benchmark::State& state) {
  OurCrowd ours;
  RawCrowd raw;
  using clock = std::chrono::steady_clock;
  clock::duration t_ours{}, t_raw{};
  for (auto _ : state) {
    auto t0 = clock::now();
    ours.step();
    auto t1 = clock::now();
    raw.step();
    auto t2 = clock::now();
    t_ours += t1 - t0;
    t_raw += t2 - t1;
  }
  const double n = double(state.iterations());
  state.counters["ours_us"] = std::chrono::duration<double, std::micro>(t_ours).count() / n;
  state.counters["raw_us"] = std::chrono::duration<double, std::micro>(t_raw).count() / n;
  state.counters["ratio"] = double(t_ours.count()) / double(t_raw.count());
}
BENCHMARK(BM_CrowdOverheadRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
