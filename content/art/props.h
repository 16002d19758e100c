// Procedural scenery, vehicles and first-person weapons.
//
// Scenery and vehicles stand on y = 0 and face +Z. Weapons are held
// models: the muzzle (or blade, or arrow rest) points +Z and the origin is
// at the grip, x = 0 down the middle.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "content/art/pose.h"
#include "engine/render/mesh_data.h"

namespace content::art {

enum class TreeKind { Acacia, Leafy, Pine, Dead };
std::span<const TreeKind> all_tree_kinds();
std::string_view to_string(TreeKind kind);

// A kind outside the list gives the first one (as with make_weapon).
eng::MeshData make_tree(TreeKind kind, uint32_t seed);
eng::MeshData make_rock(uint32_t seed);
eng::MeshData make_grass_tuft(uint32_t seed);

// The jeep: parts "body" (root), "wheel_fl", "wheel_fr", "wheel_rl",
// "wheel_rr" (pivot at the hub, they spin about X and the front pair
// steers about Y), "door_l" (pivot on its front hinge, opens about Y) and
// "steering_wheel" (pivot at its hub, turns about its column).
eng::MeshData make_jeep(uint32_t seed);
// The quad bike: "body", the four wheels as on the jeep and "handlebar"
// (pivot on the steering head, turns about Y).
eng::MeshData make_quad_bike(uint32_t seed);
// The colour of each one's paintwork (the faces a paint job or a skin
// covers carry exactly this vertex colour).
eng::Vec4 jeep_paint(uint32_t seed);
eng::Vec4 quad_bike_paint(uint32_t seed);

// What a vehicle is doing, for vehicle_pose.
struct VehicleState {
  float wheel_turn = 0.0f;  // degrees the wheels have rolled (any size)
  float steer = 0.0f;       // degrees, positive turns right; clamped to +-35
  float door_open = 0.0f;   // 0 shut .. 1 wide open (75 degrees)
};
// A pose for a mesh from make_jeep or make_quad_bike (parts it lacks are
// left alone).
Pose vehicle_pose(const eng::MeshData& vehicle, const VehicleState& state);
inline constexpr float kDoorOpenDegrees = 75.0f;
inline constexpr float kMaxSteerDegrees = 35.0f;

enum class WeaponModel { SniperRifle, Shotgun, AssaultRifle, Pistol, Bow, Knife, Katana, Grenade };
std::span<const WeaponModel> all_weapon_models();
std::string_view to_string(WeaponModel model);
eng::MeshData make_weapon(WeaponModel model, uint32_t seed);

}  // namespace content::art
