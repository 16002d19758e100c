// The moves the door sequences share, in the hunt (DriveVehicle) and in
// the garage (SitInVehicleGarage): a figure stepping toward a pose at the
// sequence's walking and turning speeds, and a door swung about its hinge.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace seat_moves {

inline constexpr float kMoveSpeed = 3.0f;       // metres per second
inline constexpr float kTurnSpeed = 250.0f;     // degrees per second
inline constexpr float kDoorOpenAngle = 45.0f;  // degrees

// One frame's step of `t` toward a world pose; true (and exactly there)
// once within a millimetre and half a degree.
bool MoveToward(eng::Transform& t, glm::vec3 position, glm::quat rotation, float dt);
bool MoveToward(eng::Transform& t, const eng::GameObject& target, float dt);

// Swings `door` from `angle` toward `target` (degrees open) at `speed`
// degrees per second and returns the new angle. A door on the vehicle's
// left swings out to the left, one on its right to the right.
float SwingDoor(eng::GameObject& door, float angle, float target, float speed, float dt);

}  // namespace seat_moves
