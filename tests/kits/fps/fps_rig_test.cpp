/*
 * Runs the same scripted session in two separate engines and compares their state hashes, to show
 * that the rig is deterministic. A session builds a floor, the rig, a camera control and a small
 * shell pool, then feeds input that depends only on the frame number. A second comparison, with
 * and without sprinting, guards against a hash that ignores the rig.
 */
#include "kits/fps/fps_rig.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/weapons/CameraControl.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "support/engine_fixture.h"

namespace {

// The rig walking, sprinting, jumping, looking, throwing shells and going
// over the shoulder for a few seconds, from the same input.
uint64_t play_a_while(bool sprint = true) {
  eng::Engine engine;
  engine.register_scene("Rig", [](eng::Scene&) {});
  engine.load_scene_now("Rig");
  engine.add_service<eng::PhysicsWorld>(engine);
  // One physics step lasts exactly one frame, so the two advance together.
  engine.time().set_physics_step(static_cast<float>(test::kFrame));
  eng::GameObject& floor = engine.create("Floor");
  floor.transform().set_position({0, -0.5f, 0});
  floor.add_component<eng::BoxCollider>().set_size({400, 1, 400});
  kit::FpsRig rig = kit::build_fps_rig(engine.active_scene());
  auto& cam = rig.camera->add_component<CameraControl>();
  cam.playerObj = rig.player;
  auto& pool = *rig.pool->get_component<kit::TarnObjectPool>();
  eng::GameObject& shell = engine.create("Shell");
  shell.add_component<eng::BoxCollider>().set_size({0.02f, 0.02f, 0.05f});
  shell.add_component<eng::Rigidbody>().set_mass(0.01f);
  shell.add_component<kit::ShellEjection>();
  // The loop spawns ten shells (frames 0, 25, up to 225) into an entry limited to 4, so shells
  // have to be reused within the run.
  int shells = pool.Register(shell, 4);

  eng::ScriptedInput& in = engine.input().script();
  engine.input().set_cursor_locked(true);
  in.press(eng::Key::W);
  if (sprint) in.press(eng::Key::LeftShift);
  for (int i = 0; i < 240; ++i) {
    if (i % 40 == 0) in.tap(eng::Key::Space);
    if (i % 25 == 0) {
      // glm's quaternion constructor takes w first, so {1, 0, 0, 0} is no rotation.
      eng::GameObject* s =
          pool.SpawnPooledObj(shells, rig.camera->transform().position(), {1, 0, 0, 0});
      s->get_component<kit::ShellEjection>()->InitializeShell();
    }
    if (i == 120) in.tap(eng::Key::T);
    // Yaw input keeps adding up, 3 per frame, while pitch input goes 30 frames one way and 30
    // back, so it sums to zero every 60 frames.
    in.move_mouse({3.0f, (i % 60 < 30) ? 1.0f : -1.0f});
    engine.run_frames(1, test::kFrame);
  }
  return engine.state_hash();
}

TEST(FpsRig, TheSameInputGivesTheSameState) {
  EXPECT_EQ(play_a_while(), play_a_while());
  EXPECT_NE(play_a_while(true), play_a_while(false));  // and the hash does see the rig
}

}  // namespace
