#include "kits/player/first_person_player.h"

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "kits/player/touch_controls.h"
#include "player_fixture.h"

namespace {

class FirstPersonPlayerTest : public test::PlayerKitTest {
 protected:
  FirstPersonPlayerTest() {
    floor();
    player = &kit::FirstPersonPlayer::create(engine.active_scene());
    player->transform().set_position({0, 0.02f, 0});
    frames(20);  // settles on the floor
  }
  glm::vec3 pos() const { return player->transform().position(); }
  // Metres per second over `seconds` of play.
  glm::vec3 velocity_over(float seconds) {
    glm::vec3 from = pos();
    int n = static_cast<int>(seconds / test::kFrame + 0.5);
    frames(n);
    return (pos() - from) / static_cast<float>(n * test::kFrame);
  }

  kit::FirstPersonPlayer* player;
};

TEST_F(FirstPersonPlayerTest, StandsOnTheFloorWithTheCameraAtEyeHeight) {
  EXPECT_TRUE(player->grounded);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
  ASSERT_TRUE(player->camera);
  EXPECT_EQ(player->camera->name(), "Main Camera");
  EXPECT_EQ(eng::Camera::main(engine), player->camera->get_component<eng::Camera>());
  EXPECT_NEAR(player->camera->transform().position().y, player->eye_height, 0.06f);
  EXPECT_FALSE(player->moving);
  EXPECT_FLOAT_EQ(player->hitPoints, 100.0f);
}

TEST_F(FirstPersonPlayerTest, WalksAndSprintsAtItsSpeedsWhereItFaces) {
  struct Case {
    const char* what;
    float yaw;
    eng::Key key;
    bool sprint;
    glm::vec3 dir;
  };
  const Case cases[] = {
      {"W walks forward", 0, eng::Key::W, false, {0, 0, 1}},
      {"Up arrow, turned right", 90, eng::Key::Up, false, {1, 0, 0}},
      {"D strafes right", 0, eng::Key::D, false, {1, 0, 0}},
      {"Shift+W sprints", 0, eng::Key::W, true, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player->set_look(c.yaw, 0);
    input().press(c.key);
    if (c.sprint) input().press(eng::Key::LeftShift);
    frames(30);  // the key axis eases in over a third of a second
    glm::vec3 v = velocity_over(1.0f);
    float speed = c.sprint ? player->sprint_speed : player->walk_speed;
    EXPECT_NEAR(v.x, c.dir.x * speed, 0.05f * speed);
    EXPECT_NEAR(v.z, c.dir.z * speed, 0.05f * speed);
    EXPECT_NEAR(v.y, 0.0f, 0.05f);
    EXPECT_TRUE(player->moving);
    EXPECT_TRUE(player->grounded);
    EXPECT_EQ(player->sprintActive, c.sprint);
    input().release(c.key);
    input().release(eng::Key::LeftShift);
    frames(30);
    EXPECT_FALSE(player->moving);
  }
}

TEST_F(FirstPersonPlayerTest, TheTouchStickWalksToo) {
  auto& controls = kit::TouchControls::create(canvas);
  frames(1);
  input().touch_down(0, {154, 154});
  frames(1);
  input().touch_move(0, {154, 154 + 110});  // the stick pushed all the way up
  frames(2);
  EXPECT_NEAR(player->inputY, 1.0f, 1e-4f);
  EXPECT_NEAR(velocity_over(0.5f).z, player->walk_speed, 0.2f);
  input().touch_up(0);
  frames(2);
  EXPECT_EQ(controls.joystick->value(), glm::vec2(0.0f));
  EXPECT_NEAR(velocity_over(0.25f).z, 0.0f, 1e-3f);
}

TEST_F(FirstPersonPlayerTest, MouseLookTurnsTheBodyAndPitchesOnlyTheCamera) {
  engine.input().set_cursor_locked(true);
  input().move_mouse({150, 0});  // 15 units of Mouse X: 30 degrees right
  frames(1);
  EXPECT_NEAR(player->yaw(), 30.0f, 1e-3f);
  EXPECT_NEAR(player->transform().euler_angles().y, 30.0f, 1e-3f);

  // Far up, then far down: the camera stops at 85 degrees, the body stays upright.
  input().move_mouse({0, 5000});
  frames(1);
  EXPECT_FLOAT_EQ(player->pitch(), -85.0f);
  EXPECT_NEAR(player->camera->transform().local_euler_angles().x, 275.0f, 1e-2f);
  EXPECT_NEAR(player->transform().euler_angles().x, 0.0f, 1e-3f);
  input().move_mouse({0, -10000});
  frames(1);
  EXPECT_FLOAT_EQ(player->pitch(), 85.0f);
  EXPECT_NEAR(player->camera->transform().local_euler_angles().x, 85.0f, 1e-2f);
}

TEST_F(FirstPersonPlayerTest, ATeleportMovesTheCapsuleAndTakesTheLookFromTheRotation) {
  player->transform().set_position({20, 0.02f, -10});
  player->transform().set_euler_angles({30, 90, 0});
  frames(1);
  EXPECT_NEAR(player->yaw(), 90.0f, 1e-3f);
  EXPECT_NEAR(player->pitch(), 30.0f, 1e-3f);
  EXPECT_NEAR(player->transform().euler_angles().x, 0.0f, 1e-3f);  // the body stands up
  EXPECT_NEAR(glm::length(pos() - glm::vec3(20, 0, -10)), 0.0f, 0.05f);

  // Physics sees the capsule there, not where it was.
  eng::Collider* self = player->controller();
  auto here = world.overlap_sphere({20, 0.9f, -10}, 0.1f);
  auto there = world.overlap_sphere({0, 0.9f, 0}, 0.1f);
  EXPECT_NE(std::find(here.begin(), here.end(), self), here.end());
  EXPECT_EQ(std::find(there.begin(), there.end(), self), there.end());

  // And it walks on from there, forward now being +X.
  input().press(eng::Key::W);
  frames(30);
  glm::vec3 v = velocity_over(0.5f);
  EXPECT_NEAR(v.x, player->walk_speed, 0.2f);
  EXPECT_NEAR(v.z, 0.0f, 0.05f);
}

TEST_F(FirstPersonPlayerTest, ADisabledRigNeitherMovesNorLooks) {
  player->set_enabled(false);
  engine.input().set_cursor_locked(true);
  input().press(eng::Key::W);
  input().move_mouse({300, 0});
  glm::vec3 before = pos();
  frames(30);
  EXPECT_EQ(pos(), before);
  EXPECT_NEAR(player->yaw(), 0.0f, 1e-4f);
}

TEST_F(FirstPersonPlayerTest, JumpsAndLandsAgain) {
  input().tap(eng::Key::Space);
  frames(10);
  EXPECT_FALSE(player->grounded);
  EXPECT_TRUE(player->jumping);
  float top = 0.0f;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    top = std::max(top, pos().y);
  }
  EXPECT_NEAR(top, player->jump_height, 0.1f);
  EXPECT_TRUE(player->grounded);
  EXPECT_FALSE(player->jumping);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
}

TEST_F(FirstPersonPlayerTest, WallsStopIt) {
  box("Wall", {5, 1.0f, 0}, {0.5f, 2.0f, 40});
  player->set_look(90, 0);
  input().press(eng::Key::W);
  frames(120);
  EXPECT_LT(pos().x, 5.0f - 0.25f - player->radius + 0.05f);
}

}  // namespace
