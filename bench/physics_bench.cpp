// Physics costs: 1,000 shots' rays over a 500 m terrain with 100 animals
// (through the engine and through plain Bullet, for the layer's overhead),
// and one physics step of a busy level.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raw_bullet.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/vehicle.h"

namespace {

using eng::Vec3;

// Metres along each side of the square terrain. Both worlds place its corner at minus half of
// this, so world x and z run from -250 to 250.
constexpr float kMap = 500.0f;
// 513 samples bound 512 cells, so neighbouring heights lie 500 / 512 = about 0.98 m apart and the
// last sample, 512 * 500 / 512, falls exactly on the far edge.
constexpr int kSamples = 513;

// Takes distances from the terrain's corner, not world coordinates. The waves add up to at most 15
// either way, so heights stay between 15 and 45 m.
float hills(float x, float z) {
  return 30.0f + 12.0f * std::sin(x / 47.0f) * std::cos(z / 39.0f) +
         3.0f * std::sin(x / 9.0f + z / 13.0f);
}

// A hunting map: terrain corner at (-250, 0, -250), 100 kinematic animals
// (a body capsule and a head sphere each) standing on it.
struct Map {
  // Owns the scene that the raw pointers below reach into, so they are usable only as long as this
  // struct lives.
  eng::Engine engine;
  eng::PhysicsWorld* world = nullptr;
  eng::TerrainCollider* terrain = nullptr;
  std::vector<Vec3> ray_from, ray_to;

  // Order matters: the heights must be set before height_at can place animals and shooters, and
  // the objects' creation order is relied on when shots are aimed below.
  Map() {
    eng::Log::instance().set_min_level(eng::LogLevel::Warning);
    world = &engine.add_service<eng::PhysicsWorld>(engine);
    engine.register_scene("Map", [](eng::Scene&) {});
    engine.load_scene_now("Map");
    auto& t = engine.create("Terrain");
    t.transform().set_position({-kMap / 2, 0, -kMap / 2});
    terrain = &t.add_component<eng::TerrainCollider>();
    // Rows run along z: sample (x, z) sits at z * kSamples + x.
    std::vector<float> h(kSamples * kSamples);
    for (int z = 0; z < kSamples; ++z)
      for (int x = 0; x < kSamples; ++x)
        h[z * kSamples + x] = hills(x * kMap / (kSamples - 1), z * kMap / (kSamples - 1));
    terrain->set_heights(kSamples, kSamples, std::move(h), kMap, kMap);
    eng::Random& rng = engine.random();
    for (int i = 0; i < 100; ++i) {
      float x = rng.range(-200.0f, 200.0f), z = rng.range(-200.0f, 200.0f);
      auto& a = engine.create("Deer");
      // The animals-only benchmark selects this layer with the mask 1u << 13, so the two numbers
      // must change together.
      a.set_layer(13);
      a.transform().set_position({x, terrain->height_at(x, z), z});
      auto& body = a.add_component<eng::CapsuleCollider>();
      body.set_center({0, 1, 0});
      body.set_radius(0.5f);
      body.set_height(2.2f);
      auto& head = engine.create("Head", &a);
      head.transform().set_local_position({0, 1.8f, 1.0f});
      head.add_component<eng::SphereCollider>().set_radius(0.3f);
      // Kinematic, so gravity doesn't pull the animal away from the place the rays were aimed at.
      a.add_component<eng::Rigidbody>().set_is_kinematic(true);
    }
    // Shots from a hunter's eye height, mostly level, up to 500 m: some hit
    // animals, most hit the ground far away (the expensive grazing case).
    for (int i = 0; i < 1000; ++i) {
      float x = rng.range(-200.0f, 200.0f), z = rng.range(-200.0f, 200.0f);
      Vec3 from{x, terrain->height_at(x, z) + 1.7f, z};
      // Negative pitch looks down. At -0.15 a ray from 1.7 m meets level ground after about 11 m;
      // near zero it skims on for hundreds.
      float yaw = rng.range(0.0f, 2.0f * eng::kPi), pitch = rng.range(-0.15f, 0.02f);
      // Unit length by construction, so the end point below is 500 m from the start.
      Vec3 dir{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
      ray_from.push_back(from);
      ray_to.push_back(from + dir * 500.0f);
    }
    // Some aimed at the animals.
    for (int i = 0; i < 200; ++i) {
      // The terrain is object 0 and each animal is followed by its head, so animals sit at odd
      // indices: i = 0 gives 1, i = 99 gives 199, and i = 100 starts again at 1. Creating another
      // object earlier, or a second child, would shift the aim.
      auto* a = engine.active_scene().objects()[1 + 2 * (i % 100)].get();
      Vec3 target = a->transform().position() + Vec3(0, 1, 0);
      Vec3 from = target + Vec3(rng.range(-60.0f, 60.0f), 1.0f, rng.range(-60.0f, 60.0f));
      // Lifts the shooter to eye height where the ground rises above the target's level.
      from.y = std::max(from.y, terrain->height_at(from.x, from.z) + 1.7f);
      // Replaces the first 200 level shots instead of adding to them, so the total stays 1,000:
      // 800 level and 200 aimed.
      ray_from[i] = from;
      ray_to[i] = from + glm::normalize(target - from) * 500.0f;
    }
    // Gives the new scene its first frame here, outside the timed loops.
    engine.run_frames(1, 0.02);
  }
};

// Built on the first call and shared by the four ray benchmarks. They fetch it before their loops,
// so building isn't timed, and none of them steps the engine, so they shoot at the same scene.
Map& map() {
  static Map m;
  return m;
}

void BM_Raycast1000(benchmark::State& state) {
  Map& m = map();
  int hits = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < m.ray_from.size(); ++i) {
      // The full 500 m segment, not a unit vector; the range is passed separately.
      Vec3 d = m.ray_to[i] - m.ray_from[i];
      auto hit = m.world->raycast(m.ray_from[i], d, 500.0f);
      hits += hit.has_value();
    }
    // Keeps the compiler from dropping the casts as unused work.
    benchmark::DoNotOptimize(hits);
  }
  // hits grows over the whole run, so dividing by the iterations gives the hits of one pass. Equal
  // figures here and in the raw version show that both did the same work.
  state.counters["hits_per_1000"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMillisecond);

void BM_Raycast1000_RawBullet(benchmark::State& state) {
  Map& m = map();
  int hits = 0;
  for (auto _ : state) {
    // The fraction is the hit's place along the segment: 0.25 means 125 m out, and 1 means the end
    // was reached without a hit.
    for (size_t i = 0; i < m.ray_from.size(); ++i)
      hits += eng::raw_bullet::ray_fraction(*m.world, m.ray_from[i], m.ray_to[i]) < 1.0f;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits_per_1000"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_Raycast1000_RawBullet)->Unit(benchmark::kMillisecond);

// The same shots against the animals only (the terrain left out on both
// sides): the engine's filtering and hit conversion over plain Bullet.
void BM_Raycast1000_AnimalsOnly(benchmark::State& state) {
  Map& m = map();
  int hits = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < m.ray_from.size(); ++i) {
      auto hit = m.world->raycast(m.ray_from[i], m.ray_to[i] - m.ray_from[i], 500.0f, 1u << 13);
      hits += hit.has_value();
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits_per_1000"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_Raycast1000_AnimalsOnly)->Unit(benchmark::kMillisecond);

void BM_Raycast1000_AnimalsOnly_RawBullet(benchmark::State& state) {
  Map& m = map();
  int hits = 0;
  for (auto _ : state) {
    // Here the terrain is left out by naming its collider, where the engine's version uses the
    // layer mask.
    for (size_t i = 0; i < m.ray_from.size(); ++i)
      hits += eng::raw_bullet::ray_fraction(*m.world, m.ray_from[i], m.ray_to[i], m.terrain) < 1.0f;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits_per_1000"] = static_cast<double>(hits) / state.iterations();
}
BENCHMARK(BM_Raycast1000_AnimalsOnly_RawBullet)->Unit(benchmark::kMillisecond);

// A level in play: 100 dynamic props on the terrain, 50 trigger zones, a
// jeep driving. Bodies are kept awake so the figure is the busy case.
struct Level {
  eng::Engine engine;
  eng::PhysicsWorld* world = nullptr;
  std::vector<eng::Rigidbody*> bodies;
  eng::VehicleBody* jeep = nullptr;

  Level() {
    eng::Log::instance().set_min_level(eng::LogLevel::Warning);
    world = &engine.add_service<eng::PhysicsWorld>(engine);
    engine.register_scene("Level", [](eng::Scene&) {});
    engine.load_scene_now("Level");
    auto& t = engine.create("Terrain");
    t.transform().set_position({-kMap / 2, 0, -kMap / 2});
    auto& terrain = t.add_component<eng::TerrainCollider>();
    std::vector<float> h(kSamples * kSamples);
    for (int z = 0; z < kSamples; ++z)
      for (int x = 0; x < kSamples; ++x)
        h[z * kSamples + x] = hills(x * kMap / (kSamples - 1), z * kMap / (kSamples - 1));
    terrain.set_heights(kSamples, kSamples, std::move(h), kMap, kMap);
    eng::Random& rng = engine.random();
    for (int i = 0; i < 100; ++i) {
      float x = rng.range(-40.0f, 40.0f), z = rng.range(-40.0f, 40.0f);
      auto& o = engine.create("Prop");
      // Props reach 0.4 m from their centre to a face, so even the lowest drop of 0.5 m starts
      // clear of level ground.
      o.transform().set_position({x, terrain.height_at(x, z) + rng.range(0.5f, 3.0f), z});
      if (i % 2)
        o.add_component<eng::BoxCollider>().set_size({0.8f, 0.8f, 0.8f});
      else
        o.add_component<eng::SphereCollider>().set_radius(0.4f);
      bodies.push_back(&o.add_component<eng::Rigidbody>());
    }
    for (int i = 0; i < 50; ++i) {
      float x = rng.range(-40.0f, 40.0f), z = rng.range(-40.0f, 40.0f);
      auto& o = engine.create("Zone");
      // A zone is 2 m high, so raising its centre by 1 m rests its base at ground height.
      o.transform().set_position({x, terrain.height_at(x, z) + 1.0f, z});
      auto& c = o.add_component<eng::BoxCollider>();
      c.set_size({4, 2, 4});
      c.set_is_trigger(true);
    }
    auto& car = engine.create("Jeep");
    // 20 m outside the square of props and zones, which ends at x = 40.
    car.transform().set_position({60, terrain.height_at(60, 0) + 1.2f, 0});
    car.add_component<eng::BoxCollider>().set_size({1.9f, 0.8f, 4.2f});
    car.add_component<eng::Rigidbody>().set_mass(1500.0f);
    for (Vec3 at : {Vec3(-0.85f, -0.2f, 1.4f), Vec3(0.85f, -0.2f, 1.4f), Vec3(-0.85f, -0.2f, -1.4f),
                    Vec3(0.85f, -0.2f, -1.4f)}) {
      auto& w = engine.create("Wheel", &car);
      w.transform().set_local_position(at);
      auto& wc = w.add_component<eng::WheelCollider>();
      // The rear pair drives and the front pair steers by a constant angle, so the jeep keeps
      // turning.
      wc.motor_torque = at.z < 0 ? 600.0f : 0.0f;
      wc.steer_angle = at.z > 0 ? 5.0f : 0.0f;
    }
    jeep = &car.add_component<eng::VehicleBody>();
    // 1.2 simulated seconds; a 3 m fall takes about 0.8 s under earth gravity, so the props have
    // landed.
    engine.run_frames(60, 0.02);  // settle
  }
};

// Shared by the three step benchmarks, and its state carries over: each starts from wherever the
// steps run before it left the props and the jeep.
Level& level() {
  static Level l;
  return l;
}

// Every prop awake (the busy case: just shot at, tumbling).
void BM_PhysicsStep(benchmark::State& state) {
  Level& l = level();
  for (auto _ : state) {
    state.PauseTiming();
    // Repeated before each step because resting props may fall asleep again; the timer is paused
    // so that waking them isn't counted.
    for (auto* b : l.bodies) b->wake_up();
    state.ResumeTiming();
    l.world->step(0.02f);
  }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Props left alone fall asleep; the jeep keeps driving.
void BM_PhysicsStep_Settled(benchmark::State& state) {
  Level& l = level();
  // Six simulated seconds of untimed rest, with no wake_up, let the props fall asleep before
  // measuring.
  for (int i = 0; i < 300; ++i) l.world->step(0.02f);
  for (auto _ : state) l.world->step(0.02f);
}
BENCHMARK(BM_PhysicsStep_Settled)->Unit(benchmark::kMicrosecond);

// The slow-motion camera's step.
void BM_PhysicsStep_SlowMotion(benchmark::State& state) {
  Level& l = level();
  for (auto _ : state) {
    state.PauseTiming();
    for (auto* b : l.bodies) b->wake_up();
    state.ResumeTiming();
    // A hundredth of the normal 0.02 s step, with the props woken in the same way, so the two
    // figures can be compared.
    l.world->step(0.0002f);
  }
}
BENCHMARK(BM_PhysicsStep_SlowMotion)->Unit(benchmark::kMicrosecond);

}  // namespace
