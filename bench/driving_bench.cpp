// Driving, headless: a frame of level 20 with the jeep driven at full
// throttle through a savanna of 50 animals, and the physics step of one
// vehicle alone on the savanna (the controller's drive, its wheels' rays and
// Bullet's step with the terrain and the trees).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   ninja -C build/bench bench_driving && build/bench/bench/bench_driving
//
// Aims: the driving frame within 1 ms, the vehicle's physics step within 0.1 ms.
#include <benchmark/benchmark.h>

#include "bench_hunt.h"

#include <vector>

#include "content/maps/savanna.h"
#include "content/scenes/gameplay.h"
#include "content/scenes/vehicle_build.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "kits/vehicle/car_controller.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kAnimals = 50;

void TakeTheWheel(eng::GameObject& vehicle) {
  vehicle.get_component<eng::Rigidbody>()->set_is_kinematic(false);
  vehicle.get_component<kit::CarController>()->controlEnabled = true;
  vehicle.send_message("StartEngine");
}

void BM_DrivingFrameOfLevel20(benchmark::State& state) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  eng::Engine engine;
  content::GameplayOptions options;
  options.grass = 0;  // nothing is drawn headless
  engine.register_scene("GamePlay",
                        [options](eng::Scene& s) { content::build_gameplay(s, options); });
  bench::prepare_hunt(engine, 20);
  engine.load_scene_now("GamePlay");
  engine.run_frames(3, kFrame);
  GameController::Instance->ObjectiveDialogueOk_Button_Click();
  engine.run_frames(60, kFrame);
  // The level's animals, and more of the same kinds round the jeep up to 50.
  std::vector<Animal*> animals = engine.find_objects_of_type<Animal>();
  eng::GameObject& jeep = *SafariController::Instance->currentSelectedVehicle;
  const glm::vec3 at = jeep.transform().position();
  for (size_t i = 0; !animals.empty() && static_cast<int>(animals.size()) < kAnimals; ++i) {
    const float a = static_cast<float>(i) * 0.9f, r = 25.0f + 4.0f * static_cast<float>(i % 10);
    glm::vec3 p = at + glm::vec3(r * std::cos(a), 0.0f, r * std::sin(a));
    auto& copy =
        engine.instantiate(animals[i % animals.size()]->game_object(), p, eng::kQuatIdentity);
    animals.push_back(copy.get_component<Animal>());
  }
  TakeTheWheel(jeep);
  engine.input().script().press(eng::Key::W);
  engine.run_frames(60, kFrame);  // under way
  // Flat out from the start for five seconds at a time (further on, the
  // map's edge or a tree would stop it), then back to the start, untimed.
  const glm::vec3 start = jeep.transform().position();
  const eng::Quat facing = jeep.transform().rotation();
  auto* body = jeep.get_component<eng::Rigidbody>();
  int frames = 0;
  for (auto _ : state) {
    engine.step(kFrame);
    if (++frames % 300 == 0) {
      state.PauseTiming();
      jeep.transform().set_pose(start, facing);
      body->set_velocity(glm::vec3(0.0f));
      body->set_angular_velocity(glm::vec3(0.0f));
      engine.run_frames(60, kFrame);
      state.ResumeTiming();
    }
  }
  state.counters["animals"] = static_cast<double>(engine.find_objects_of_type<Animal>().size());
  state.counters["speed_m_s"] = jeep.get_component<kit::CarController>()->ForwardSpeed();
}
BENCHMARK(BM_DrivingFrameOfLevel20)->Unit(benchmark::kMillisecond);

// One vehicle on the savanna's terrain among its trees and rocks, nothing
// else moving: a frame is one physics step of it.
void BM_VehiclePhysicsStep(benchmark::State& state) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  const auto kind = static_cast<content::VehicleKind>(state.range(0));
  eng::Engine engine;
  static const content::SavannaMap map = content::SavannaMap::generate();
  engine.register_scene("Savanna", [&](eng::Scene& s) {
    s.engine()->add_service<eng::PhysicsWorld>(*s.engine());
    content::SavannaMap::BuildOptions o;
    o.grass = 0;
    o.scenery = false;
    map.build(s, o);
    auto v = content::build_vehicle(s, kind, content::shipped_tuning(kind));
    v.root->transform().set_position(map.ground(44.8f, -178.5f) + glm::vec3(0.0f, 0.3f, 0.0f));
  });
  engine.load_scene_now("Savanna");
  engine.time().set_physics_step(0.02f);
  eng::GameObject& v = *engine.find(content::to_string(kind));
  auto* body = v.get_component<eng::Rigidbody>();
  const glm::vec3 start = v.transform().position();
  const eng::Quat facing = v.transform().rotation();
  TakeTheWheel(v);
  engine.input().script().press(eng::Key::W);
  engine.run_frames(100, 0.02);
  int n = 0;
  for (auto _ : state) {
    engine.step(0.02);
    if (++n % 400 == 0) {  // back to the start every 8 s, before it reaches the trees
      state.PauseTiming();
      v.transform().set_pose(start, facing);
      body->set_velocity(glm::vec3(0.0f));
      body->set_angular_velocity(glm::vec3(0.0f));
      engine.run_frames(50, 0.02);
      state.ResumeTiming();
    }
  }
  state.counters["speed_m_s"] = v.get_component<kit::CarController>()->ForwardSpeed();
}
BENCHMARK(BM_VehiclePhysicsStep)->Arg(0)->Arg(1)->ArgName("quad")->Unit(benchmark::kMicrosecond);

}  // namespace
