// Cost of the driving screen's own work per frame: one two-bone solve, and
// a frame of a jeep at the wheel (the wheel turned by the steering, the
// hands going grip to grip, the driver's arms bent onto them) with the
// route bar measuring a chain of 25 checkpoints, against the same frame of
// the jeep alone. "allocs/frame" counts the heap allocations of a frame:
// the driver and the bar add none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "content/scenes/driver_seat.h"
#include "content/scenes/vehicle_build.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/vehicles/HandAnimatorControl.h"
#include "game/vehicles/Map.h"

namespace {
std::atomic<long long> g_allocs{0};
}

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

void BM_TwoBoneSolve(benchmark::State& state) {
  const eng::TwoBoneChain arm{{0.2f, 1.4f, 0}, {0.25f, 1.12f, -0.02f}, {0.26f, 0.86f, 0.05f}};
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.01f;
    const eng::Vec3 target{0.1f + 0.1f * std::sin(t), 1.1f, 0.4f};
    benchmark::DoNotOptimize(eng::solve_two_bone_ik(arm, target, {0.6f, 0.8f, 0}));
  }
}
BENCHMARK(BM_TwoBoneSolve);

struct AtTheWheel {
  eng::Engine engine;
  content::BuiltVehicle jeep;
  content::DriverSeat seat;

  explicit AtTheWheel(bool driver) {
    engine.register_scene("Yard", [](eng::Scene&) {});
    engine.load_scene_now("Yard");
    engine.add_service<eng::PhysicsWorld>(engine);
    eng::Scene& s = engine.active_scene();
    jeep = content::build_vehicle(s, content::VehicleKind::Jeep,
                                  content::shipped_tuning(content::VehicleKind::Jeep));
    if (!driver) return;
    seat = content::seat_driver(s, jeep);
    auto& chain = engine.create("CheckPoints");
    for (int i = 0; i < 25; ++i) {
      auto& cp = engine.create("CheckPoint" + std::to_string(i + 1), &chain);
      cp.transform().set_position({0, 0, 20.0f * static_cast<float>(i)});
    }
    auto& bar = engine.create("RouteBar");
    engine.create("Bar", &bar).add_component<eng::ui::Slider>();
    auto& map = bar.add_component<Map>();
    map.checkPoints = &chain;
    map.vehiclePoint = jeep.root;
    engine.run_frames(2, 1.0 / 60.0);
  }
};

void wheel_frames(benchmark::State& state, bool driver, bool steering = true) {
  AtTheWheel yard(driver);
  float t = 0.0f;
  long long allocs = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    if (yard.seat.wheel) yard.seat.wheel->car_controller = nullptr;
    if (yard.seat.wheel && steering)
      yard.seat.wheel->steerInput = std::sin(t * 0.7f);  // lock to lock
    const long long before = g_allocs.load();
    yard.engine.step(1.0 / 60.0);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

void BM_JeepFrame(benchmark::State& state) {
  wheel_frames(state, false);
}
BENCHMARK(BM_JeepFrame);

void BM_JeepFrameWithDriverAndRouteBar(benchmark::State& state) {
  wheel_frames(state, true);
}
BENCHMARK(BM_JeepFrameWithDriverAndRouteBar);

// Straight ahead, the wheel held still: the arms keep their pose.
void BM_JeepFrameWithDriverHoldingStill(benchmark::State& state) {
  wheel_frames(state, true, false);
}
BENCHMARK(BM_JeepFrameWithDriverHoldingStill);

}  // namespace
