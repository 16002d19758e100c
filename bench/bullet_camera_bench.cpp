// The sniper's bullet camera: a frame of a kill shot's flight (the bullet's
// look-ahead and step, its streak and vapour, the follow camera and the
// director's probes), headless, the bullet relaunched whenever one ends.
#include <benchmark/benchmark.h>

#include "content/scenes/bullet_camera.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/weapons/Gun.h"
#include "kits/actioncam/hit_receiver.h"

namespace {

void BM_BulletCameraFlightFrame(benchmark::State& state) {
  eng::Engine engine;
  engine.add_service<eng::PhysicsWorld>(engine);
  engine.register_scene("Range", [](eng::Scene& s) {
    auto& ground = s.create("Ground");
    ground.transform().set_position({0, -0.5f, 0});
    ground.add_component<eng::BoxCollider>().set_size({800, 1, 800});
    auto& player = s.create("FPS Player");
    auto& weapons = s.create("Weapons");
    auto& eye = s.create("Main Camera");
    eye.transform().set_position({0, 1.6f, 0});
    eye.add_component<eng::Camera>();
    auto& deer = s.create("Deer");
    deer.transform().set_position({0, 1.0f, 300});
    deer.add_component<eng::BoxCollider>().set_size({1.2f, 1.2f, 1.2f});
    deer.add_component<kit::BulletHitReceiver>();
    content::AddBulletCamera(s, {&eye, &player, &weapons, nullptr, {}});
  });
  engine.load_scene_now("Range");
  engine.run_frames(2, 1.0 / 60.0);
  Gun* gun = Gun::instance;
  int flights = 0;
  for (auto _ : state) {
    if (!gun->Bullet && gun->NormalCamera->enabled()) {
      gun->SetFollow(true);
      gun->Shoot({0, 1.0f, 299.4f});
      ++flights;
    }
    engine.step(1.0 / 60.0);
  }
  state.counters["flights"] = flights;
}
BENCHMARK(BM_BulletCameraFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
