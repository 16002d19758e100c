// Ray, sphere and overlap queries.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace eng {

using detail::PhysicsProxy;

namespace {

struct QueryFilter {
  uint32_t mask;
  bool triggers;
  bool skip_terrain = false;  // rays march terrains themselves
  // Shared by the callbacks below. An object without a proxy is refused, which spares the later
  // steps from looking up a collider for it.
  bool accept(const PhysicsProxy* p) const {
    if (!p) return false;
    if (skip_terrain && p->terrain) return false;
    // One bit per layer: a mask of 5 (binary 101) lets layers 0 and 2 through.
    if (!((mask >> p->layer) & 1u)) return false;
    return triggers || !p->trigger;
  }
  bool accept(const btCollisionObject* o) const { return accept(detail::proxy_of(o)); }
};

struct TerrainRayHit {
  Collider* collider = nullptr;
  float distance = kInfinity;
  Vec3 normal{0, 1, 0};
};

// Calls on_hit for each terrain the filter lets through that the ray hits.
template <class Fn>
void march_terrains(const PhysicsWorld::Impl& impl, QueryFilter f, Vec3 origin, Vec3 dir,
                    float max_distance, Fn&& on_hit) {
  // The filter is a copy, so the caller's stays as it was. Ray queries set skip_terrain to keep
  // terrains out of the Bullet pass; left on here, it would refuse every terrain.
  f.skip_terrain = false;
  for (const PhysicsProxy* p : impl.terrains) {
    if (!f.accept(p)) continue;
    auto* t = static_cast<const TerrainCollider*>(p->colliders[0]);
    float d;
    Vec3 n;
    // The corner comes from the proxy rather than from the collider's transform, so queries sync
    // transforms before they march.
    if (t->raycast_grid(p->last_position, origin, dir, max_distance, d, n))
      on_hit(TerrainRayHit{p->colliders[0], d, n});
  }
}

Collider* hit_collider(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  const PhysicsProxy* p = detail::proxy_of(o);
  if (!p) return nullptr;
  // For a body of several shapes, m_triangleIndex carries the child's index, which leads to the
  // collider that was hit. A hit without shape info counts as index 0.
  return p->collider_at(info ? info->m_triangleIndex : 0);
}

// The collider must not be null. The normal is brought to unit length here, so callers may pass it
// unscaled; one of zero length becomes straight up.
RaycastHit make_hit(Collider* c, Vec3 point, Vec3 normal, float distance) {
  RaycastHit h;
  h.collider = c;
  h.game_object = &c->game_object();
  h.root = &c->game_object().root();
  h.rigidbody = c->proxy() ? c->proxy()->rigidbody() : nullptr;
  h.point = point;
  float len = glm::length(normal);
  h.normal = len > 0.0f ? normal / len : Vec3(0, 1, 0);
  h.distance = distance;
  return h;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  Collider* collider = nullptr;
  btVector3 normal;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    // Lowering m_closestHitFraction shortens the ray for everything tested afterwards, so the last
    // hit accepted is the nearest. The object is stored because hasHit() looks at it.
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = hit_collider(r.m_collisionObject, r.m_localShapeInfo);
    normal = normal_in_world
                 ? r.m_hitNormalLocal
                 : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  struct Best {
    float fraction;
    btVector3 normal;
  };
  // One entry per collider with its nearest hit, since a mesh can report many triangles along one
  // ray. The map is ordered by address, so raycast_all() sorts the results itself.
  std::map<Collider*, Best> best;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    m_collisionObject = r.m_collisionObject;
    Collider* c = hit_collider(r.m_collisionObject, r.m_localShapeInfo);
    if (!c) return m_closestHitFraction;
    btVector3 n = normal_in_world
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    auto it = best.find(c);
    if (it == best.end() || r.m_hitFraction < it->second.fraction) best[c] = {r.m_hitFraction, n};
    // The fraction stays at its starting value, so a near hit does not hide those behind it.
    return m_closestHitFraction;  // keep going: every hit
  }
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  Collider* collider = nullptr;
  ClosestSweep() : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    // The base class records the fraction, the world normal and the world point; only the collider
    // has to be added.
    btScalar f = ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
    collider = hit_collider(r.m_hitCollisionObject, r.m_localShapeInfo);
    return f;
  }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* self = nullptr;
  std::vector<Collider*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report points that are close but still apart. Only touching or overlapping
    // ones count.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe can come as either of the two objects, so the other one and its child index are
    // picked by comparing with self.
    bool first_is_self = w0->getCollisionObject() == self;
    const btCollisionObject* other =
        first_is_self ? w1->getCollisionObject() : w0->getCollisionObject();
    int index = first_is_self ? index1 : index0;
    const PhysicsProxy* p = detail::proxy_of(other);
    if (!p) return 0;
    Collider* c = p->collider_at(index);
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

// Where a ray from `o` along `d` (o + t d, t in [0, 1]) enters a sphere;
// false when it misses or starts inside.
bool enter_sphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
                  btScalar& t) {
  btVector3 m = o - c;
  btScalar cc = m.length2() - r * r;
  // Solves a t² + 2 b t + cc = 0 for the smaller root. From (-3, 0, 0) along (4, 0, 0) to a unit
  // sphere at the origin: a = 16, b = -12, cc = 8, disc = 16, so t = (12 - 4) / 16 = 0.5, at x =
  // -1.
  if (cc <= 0) return false;
  btScalar b = m.dot(d), a = d.length2();
  // The ray is not approaching the centre. This also catches a zero-length d, where b is 0, before
  // the division by a.
  if (b >= 0) return false;
  btScalar disc = b * b - a * cc;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  return t <= 1;
}

// The same for an upright capsule about the origin (the caps' centres at
// y = +-half); `n` is the surface normal there.
bool enter_capsule(const btVector3& o, const btVector3& d, btScalar r, btScalar half, btScalar& t,
                   btVector3& n) {
  bool hit = false;
  // Beyond any valid answer, so the first part that is hit always replaces it.
  t = 2;
  // The side.
  btScalar a = d.x() * d.x() + d.z() * d.z();
  btScalar b = o.x() * d.x() + o.z() * d.z();
  btScalar cc = o.x() * o.x() + o.z() * o.z() - r * r;
  // The same equation as for a sphere, in x and z only. A nearly vertical ray, or one that starts
  // within the endless cylinder, cannot enter through the side and is left to the caps.
  if (a > 1e-12f && cc > 0 && b < 0) {
    btScalar disc = b * b - a * cc;
    if (disc >= 0) {
      btScalar ts = (-b - std::sqrt(disc)) / a;
      btScalar y = o.y() + d.y() * ts;
      // The cylinder is solved as if endless, so a crossing beyond the cap centres is not on the
      // capsule's side; a cap may still be hit.
      if (ts <= 1 && y >= -half && y <= half) {
        t = ts, hit = true;
        n = btVector3(o.x() + d.x() * ts, 0, o.z() + d.z() * ts) / r;
      }
    }
  }
  // The caps.
  for (btScalar end : {half, -half}) {
    btVector3 c(0, end, 0);
    btScalar tc;
    // The earliest entry of side and caps wins. The spheres also reach inside the capsule, but a
    // ray from outside has to cross the outer surface first.
    if (enter_sphere(o, d, c, r, tc) && tc < t) {
      t = tc, hit = true;
      n = (o + d * tc - c) / r;
    }
  }
  return hit;
}

// Where a ray from `o` along `d` (o + t d, t in [0, 1]) enters the box of
// half extents `h` about the origin, by slabs; `n` is the face's normal.
// False when it misses or starts inside (on the surface counts as inside).
bool enter_box(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t,
               btVector3& n) {
  // t_in is the latest entry into a slab and t_out the earliest exit; the ray is in the box while
  // it is in all three. From (-3, 0, 0) along (4, 0, 0) with half extents of 1, x gives 0.5 to 1
  // and y and z set no limit, so it enters at 0.5 with normal (-1, 0, 0).
  btScalar t_in = 0, t_out = 1;
  int face = -1;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (o[i] < -h[i] || o[i] > h[i]) return false;  // parallel, outside the slab
      continue;
    }
    btScalar inv = 1 / d[i];
    btScalar near = (-h[i] - o[i]) * inv, far = (h[i] - o[i]) * inv;
    if (near > far) std::swap(near, far);
    // The strict comparison leaves face at -1 when no slab is entered after the start, which is
    // how a start inside or on the surface is recognised below.
    if (near > t_in) t_in = near, face = i;
    t_out = std::min(t_out, far);
    if (t_in > t_out) return false;
  }
  if (face < 0) return false;  // inside from the start
  t = t_in;
  n = btVector3(0, 0, 0);
  n[face] = d[face] > 0 ? -1 : 1;
  return true;
}

// Bullet's broadphase walk for a closest-hit ray, with spheres, capsules
// and boxes (alone or in a body of several) met in closed form rather than
// by Bullet's general convex cast: faster, most of the cost of a shot at an
// animal, and exact whatever the ray's length (Bullet's box answer drifts
// by centimetres on long rays). Other shapes, and rays that start inside
// one, are Bullet's.
struct RayVisitor : btBroadphaseRayCallback {
  btVector3 from, to;
  btTransform from_tr, to_tr;
  btCollisionWorld::RayResultCallback& result;
  RayVisitor(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& r)
      : from(a),
        to(b),
        from_tr(btQuaternion::getIdentity(), a),
        to_tr(btQuaternion::getIdentity(), b),
        result(r) {
    // The ends must differ, or there is no direction to normalise.
    btVector3 dir = (b - a).normalized();
    for (int i = 0; i < 3; ++i) {
      // What Bullet's tree walk needs to test boxes: the inverse direction, with a huge value
      // standing in for a division by zero, and the signs that tell which side of a box comes
      // first.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // Since dir has unit length, this is the ray's length, and the walk passes over boxes beyond
    // it.
    m_lambda_max = dir.dot(b - a);
  }

  // Sphere or capsule `s` at `pose`: true when answered here (hit or not).
  bool closed_form(const btCollisionObject* o, const btCollisionShape* s, const btTransform& pose,
                   int child) {
    btScalar t;
    btVector3 n;
    if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      btScalar r = static_cast<const btSphereShape*>(s)->getRadius();
      const btVector3& c = pose.getOrigin();
      // False means not answered here: a ray that starts inside goes to Bullet. A miss, on the
      // next line, is a full answer and returns true, so Bullet is not asked again.
      if ((from - c).length2() <= r * r) return false;
      if (!enter_sphere(from, to - from, c, r, t)) return true;
      n = (from + (to - from) * t - c) / r;
    } else if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
      auto* cap = static_cast<const btCapsuleShape*>(s);
      if (cap->getUpAxis() != 1) return false;
      // The ray goes into the shape's frame, where the capsule is upright at the origin. The pose
      // only rotates and moves, so t means the same in both frames and only the normal has to be
      // turned back.
      btVector3 lo = pose.invXform(from), ld = pose.invXform(to) - lo;
      btScalar r = cap->getRadius(), half = cap->getHalfHeight();
      // The closest point to the start on the segment between the cap centres; within r of it, the
      // start is inside the capsule.
      btVector3 axis(0, std::clamp(lo.y(), -half, half), 0);
      if ((lo - axis).length2() <= r * r) return false;
      if (!enter_capsule(lo, ld, r, half, t, n)) return true;
      n = pose.getBasis() * n;
    } else if (s->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      btVector3 lo = pose.invXform(from), ld = pose.invXform(to) - lo;
      if (std::abs(lo.x()) <= h.x() && std::abs(lo.y()) <= h.y() && std::abs(lo.z()) <= h.z())
        return false;
      if (!enter_box(lo, ld, h, t, n)) return true;
      n = pose.getBasis() * n;
    } else {
      return false;
    }
    // Something at least as near is already recorded, so the shape is dealt with though nothing is
    // reported.
    if (t >= result.m_closestHitFraction) return true;
    // The child's index goes where Bullet puts it for compounds, so that hit_collider() finds the
    // right collider. A shape on its own passes -1 and sends no info.
    btCollisionWorld::LocalShapeInfo info{-1, child};
    btCollisionWorld::LocalRayResult hit(o, child >= 0 ? &info : nullptr, n, t);
    result.addSingleResult(hit, true);
    return true;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    // A hit at the very start cannot be beaten, so the remaining objects need no test.
    if (result.m_closestHitFraction == 0) return false;
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(o->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& pose = o->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      constexpr int kClosedFormChildren = 4;
      int n = compound->getNumChildShapes();
      // All or nothing: one child of another kind, or more than four children, sends the whole
      // body to Bullet.
      bool all = n <= kClosedFormChildren;
      for (int i = 0; i < n && all; ++i) {
        int type = compound->getChildShape(i)->getShapeType();
        all = type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE ||
              type == BOX_SHAPE_PROXYTYPE;
      }
      if (all) {
        // Answered child by child; a child the ray starts in hands the
        // body back to Bullet whole.
        bool done = true;
        // Hits recorded before a child gives up are kept. Bullet's pass then starts from the same
        // closest fraction and can only replace them with nearer ones.
        for (int i = 0; i < n && done; ++i)
          done =
              closed_form(o, compound->getChildShape(i), pose * compound->getChildTransform(i), i);
        if (done) return true;
      }
    } else if (closed_form(o, shape, pose, -1)) {
      return true;
    }
    btCollisionWorld::rayTestSingle(from_tr, to_tr, o, shape, pose, result);
    return true;
  }
};

// Checks a query's ray; false (logged) when it cannot be cast.
bool ray_ok(const char* what, Vec3 origin, Vec3 direction, float& max_distance, Vec3& unit) {
  if (!finite(origin) || !finite(direction)) {
    log::warn("physics: {} with a non-finite origin or direction hits nothing", what);
    return false;
  }
  float len = glm::length(direction);
  // Written as a negation so that a NaN length is refused too.
  if (!(len > 1e-12f)) {
    log::warn("physics: {} with a zero-length direction hits nothing", what);
    return false;
  }
  if (std::isnan(max_distance) || max_distance < 0.0f) {
    log::warn("physics: {} with a negative or NaN length hits nothing", what);
    return false;
  }
  unit = direction / len;
  // An infinite length is allowed and cut here, through the reference, so callers turn fractions
  // into metres with the shortened value. Zero also passes, and callers deal with it.
  max_distance = std::min(max_distance, kMaxRayLength);
  return true;
}

}  // namespace

void PhysicsWorld::Impl::tidy_trees() {
  // Below this many leaves a subtree is paired up bottom-up, which costs the
  // cube of its size; splitting further down keeps a rebuild cheap.
  constexpr int kBottomUpLeaves = 8;
  for (int i = 0; i < 2; ++i) {
    btDbvt& tree = broadphase.m_sets[i];
    int was = tree_leaves[i];
    // Rebuilds a tree only when its leaf count has moved by more than a quarter since the last
    // time: from 100 leaves, 125 is left alone and 126 is not. A negative count always rebuilds.
    if (was >= 0 && std::abs(tree.m_leaves - was) * 4 <= was) continue;
    tree.optimizeTopDown(kBottomUpLeaves);
    tree_leaves[i] = tree.m_leaves;
  }
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                uint32_t layer_mask, QueryTriggers triggers) const {
  Vec3 dir;
  if (!ray_ok("a ray cast", origin, direction, max_distance, dir)) return std::nullopt;
  // Transforms are synced at most once per frame number here, before anything reads a pose.
  // Queries that find synced_frame current go straight on.
  if (impl_->synced_frame != engine_->time().frame_count()) sync_transforms();
  if (max_distance <= 0.0f) return std::nullopt;
  impl_->tidy_trees();
  ClosestRay cb;
  // The last value keeps terrains out of the tree walk; they are marched first, because the
  // nearest ground limits how far the walk has to reach.
  cb.filter = {layer_mask, triggers == QueryTriggers::Collide, true};
  TerrainRayHit ground;
  march_terrains(*impl_, cb.filter, origin, dir, max_distance, [&](const TerrainRayHit& h) {
    if (h.distance < ground.distance) ground = h;
  });
  // Nothing beyond the ground can be hit.
  float reach = std::min(max_distance, ground.distance);
  if (reach > 0.0f) {
    btVector3 from = to_bt(origin), to = to_bt(origin + dir * reach);
    RayVisitor visit(from, to, cb);
    impl_->broadphase.rayTest(from, to, visit);
  }
  if (cb.hasHit() && cb.collider) {
    // Fractions are of the shortened ray: with a limit of 100 m and ground at 40 m, reach is 40
    // and a fraction of 0.5 is 20 m. As the ray ends at the ground, any hit on it comes before the
    // ground.
    float d = cb.m_closestHitFraction * reach;
    return make_hit(cb.collider, origin + dir * d, to_vec(cb.normal), d);
  }
  if (ground.collider)
    return make_hit(ground.collider, origin + dir * ground.distance, ground.normal,
                    ground.distance);
  return std::nullopt;
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance,
                                                  uint32_t layer_mask,
                                                  QueryTriggers triggers) const {
  std::vector<RaycastHit> out;
  Vec3 dir;
  if (!ray_ok("a ray cast", origin, direction, max_distance, dir)) return out;
  if (impl_->synced_frame != engine_->time().frame_count()) sync_transforms();
  if (max_distance <= 0.0f) return out;
  impl_->tidy_trees();
  AllRays cb;
  cb.filter = {layer_mask, triggers == QueryTriggers::Collide, true};
  impl_->world.rayTest(to_bt(origin), to_bt(origin + dir * max_distance), cb);
  for (auto& [c, b] : cb.best) {
    float d = b.fraction * max_distance;
    out.push_back(make_hit(c, origin + dir * d, to_vec(b.normal), d));
  }
  // Terrains are added at full length, whatever was hit before them, since the caller wants every
  // hit.
  march_terrains(*impl_, cb.filter, origin, dir, max_distance, [&](const TerrainRayHit& h) {
    out.push_back(make_hit(h.collider, origin + dir * h.distance, h.normal, h.distance));
  });
  // Equal distances are ordered by instance id, so the result does not depend on the address order
  // of the map.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->instance_id() < b.collider->instance_id();
  });
  return out;
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to, uint32_t layer_mask,
                                                 QueryTriggers triggers) const {
  if (!finite(from) || !finite(to)) {
    log::warn("physics: a line cast with a non-finite end hits nothing");
    return std::nullopt;
  }
  float len = glm::length(to - from);
  // Two equal ends quietly hit nothing; passed on, they would log a zero-length direction.
  if (len <= 0.0f) return std::nullopt;
  return raycast(from, to - from, len, layer_mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                                    float max_distance, uint32_t layer_mask,
                                                    QueryTriggers triggers) const {
  Vec3 dir;
  if (!ray_ok("a sphere cast", origin, direction, max_distance, dir)) return std::nullopt;
  if (!std::isfinite(radius) || radius < 0.0f) {
    log::warn("physics: a sphere cast of radius {} hits nothing", radius);
    return std::nullopt;
  }
  // A sphere without size is a ray, so it takes the ray path, terrain march included.
  if (radius == 0.0f) return raycast(origin, dir, max_distance, layer_mask, triggers);
  if (impl_->synced_frame != engine_->time().frame_count()) sync_transforms();
  if (max_distance <= 0.0f) return std::nullopt;
  impl_->tidy_trees();
  btSphereShape sphere(radius);
  ClosestSweep cb;
  // skip_terrain stays false: the march only handles rays, so here the sweep meets the terrain's
  // Bullet shape.
  cb.filter = {layer_mask, triggers == QueryTriggers::Collide};
  btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * max_distance));
  impl_->world.convexSweepTest(&sphere, from, to, cb);
  if (!cb.hasHit() || !cb.collider) return std::nullopt;
  // The distance is how far the sphere's centre travels, while the point lies on the surface
  // touched. A sphere of radius 0.5 dropped from 10 m above a floor gives about 9.5, with the
  // point 10 m below the origin.
  float d = cb.m_closestHitFraction * max_distance;
  return make_hit(cb.collider, to_vec(cb.m_hitPointWorld), to_vec(cb.m_hitNormalWorld), d);
}

std::vector<Collider*> PhysicsWorld::overlap_sphere(Vec3 center, float radius, uint32_t layer_mask,
                                                    QueryTriggers triggers) const {
  if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
    log::warn("physics: an overlap sphere needs a finite centre and a radius >= 0; found nothing");
    return {};
  }
  if (impl_->synced_frame != engine_->time().frame_count()) sync_transforms();
  // A radius of 0 is allowed and becomes a tenth of a millimetre, so a point can be tested with a
  // real shape.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world; contactTest() takes it directly, so the sphere and the
  // probe can live on the stack.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(center)));
  Overlaps cb;
  cb.filter = {layer_mask, triggers == QueryTriggers::Collide};
  cb.self = &probe;
  impl_->world.contactTest(&probe, cb);
  std::vector<std::pair<float, Collider*>> sorted;
  // Ordered by the distance to the centre of each collider's world bounds, not to its surface, so
  // a large collider around the point can come after a small one nearby. The stable sort keeps
  // ties in the order found.
  for (Collider* c : cb.found) sorted.emplace_back(glm::length(c->bounds().center() - center), c);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Collider*> out;
  for (auto& [d, c] : sorted) out.push_back(c);
  return out;
}

}  // namespace eng
