/*
 * Drives a third-person character and its orbit camera with scripted keys and mouse on a flat
 * floor. Key presses become a direction relative to the camera's yaw; the character turns toward
 * it, walks, and passes its forward amount and grounded state to the animator, which in turn tells
 * it of death through a trigger. The camera follows a pivot above the character and shortens its
 * distance when a wall is in the way. Most checks first let some frames pass, because movement,
 * turning and the camera's return take time to settle.
 */
#include "kits/player/third_person_character.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "player_fixture.h"

namespace {

// Builds the character through its factory, gives it an animator and lets it land before the test
// body runs. The raw pointers refer to objects owned by the engine's scene, so they are good for
// as long as that scene is.
class ThirdPersonTest : public test::PlayerKitTest {
 protected:
  ThirdPersonTest() {
    floor();
    character = &kit::ThirdPersonCharacter::create(engine.active_scene());
    character->transform().set_position({0, 0.02f, 0});
    animator = &character->game_object().add_component<eng::Animator>();
    character->animator = animator;
    orbit = character->camera->get_component<kit::OrbitCamera>();
    frames(20);
  }
  glm::vec3 pos() const { return character->transform().position(); }
  float facing() const { return character->transform().euler_angles().y; }

  kit::ThirdPersonCharacter* character;
  kit::OrbitCamera* orbit;
  eng::Animator* animator;
};

TEST_F(ThirdPersonTest, IsBuiltWithItsPieces) {
  EXPECT_EQ(character->game_object().name(), "ThirdPersonController (Player)");
  ASSERT_NE(character->controller(), nullptr);
  ASSERT_NE(character->body(), nullptr);
  EXPECT_TRUE(character->kinematic());
  character->set_kinematic(false);
  EXPECT_FALSE(character->body()->is_kinematic());
  character->set_kinematic(true);
  EXPECT_EQ(character->obstacle(), nullptr);  // no navigation in this scene
  EXPECT_TRUE(character->grounded);
  EXPECT_NEAR(pos().y, 0.0f, 0.05f);
}

TEST_F(ThirdPersonTest, WalksRelativeToItsCameraAndFacesWhereItGoes) {
  struct Case {
    const char* what;
    float camera_yaw;
    eng::Key key;
    glm::vec3 dir;
    float facing;
  };
  // Yaw 0 looks along +z and 90 along +x. So D with the camera at 90 means right of east, which is
  // south: direction (0, 0, -1) and facing 180.
  const Case cases[] = {
      {"away from a camera looking north", 0, eng::Key::W, {0, 0, 1}, 0},
      {"away from a camera looking east", 90, eng::Key::W, {1, 0, 0}, 90},
      {"right of a camera looking east", 90, eng::Key::D, {0, 0, -1}, 180},
      {"toward a camera looking west", 270, eng::Key::S, {1, 0, 0}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    orbit->set_angles(c.camera_yaw, 20);
    input().press(c.key);
    // The first 40 frames cover speeding up and turning; the speed is then measured over the next
    // 30, a distance divided by 0.5 s.
    frames(40);
    glm::vec3 from = pos();
    frames(30);
    glm::vec3 v = (pos() - from) / float(30 * test::kFrame);
    EXPECT_NEAR(v.x, c.dir.x * character->walk_speed, 0.1f);
    EXPECT_NEAR(v.z, c.dir.z * character->walk_speed, 0.1f);
    // Compared as an angle difference, so that 359.9 counts as close to 0.
    EXPECT_NEAR(eng::delta_angle(facing(), c.facing), 0.0f, 0.5f);
    EXPECT_TRUE(character->moving);
    EXPECT_NEAR(character->forward_amount(), character->walk_speed / character->run_speed, 0.03f);
    EXPECT_NEAR(character->turn_amount(), 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(animator->get_float("Forward"), character->forward_amount());
    EXPECT_TRUE(animator->get_bool("Grounded"));
    // Coming to rest here keeps one case's motion out of the next.
    input().release(c.key);
    frames(20);
    EXPECT_FALSE(character->moving);
  }
}

TEST_F(ThirdPersonTest, TurnsAtItsTurnSpeedAndSaysHowFarItHasToGo) {
  orbit->set_angles(0, 20);
  input().press(eng::Key::S);  // straight back: a half turn
  frames(1);
  // A half turn may go either way, hence the absolute value. The amount is still 1 after a frame
  // that has begun to turn, so it reports the angle as it was before that frame's step.
  EXPECT_NEAR(std::fabs(character->turn_amount()), 1.0f, 1e-4f);
  float turned = std::fabs(eng::delta_angle(0.0f, facing()));
  EXPECT_NEAR(turned, character->turn_speed * float(test::kFrame), 1.0f);
}

TEST_F(ThirdPersonTest, DeathStopsIt) {
  // W is never released in this test, so the later standstill comes from death and not from
  // missing input.
  input().press(eng::Key::W);
  frames(30);
  ASSERT_TRUE(character->moving);
  animator->set_trigger("die");  // as the game's death sequence does
  frames(5);
  EXPECT_TRUE(character->dead());
  EXPECT_FLOAT_EQ(animator->get_float("Forward"), 0.0f);
  glm::vec3 at = pos();
  frames(30);
  EXPECT_NEAR(glm::length(pos() - at), 0.0f, 1e-3f);
  EXPECT_FALSE(character->moving);
  EXPECT_FLOAT_EQ(character->forward_amount(), 0.0f);
  EXPECT_TRUE(character->grounded);
}

TEST_F(ThirdPersonTest, OrbitCameraSitsBehindAndAboveAndTheLookTurnsIt) {
  orbit->set_angles(0, 20);
  frames(30);
  glm::vec3 pivot = pos() + glm::vec3(0, orbit->pivot_height, 0);
  glm::vec3 cam = orbit->transform().position();
  EXPECT_NEAR(glm::length(cam - pivot), orbit->distance, 0.05f);
  // At yaw 0 the camera looks along +z, so behind the character means a smaller z.
  EXPECT_LT(cam.z, pivot.z);
  EXPECT_GT(cam.y, pivot.y);
  // It looks at the pivot.
  glm::vec3 to_pivot = glm::normalize(pivot - cam);
  EXPECT_GT(glm::dot(to_pivot, orbit->transform().forward()), 0.999f);

  engine.input().set_cursor_locked(true);
  // 450 pixels for 90 degrees is 0.2 degrees per pixel.
  input().move_mouse({450, 0});  // 90 degrees right
  frames(30);
  EXPECT_NEAR(orbit->yaw(), 90.0f, 1e-3f);
  cam = orbit->transform().position();
  EXPECT_LT(cam.x, pivot.x - 3.0f);  // now west of it, looking east
}

TEST_F(ThirdPersonTest, OrbitCameraPullsInBeforeAWallAndEasesBackOut) {
  // With no pitch the camera is straight behind at pivot height, in line with the wall added
  // below.
  orbit->set_angles(0, 0);
  frames(10);
  ASSERT_NEAR(orbit->current_distance(), orbit->distance, 1e-3f);
  // A wall two metres behind the character.
  eng::GameObject& wall = box("Wall", {0, 1.5f, -2.25f}, {10, 3, 0.5f});
  frames(1);
  // The wall is centred at z = -2.25 and 0.5 thick, so its near face is at -2.25 + 0.25 = -2.
  float wall_face = -2.0f;
  EXPECT_LT(orbit->current_distance(), 2.0f);
  EXPECT_GT(orbit->transform().position().z, wall_face + orbit->collision_radius * 0.5f);
  EXPECT_GT(orbit->current_distance(), 1.0f);  // but not needlessly close
  engine.destroy(wall);
  // Pulling in had to finish within one frame to keep the wall out of view; going back out is
  // gradual, so one frame must leave a gap of more than 0.5.
  frames(1);
  float just_after = orbit->current_distance();
  EXPECT_LT(just_after, orbit->distance - 0.5f);  // eases, does not jump
  frames(90);
  EXPECT_NEAR(orbit->current_distance(), orbit->distance, 0.02f);
}

}  // namespace
