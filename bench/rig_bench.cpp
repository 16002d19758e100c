// The first-person rig's own cost per frame, headless: the hunter walking
// on a floor with the camera control following, in first person and in the
// over-the-shoulder view (which casts its collision probe every frame).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLONGSHOT_BENCH=ON
//   -DLONGSHOT_TESTS=OFF ninja -C build/bench bench_rig && build/bench/bench/bench_rig
//
// Aim: a frame of the rig within 0.05 ms (a small part of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/weapons/CameraControl.h"
#include "kits/fps/fps_rig.h"

namespace {

void RigFrame(benchmark::State& state, bool third_person) {
  eng::Log::instance().set_min_level(eng::LogLevel::Error);
  eng::Engine engine;
  engine.register_scene("Rig", [](eng::Scene&) {});
  engine.load_scene_now("Rig");
  engine.add_service<eng::PhysicsWorld>(engine);
  eng::GameObject& floor = engine.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<eng::BoxCollider>().set_size({4000, 1, 4000});
  kit::FpsRig rig = kit::build_fps_rig(engine.active_scene());
  auto& cam = rig.camera->add_component<CameraControl>();
  cam.playerObj = rig.player;
  cam.weaponObj = rig.weapons;
  engine.run_frames(60, 1.0 / 60.0);
  if (third_person) {
    engine.input().script().tap(eng::Key::T);
    engine.run_frames(60, 1.0 / 60.0);
  }
  engine.input().script().press(eng::Key::W);  // walking, so every part works
  engine.run_frames(30, 1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
}

void BM_RigFrameFirstPerson(benchmark::State& state) {
  RigFrame(state, false);
}
void BM_RigFrameThirdPerson(benchmark::State& state) {
  RigFrame(state, true);
}
BENCHMARK(BM_RigFrameFirstPerson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RigFrameThirdPerson)->Unit(benchmark::kMicrosecond);

}  // namespace
