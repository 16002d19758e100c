/*
 * Steps poses and door angles a little each frame, with the caller holding all the state between
 * calls. The target overload reads a world pose and passes it on to the pose overload, which
 * reports arrival.
 */
#include "game/vehicles/SeatMoves.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace seat_moves {

namespace {
constexpr float kReachedMetres = 1e-3f;
constexpr float kReachedDegrees = 0.5f;
}  // namespace

bool MoveToward(eng::Transform& t, glm::vec3 position, glm::quat rotation, float dt) {
  // Each call covers at most speed times dt: with dt 0.02 that is 6 cm and 5 degrees. Position and
  // turn advance independently, so both must arrive before the result is true.
  t.set_position(eng::move_towards(t.position(), position, kMoveSpeed * dt));
  t.set_rotation(eng::rotate_towards(t.rotation(), rotation, kTurnSpeed * dt));
  const bool there = glm::distance(t.position(), position) <= kReachedMetres &&
                     eng::angle(t.rotation(), rotation) <= kReachedDegrees;
  if (there) t.set_pose(position, rotation);
  return there;
}

bool MoveToward(eng::Transform& t, const eng::GameObject& target, float dt) {
  return MoveToward(t, target.transform().position(), target.transform().rotation(), dt);
}

// The caller must keep the returned angle and pass it back next time. From 0 toward 45 at 300
// degrees per second, a dt of 0.02 gives 6.
float SwingDoor(eng::GameObject& door, float angle, float target, float speed, float dt) {
  angle = eng::move_towards(angle, target, speed * dt);
  // The sign comes from the door's local x, and 0 counts as left. The angle replaces the whole
  // local rotation, so shut means no local rotation at all.
  const float side = door.transform().local_position().x <= 0.0f ? 1.0f : -1.0f;
  door.transform().set_local_rotation(eng::angle_axis(side * angle, eng::kVecUp));
  return angle;
}

}  // namespace seat_moves
