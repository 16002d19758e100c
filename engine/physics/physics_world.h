// The physics world: Bullet behind the engine's own types. Add it once with
// engine.add_service<PhysicsWorld>(engine); colliders, rigid bodies,
// character controllers and vehicles then find it by themselves.
//
// Each engine physics step is exactly one Bullet step of time().physics_step()
// (0.02 s, down to 0.0002 s in the slow-motion camera), never sub-stepped:
//   1. poses of static and kinematic colliders are read from their objects,
//      vehicles take their wheels' torques and steering
//   2. Bullet steps
//   3. dynamic bodies write their poses back to their objects
//   4. trigger and collision enter / stay / exit are sent to the components
//      of both objects (and of the rigid body's object when it is another)
//
// Contacts end cleanly: disabling a collider, deactivating or destroying its
// object sends exit at once to every side still active.
//
// Queries:
//   - hit trigger colliders unless asked not to (QueryTriggers::Ignore)
//   - multi-hit results (raycast_all, overlap_sphere) are sorted by distance
//     from the origin, one entry per collider
//   - an unlimited ray reaches kMaxRayLength
//   - queries see objects where they were at the last step, or at the first
//     query of the frame (moved objects are picked up once per frame; call
//     sync_transforms() to pick up later moves at once)
//   - rays march terrain height grids themselves (Bullet's triangle query is
//     slow for long grazing shots) and meet spheres and capsules in closed
//     form, and boxes by slabs; sphere casts and overlaps use Bullet
//   - bad input (NaN or infinite origins and directions, zero-length
//     directions, negative radii) logs a warning and hits nothing
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

class Engine;
class GameObject;
class Collider;
class Rigidbody;
class CharacterController;
class VehicleBody;

namespace detail {
struct PhysicsProxy;
}

enum class QueryTriggers { Collide, Ignore };

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr float kMaxRayLength = 10000.0f;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* game_object = nullptr;  // the collider's object
  GameObject* root = nullptr;         // the top of its hierarchy
  Rigidbody* rigidbody = nullptr;     // the body it belongs to, if any
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;
};

struct ContactPoint {
  Vec3 point{0.0f};
  Vec3 normal{0.0f, 1.0f, 0.0f};  // pointing toward the receiving side
  float separation = 0.0f;        // negative while penetrating
};

// What a collision callback receives: the other side of the contact.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* game_object = nullptr;
  std::vector<ContactPoint> contacts;
  Vec3 relative_velocity{0.0f};  // the other side's velocity minus this side's
};

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
};

class PhysicsWorld : public Service {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Engine& engine() const { return *engine_; }

  Vec3 gravity() const { return gravity_; }
  void set_gravity(Vec3 g);

  // Layers 0..31 all collide with each other until told otherwise.
  void set_layer_collision(int a, int b, bool collide);
  bool layers_collide(int a, int b) const;
  // Contacts between these two colliders are skipped (both directions).
  void ignore_collision(const Collider& a, const Collider& b, bool ignore = true);
  bool is_ignoring(const Collider& a, const Collider& b) const;

  // --- Queries -------------------------------------------------------------
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                    uint32_t layer_mask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide) const;
  std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                      uint32_t layer_mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide) const;
  // The first collider a sphere of `radius` touches moving from origin along
  // direction; point and normal are on the surface hit.
  std::optional<RaycastHit> sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                        float max_distance = kInfinity,
                                        uint32_t layer_mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Collide) const;
  // A ray from `from` to `to`.
  std::optional<RaycastHit> linecast(Vec3 from, Vec3 to, uint32_t layer_mask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide) const;
  // Colliders touching or inside the sphere, nearest (by bounds centre) first.
  std::vector<Collider*> overlap_sphere(Vec3 center, float radius, uint32_t layer_mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Collide) const;

  // One step of `dt` seconds; the engine's physics hook calls it.
  void step(float dt);
  // Brings Bullet in line with moved objects now (queries between steps
  // call it by themselves).
  void sync_transforms() const;

  // Backend access for the engine's own physics files.
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class VehicleBody;
  friend class CharacterController;

  void attach(Collider& c);
  void detach(Collider& c);
  void attach(Rigidbody& b);
  void detach(Rigidbody& b);
  void rebuild(Collider& c);  // after a shape setting changed
  void end_contacts(const detail::PhysicsProxy& proxy, const Collider* only = nullptr);
  void dispatch_contacts();

  Engine* engine_;
  std::unique_ptr<Impl> impl_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, 32> layer_masks_;
  std::set<std::pair<uint64_t, uint64_t>> ignored_;
};

}  // namespace eng
