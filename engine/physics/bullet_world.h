// Private to engine/physics: the Bullet side of the world. Public headers
// never include this file.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/box_contacts.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/terrain_contacts.h"

namespace eng {

inline btVector3 to_bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 to_vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion to_bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat to_quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

namespace detail {

// One Bullet object: a rigid body's compound of colliders, or one collider
// standing alone (static, or kinematic when it moves with a body above it).
struct PhysicsProxy {
  enum class Kind { Static, Kinematic, Dynamic };
  Kind kind = Kind::Static;
  Rigidbody* body = nullptr;         // set for a rigid body's proxy
  Rigidbody* owner_body = nullptr;   // the body a standalone collider rides on
  std::vector<Collider*> colliders;  // compound children in order, or the one collider
  GameObject* owner = nullptr;       // whose pose drives the Bullet object
  const PhysicsWorld* world = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> child_shapes;
  std::unique_ptr<btRigidBody> object;
  Vec3 offset{0.0f};  // shape origin in the owner's frame (scaled)
  bool trigger = false;
  bool controller = false;
  bool terrain = false;  // rays march its grid instead of asking Bullet
  int layer = 0;
  Vec3 last_position{0.0f};
  Quat last_rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 last_scale{1.0f};
  bool bad_pose_logged = false;
  Vec3 pre_step_velocity{0.0f};  // what contacts report as the approach speed

  Collider* collider_at(int child) const {
    if (colliders.empty()) return nullptr;
    if (body && child >= 0 && child < static_cast<int>(colliders.size())) return colliders[child];
    return colliders.front();
  }
  Rigidbody* rigidbody() const { return body ? body : owner_body; }
};

inline PhysicsProxy* proxy_of(const btCollisionObject* o) {
  return o ? static_cast<PhysicsProxy*>(o->getUserPointer()) : nullptr;
}

}  // namespace detail

struct ContactEntry {
  Ref<Collider> a, b;
  bool trigger = false;
  std::vector<ContactPoint> points;  // normals point from b toward a
  uint64_t seen = 0;                 // the last dispatch that found it touching
  bool fresh = false;                // it began touching in that dispatch
};

// Per-step hooks of the engine's own physics parts (vehicles).
class PhysicsStepListener {
 public:
  virtual ~PhysicsStepListener() = default;
  virtual void before_step(float dt) = 0;
  virtual void after_step(float dt) = 0;
};

struct PhysicsWorld::Impl {
  struct Filter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };

  explicit Impl(PhysicsWorld& w);
  ~Impl();

  bool pair_allowed(const detail::PhysicsProxy& a, const detail::PhysicsProxy& b) const;
  // Puts the Bullet object at its owner's pose; false when the pose is bad.
  bool place(detail::PhysicsProxy& p, bool logged_teleport = false);
  void add_object(detail::PhysicsProxy& p);
  void remove_object(detail::PhysicsProxy& p);
  void readd_all();
  detail::PhysicsProxy& new_proxy();
  void delete_proxy(detail::PhysicsProxy* p);
  void rebuild_body(Rigidbody& rb);

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  Filter filter;
  detail::BoxTriangleCreateFunc box_triangle;
  detail::TriggerSphereBoxCreateFunc sphere_in_zone{
      config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), false};
  detail::TriggerSphereBoxCreateFunc zone_round_sphere{
      config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE), true};
  detail::TerrainContactCreateFunc on_terrain{
      config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE), false};
  detail::TerrainContactCreateFunc under_shape{
      config.getCollisionAlgorithmCreateFunc(TERRAIN_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE), true};
  std::vector<std::unique_ptr<detail::PhysicsProxy>> proxies;
  std::vector<detail::PhysicsProxy*> terrains;
  std::map<std::pair<uint64_t, uint64_t>, ContactEntry> contacts;
  struct ContactEvent {
    std::pair<uint64_t, uint64_t> key;
    bool enter;
  };
  std::vector<ContactEvent> events;  // kept between dispatches for its capacity
  uint64_t contact_stamp = 0;
  std::vector<PhysicsStepListener*> listeners;
  // Bullet grows its broadphase trees one leaf at a time, as objects join
  // and as they come to rest (they move from the tree of moving objects to
  // the tree of still ones). Grown that way they are loose: a long shot
  // over a map of scattered animals visited a third of the nodes. Queries
  // rebuild a tree top-down when a quarter of its leaves came or went since
  // they last did (a hundred leaves: some tens of microseconds); objects
  // moving within their tree keep it as it is.
  int tree_leaves[2] = {-1, -1};
  void tidy_trees();
  uint64_t synced_frame = ~0ull;
  bool dispatching = false;
};

}  // namespace eng
