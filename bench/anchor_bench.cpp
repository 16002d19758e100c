// The engine's anchor workloads: four scripted worlds, defined the same way
// for any engine so that our layer can be held against another one doing
// the same work, frame for frame.
//
//   dispatch  10,000 components, each with an update; the update pass timed
//   rays      1,000 closest-hit rays of 150 m a frame over a heightfield
//             with 100 turned boxes
//   bodies    100 boxes falling on the heightfield, 50 sphere triggers
//             counting who enters and leaves
//   paths     200 agents re-planning paths on a navmesh baked from the
//             heightfield (10 % of them a frame, and every 2 s)
//
// Every world is built from its own 32-bit LCG with a fixed seed and draw
// order, so each run builds the same world and the check values printed
// with the times say so. Frames are 1/60 s, one physics step and one update
// pass each, back to back, headless. Each workload prints one line
//   RESULT {"workload": ..., "frames": ..., "median_ms": ..., "p95_ms": ..., checks}
// and the same figures as the benchmark's counters. The process is meant to
// be run several times (scripts or by hand) and the runs' medians compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using eng::Vec3;
using Clock = std::chrono::steady_clock;

constexpr double kDt = 1.0 / 60.0;
constexpr double kPi = std::numbers::pi;

// --- The shared pieces --------------------------------------------------------

struct Lcg {
  uint32_t state;
  double next() {
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. Dividing by 2^32
    // then gives a value from 0 up to, but not including, 1.
    state = 1664525u * state + 1013904223u;
    return state / 4294967296.0;
  }
  // Takes exactly one draw. Adding, dropping or reordering calls shifts every later value from the
  // same generator, and with it the world and its check values.
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// The terrain's height, analytic (objects are placed on this, not on the
// triangulated surface).
double height(double x, double z) {
  return 8.0 * std::sin(2 * kPi * x / 250) * std::cos(2 * kPi * z / 200) +
         3.0 * std::sin(2 * kPi * (x + z) / 90) + 1.0 * std::cos(2 * kPi * (x - 2 * z) / 50);
}

constexpr int kSamples = 257;
// 257 samples span 256 gaps of 1.953125 m, so the grid runs from -250 to 250 on both axes.
constexpr double kSpacing = 500.0 / 256.0;
constexpr double kCorner = -250.0;

// Row by row, x running fastest: sample (128, 128) is at index 128 * 257 + 128 = 33024 and stands
// for the world's origin, where the height is 1.
std::vector<float> height_samples() {
  std::vector<float> h(kSamples * kSamples);
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i)
      h[j * kSamples + i] =
          static_cast<float>(height(kCorner + i * kSpacing, kCorner + j * kSpacing));
  return h;
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

struct Stats {
  double median = 0, p95 = 0;
};
// Takes the samples by value, since sorting must not disturb the caller's frame order. No samples
// give zeros.
Stats stats(std::vector<double> samples) {
  Stats s;
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  size_t n = samples.size();
  s.median = n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
  // Nearest rank, with no interpolation: 300 samples give rank 285, index 284.
  s.p95 = samples[static_cast<size_t>(std::ceil(0.95 * n)) - 1];
  return s;
}

// Prints the RESULT line and hands the figures to the benchmark's table.
void report(benchmark::State& state, const char* workload, int frames, Stats timed,
            const std::vector<std::pair<std::string, double>>& extra) {
  std::string json = "{\"workload\": \"" + std::string(workload) +
                     "\", \"frames\": " + std::to_string(frames) +
                     ", \"median_ms\": " + std::to_string(timed.median) +
                     ", \"p95_ms\": " + std::to_string(timed.p95);
  for (const auto& [k, v] : extra) {
    char buf[64];
    // The line carries six significant digits; the counters below get the unrounded values.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    json += ", \"" + k + "\": " + buf;
  }
  json += "}";
  std::printf("RESULT %s\n", json.c_str());
  std::fflush(stdout);
  state.counters["median_ms"] = timed.median;
  state.counters["p95_ms"] = timed.p95;
  for (const auto& [k, v] : extra) state.counters[k] = v;
}

// An engine with one empty scene and the log held to warnings.
struct World {
  eng::Engine engine;
  World() {
    eng::Log::instance().set_min_level(eng::LogLevel::Warning);
    // The fixed physics step is set to the length of a frame, so that frame() does not lean on the
    // engine's default step.
    engine.time().set_physics_step(static_cast<float>(kDt));
    engine.register_scene("Anchor", [](eng::Scene&) {});
    engine.load_scene_now("Anchor");
  }
  // Both callers add the physics service before calling this.
  void add_terrain() {
    auto& t = engine.create("Terrain");
    // The heights start at the grid's corner, so the object is moved there. Without it the
    // collider would not line up with height(), which places everything else.
    t.transform().set_position({static_cast<float>(kCorner), 0, static_cast<float>(kCorner)});
    auto& c = t.add_component<eng::TerrainCollider>();
    c.set_heights(kSamples, kSamples, height_samples(), 500.0f, 500.0f);
    c.set_friction(1.0f);
  }
  void frame() { engine.step(kDt); }
};

// --- dispatch -----------------------------------------------------------------

struct Marker : eng::Component {
  // Points at a local of the benchmark, which has to stay alive for as long as frames run.
  double* at;
  explicit Marker(double* t) : at(t) {}
  void update() override { *at = now_ms(); }
};

struct Value : eng::Component {
  float value = 0;
  // Each value closes in on twice the frame time, whatever it started from. With 1/60 s frames
  // that is 1/30, so 10,000 of them sum to about 333.3.
  void update() override { value = value * 0.5f + static_cast<float>(engine().time().delta_time()); }
};

// Times the update pass from inside: one marker is created before the values and one after, and
// the span is the difference of their clock readings. This relies on updates running in creation
// order, so nothing else should be created between or around them without thought.
void BM_AnchorDispatch(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    World w;
    double first = 0, last = 0;
    w.engine.create("First").add_component<Marker>(&first);
    std::vector<Value*> values;
    values.reserve(count);
    for (int k = 0; k < count; ++k) {
      auto& v = w.engine.create("Value").add_component<Value>();
      v.value = static_cast<float>(k % 7);
      values.push_back(&v);
    }
    w.engine.create("Last").add_component<Marker>(&last);
    std::vector<double> spans, periods;
    double previous = 0;
    // 60 frames warm up and 600 are measured. The extra one only closes the last period: spans
    // come from frames 60 to 659, periods from the starts of frames 60 to 660, which makes 600 of
    // each.
    for (int f = 0; f < 60 + 600 + 1; ++f) {
      w.frame();
      if (f >= 60 && f < 660) spans.push_back(last - first);
      if (f > 60) periods.push_back(first - previous);
      previous = first;
    }
    double sum = 0;
    for (Value* v : values) sum += v->value;
    Stats period = stats(periods);
    // A count of 0 leaves just the two markers, a baseline for the cost of the measurement itself.
    report(state, count ? "dispatch" : "dispatch_empty", 600, stats(spans),
           {{"frame_median_ms", period.median}, {"sum_value", sum}});
  }
}
// One iteration, because the function does its own timing over many frames; more would rebuild the
// world and print another RESULT line each time.
BENCHMARK(BM_AnchorDispatch)->Arg(10000)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- rays ---------------------------------------------------------------------

void BM_AnchorRays(benchmark::State& state) {
  for (auto _ : state) {
    World w;
    w.engine.add_service<eng::PhysicsWorld>(w.engine);
    w.add_terrain();
    Lcg boxes{4242};
    std::vector<eng::GameObject*> box_objects;
    for (int k = 0; k < 100; ++k) {
      // Separate declarators are evaluated left to right, so x, z and yaw take their draws in a
      // fixed order. As arguments of one call they would have no such guarantee.
      double x = boxes.range(-240, 240), z = boxes.range(-240, 240), yaw = boxes.range(0, 2 * kPi);
      auto& b = w.engine.create("Box");
      b.transform().set_position(
          {static_cast<float>(x), static_cast<float>(height(x, z) + 1.5), static_cast<float>(z)});
      b.transform().set_rotation(glm::angleAxis(static_cast<float>(yaw), Vec3(0, 1, 0)));
      b.add_component<eng::BoxCollider>().set_size({2, 4, 2});
      box_objects.push_back(&b);
    }
    // 310 frames with the first 10 left out gives 300 measured ones. All 310,000 rays are made up
    // front, which keeps the random draws and trigonometry out of the timed section.
    constexpr int kFrames = 310, kRays = 1000;
    Lcg rays{1337};
    std::vector<Vec3> from(kFrames * kRays), dir(kFrames * kRays);
    for (int i = 0; i < kFrames * kRays; ++i) {
      double ox = rays.range(-240, 240), oz = rays.range(-240, 240);
      double yaw = rays.range(0, 2 * kPi), pitch = rays.range(-0.15, 0.05);
      from[i] = {static_cast<float>(ox), static_cast<float>(height(ox, oz) + 2),
                 static_cast<float>(oz)};
      // A unit vector, so the 150 passed to raycast is a length in metres. Pitch runs from about
      // 8.6 degrees down to 2.9 up, which sends most rays towards the ground.
      dir[i] = {static_cast<float>(std::cos(pitch) * std::cos(yaw)),
                static_cast<float>(std::sin(pitch)),
                static_cast<float>(std::cos(pitch) * std::sin(yaw))};
    }
    eng::PhysicsWorld& physics = *w.engine.find_service<eng::PhysicsWorld>();
    // Results are kept and counted after the clock stops, so that the bookkeeping is not timed.
    std::vector<std::optional<eng::RaycastHit>> hits(kRays);
    std::vector<double> times;
    long measured = 0, hit_count = 0, box_hits = 0;
    double distance = 0;
    for (int f = 0; f < kFrames; ++f) {
      w.frame();
      double t0 = now_ms();
      for (int r = 0; r < kRays; ++r)
        hits[r] = physics.raycast(from[f * kRays + r], dir[f * kRays + r], 150.0f);
      double t1 = now_ms();
      if (f < 10) continue;
      times.push_back(t1 - t0);
      for (int r = 0; r < kRays; ++r) {
        ++measured;
        if (!hits[r]) continue;
        ++hit_count;
        distance += hits[r]->distance;
        // Told apart by object name: renaming the boxes above would turn their hits into terrain
        // hits in the figures.
        if (hits[r]->game_object->name() == "Box") ++box_hits;
      }
    }
    report(state, "rays", kFrames - 10, stats(times),
           {{"hit_fraction", double(hit_count) / measured},
            {"box_fraction", double(box_hits) / measured},
            {"mean_distance_m", hit_count ? distance / hit_count : 0.0}});
  }
}
BENCHMARK(BM_AnchorRays)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- bodies -------------------------------------------------------------------

struct TriggerCounter : eng::Component {
  // All 50 triggers share the same two totals.
  long* enters;
  long* exits;
  TriggerCounter(long* in, long* out) : enters(in), exits(out) {}
  void on_trigger_enter(eng::Collider&) override { ++*enters; }
  void on_trigger_exit(eng::Collider&) override { ++*exits; }
};

void BM_AnchorBodies(benchmark::State& state) {
  for (auto _ : state) {
    World w;
    // The step alone, between a hook before the world's and one after it.
    double step_start = 0, step_end = 0;
    w.engine.add_physics_hook([&](float) { step_start = now_ms(); });
    w.engine.add_service<eng::PhysicsWorld>(w.engine);
    // Must stay after the service, as the first hook must stay before it: the difference covers
    // the physics step only if hooks run in the order they were added.
    w.engine.add_physics_hook([&](float) { step_end = now_ms(); });
    w.add_terrain();
    Lcg rng{2024};
    std::vector<eng::Rigidbody*> bodies;
    for (int k = 0; k < 100; ++k) {
      int gx = k % 10, gz = k / 10;
      double jx = rng.range(-3, 3), jz = rng.range(-3, 3), dy = rng.range(5, 15);
      double yaw = rng.range(0, 2 * kPi), tilt = rng.range(0, kPi);
      // A 10 by 10 grid with 10 m spacing: body 37 has gx 7 and gz 3, so it starts near x 25, z
      // -15. Jitter of up to 3 m each way leaves at least about 4 m between neighbouring centres,
      // so the boxes start apart.
      double x = -45 + 10 * gx + jx, z = -45 + 10 * gz + jz;
      auto& b = w.engine.create("Body");
      b.transform().set_position(
          {static_cast<float>(x), static_cast<float>(height(x, z) + dy), static_cast<float>(z)});
      // The right-hand rotation applies first: the box is tilted about x, then turned about the
      // vertical.
      b.transform().set_rotation(glm::angleAxis(static_cast<float>(yaw), Vec3(0, 1, 0)) *
                                 glm::angleAxis(static_cast<float>(tilt), Vec3(1, 0, 0)));
      b.add_component<eng::BoxCollider>().set_size({1, 1, 1});
      auto& rb = b.add_component<eng::Rigidbody>();
      rb.set_mass(1.0f);
      rb.set_friction(1.0f);
      rb.set_restitution(0.0f);
      // Bullet's damping of 0.1 keeps 0.9 of the speed a second; the
      // engine's drag d keeps 1 / (1 + d dt) a step: the same for d = -ln 0.9.
      rb.set_drag(static_cast<float>(-std::log(0.9)));
      rb.set_angular_drag(static_cast<float>(-std::log(0.9)));
      rb.set_sleep_thresholds(0.2f, 0.2f);
      bodies.push_back(&rb);
    }
    long enters = 0, exits = 0;
    for (int a = 0; a < 50; ++a) {
      // Goes on with the generator the bodies used, so a change to their draws moves the triggers
      // as well.
      double x = rng.range(-50, 50), z = rng.range(-50, 50);
      auto& t = w.engine.create("Trigger");
      t.transform().set_position(
          {static_cast<float>(x), static_cast<float>(height(x, z) + 1), static_cast<float>(z)});
      auto& s = t.add_component<eng::SphereCollider>();
      s.set_radius(4.0f);
      s.set_is_trigger(true);
      t.add_component<TriggerCounter>(&enters, &exits);
    }
    std::vector<double> frames, steps;
    double previous = 0;
    // Runs 301 times for 300 frames: each pass records the period of the frame before it, and the
    // last pass only closes frame 299.
    for (int k = 0; k <= 300; ++k) {
      double start = now_ms();
      if (k > 0) frames.push_back(start - previous);
      previous = start;
      if (k == 300) break;
      w.frame();
      steps.push_back(step_end - step_start);
    }
    int asleep = 0;
    double rest = 0;
    for (eng::Rigidbody* rb : bodies) {
      asleep += rb->is_sleeping();
      Vec3 p = rb->transform().position();
      // Measured from the body's centre to the analytic surface, so a box lying flat on level
      // ground adds about 0.5.
      rest += p.y - height(p.x, p.z);
    }
    // The first 2 s, when the boxes fall and land, are summed up apart from the remaining 3 s.
    std::vector<double> landing(frames.begin(), frames.begin() + 120);
    std::vector<double> settling(frames.begin() + 120, frames.end());
    report(state, "bodies", 300, stats(frames),
           {{"step_only_median_ms", stats(steps).median},
            {"landing_median_ms", stats(landing).median},
            {"settling_median_ms", stats(settling).median},
            {"trigger_enters", double(enters)},
            {"trigger_exits", double(exits)},
            {"asleep", double(asleep)},
            {"mean_rest_height_m", rest / bodies.size()}});
  }
}
BENCHMARK(BM_AnchorBodies)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- paths --------------------------------------------------------------------

eng::NavGeometry terrain_mesh() {
  eng::NavGeometry g;
  std::vector<float> h = height_samples();
  g.vertices.reserve(kSamples * kSamples);
  for (int j = 0; j < kSamples; ++j)
    for (int i = 0; i < kSamples; ++i)
      g.vertices.push_back({static_cast<float>(kCorner + i * kSpacing), h[j * kSamples + i],
                            static_cast<float>(kCorner + j * kSpacing)});
  for (int j = 0; j < kSamples - 1; ++j)
    for (int i = 0; i < kSamples - 1; ++i) {
      // Corners of one grid cell: the first cell has a 0, b 1, c 257, d 258. Two triangles per
      // cell make 256 * 256 * 2 = 131,072.
      unsigned a = j * kSamples + i, b = a + 1, c = a + kSamples, d = c + 1;
      // Wound so that the faces point up.
      g.triangles.push_back({a, c, b});
      g.triangles.push_back({b, c, d});
    }
  // One area entry per triangle, so this has to follow the loop that fills them.
  g.areas.assign(g.triangles.size(), eng::kNavAreaDefault);
  return g;
}

void BM_AnchorPaths(benchmark::State& state) {
  // Frames between two plans of the same agent: 10 means 20 agents plan in each frame, 120 means
  // one or two do.
  const int period = static_cast<int>(state.range(0));
  for (auto _ : state) {
    World w;
    eng::NavigationOptions options;
    // Without the cache or the automatic bake, the explicit bake below is what supplies the
    // navmesh, from the terrain's own triangles.
    options.use_cache = false;
    options.bake_on_scene_load = false;
    eng::NavBakeSettings& s = options.bake;
    s.cell_size = 0.5f;
    s.cell_height = 0.2f;
    s.agent_height = 2.0f;
    s.agent_radius = 0.5f;
    s.agent_max_climb = 0.9f;
    s.agent_max_slope = 45.0f;
    // 1024 cells of 0.5 m reach 512 m; a smaller cell size would need a larger tile to stay in one
    // piece.
    s.tile_size = 1024;  // one tile over the whole 500 m
    // 64 cells of 0.25 square metres are 16 square metres, and the 400 below are 100. The factor
    // is cell_size squared and has to change with it.
    s.min_region_area = 64 * 0.25f;
    s.merge_region_area = 400 * 0.25f;
    s.max_edge_length = 12.0f;
    s.max_edge_error = 1.3f;
    s.detail_sample_distance = 6.0f;
    s.detail_sample_max_error = 1.0f;
    auto& nav = w.engine.add_service<eng::Navigation>(w.engine, options);
    if (!nav.bake(terrain_mesh())) {
      // Marks the benchmark as failed and leaves before any RESULT line is printed.
      state.SkipWithError("the navmesh did not bake");
      return;
    }
    Lcg rng{9001};
    struct Agent {
      eng::GameObject* object;
      Vec3 position;
      std::vector<Vec3> path;
      size_t next = 0;
    };
    std::vector<Agent> agents(200);
    for (Agent& a : agents) {
      double x = rng.range(-240, 240), z = rng.range(-240, 240);
      a.position = {static_cast<float>(x), static_cast<float>(height(x, z)), static_cast<float>(z)};
      a.object = &w.engine.create("Agent");
      a.object->transform().set_position(a.position);
    }
    std::vector<double> loops, query_sums;
    long queries = 0, empty = 0;
    double travelled = 0;
    // Agents walk at 3.5 m/s, about 0.058 m a frame.
    const float step = static_cast<float>(3.5 * kDt);
    for (int f = 0; f < 660; ++f) {
      w.frame();
      double query_ms = 0;
      long frame_queries = 0, frame_empty = 0;
      double frame_travel = 0;
      double t0 = now_ms();
      for (int i = 0; i < 200; ++i) {
        Agent& a = agents[i];
        // Adding the index staggers the work: with a period of 10, frame 3 plans for agents 7, 17
        // and so on up to 197.
        if ((f + i) % period == 0) {
          double gx = rng.range(-240, 240), gz = rng.range(-240, 240);
          Vec3 goal{static_cast<float>(gx), static_cast<float>(height(gx, gz)),
                    static_cast<float>(gz)};
          // Times the query alone, while t0 to t1 also covers goal picking, walking and moving the
          // objects.
          double q0 = now_ms();
          a.path = nav.find_path(a.position, goal);
          query_ms += now_ms() - q0;
          ++frame_queries;
          frame_empty += a.path.empty();
          // Heads for the second point, the first being where the path starts. After an empty path
          // the index is already past the end, so the agent stands still until its next plan.
          a.next = 1;
        }
        float budget = step;
        // Spends the frame's distance along the path, across corners if need be: with 0.058 m to
        // go and a corner 0.02 m away, the agent steps onto the corner and uses the other 0.038 m
        // towards the next point.
        while (budget > 0 && a.next < a.path.size()) {
          Vec3 to = a.path[a.next] - a.position;
          float left = glm::length(to);
          if (left <= budget) {
            a.position = a.path[a.next++];
            budget -= left;
            frame_travel += left;
          } else {
            // Here left is greater than a positive budget, so the division never meets zero; a
            // point at zero distance is taken by the branch above.
            a.position += to * (budget / left);
            frame_travel += budget;
            budget = 0;
          }
        }
        a.object->transform().set_position(a.position);
      }
      double t1 = now_ms();
      // Warm-up frames still plan, walk and draw numbers, but count for nothing. The 600 that
      // remain hold 12,000 queries at a period of 10 and 1,000 at 120.
      if (f < 60) continue;
      loops.push_back(t1 - t0);
      query_sums.push_back(query_ms);
      queries += frame_queries;
      empty += frame_empty;
      travelled += frame_travel;
    }
    // Any period other than 10 is reported as paths_2s, so a further argument would need a name of
    // its own.
    report(state, period == 10 ? "paths" : "paths_2s", 600, stats(loops),
           {{"query_sum_median_ms", stats(query_sums).median},
            {"queries", double(queries)},
            {"empty_paths", double(empty)},
            {"distance_m", travelled},
            {"polygons", double(nav.last_bake().polygons)}});
  }
}
BENCHMARK(BM_AnchorPaths)->Arg(10)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
