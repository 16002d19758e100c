#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"

namespace eng {

using detail::PhysicsProxy;
using Kind = detail::PhysicsProxy::Kind;

namespace {

// How far above the ground a standing capsule rests, and the farthest gap
// the settling ray closes.
constexpr float kGroundGap = 0.005f;
constexpr float kSettleReach = 0.1f;
// How far the sweep's touch may lie off the plane the ray finds for the two
// to be the same ground.
constexpr float kSettleTolerance = 0.03f;
// How far behind a ledge's edge the controller looks for its top.
constexpr float kLedgeProbeInset = 0.05f;

// What a character bumps into: solid colliders of colliding layers, not
// itself.
struct Blocking {
  const PhysicsWorld* world;
  const btCollisionObject* self;
  int layer;
  bool include_dynamic;
  bool accept(const btCollisionObject* o) const {
    if (o == self) return false;
    const PhysicsProxy* p = detail::proxy_of(o);
    if (!p || p->trigger || p->controller) return false;
    if (!include_dynamic && p->kind == Kind::Dynamic) return false;
    return world->layers_collide(layer, p->layer);
  }
};

struct SweepHit {
  bool hit = false;
  float fraction = 1.0f;
  Vec3 normal{0.0f, 1.0f, 0.0f};
  Vec3 point{0.0f};  // where the capsule touches
};

struct Sweep : btCollisionWorld::ConvexResultCallback {
  Blocking filter;
  btVector3 dir;
  SweepHit result;
  explicit Sweep(Blocking f, btVector3 d) : filter(f), dir(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    btVector3 n = normal_in_world
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we are leaving or sliding along do not block.
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      result = {true, r.m_hitFraction, to_vec(n.normalized()), to_vec(r.m_hitPointLocal)};
    }
    return m_closestHitFraction;
  }
};

struct Penetrations : btCollisionWorld::ContactResultCallback {
  Blocking filter;
  const btCollisionObject* probe;
  Vec3 push{0.0f};
  Penetrations(Blocking f, const btCollisionObject* p) : filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= 0.0f) return 0;
    // The normal points from body 1 toward body 0.
    Vec3 n = to_vec(cp.m_normalWorldOnB);
    if (w0->getCollisionObject() != probe) n = -n;
    Vec3 p = n * -d;
    // Keep the deepest push along each axis.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(p[i]) > std::fabs(push[i])) push[i] = p[i];
    return 0;
  }
};

}  // namespace

void CharacterController::set_radius(float r) {
  if (!std::isfinite(r) || r <= 0.0f) {
    log::warn("physics: '{}': controller radius {} must be positive", game_object().name(), r);
    return;
  }
  radius_ = r;
  changed();
}

void CharacterController::set_height(float h) {
  if (!std::isfinite(h) || h < 0.0f) {
    log::warn("physics: '{}': controller height {} must be >= 0", game_object().name(), h);
    return;
  }
  height_ = h;
  changed();
}

void CharacterController::set_slope_limit(float d) {
  if (std::isfinite(d)) slope_limit_ = std::clamp(d, 0.0f, 90.0f);
}

void CharacterController::set_step_offset(float m) {
  if (std::isfinite(m)) step_offset_ = std::max(0.0f, m);
}

void CharacterController::set_skin_width(float m) {
  if (std::isfinite(m)) skin_width_ = std::clamp(m, 0.0f, 0.5f);
}

float CharacterController::scaled_radius() const {
  Vec3 s = glm::abs(transform().lossy_scale());
  return radius_ * std::max(s.x, s.z);
}

float CharacterController::scaled_half_segment() const {
  float r = scaled_radius();
  float h = height_ * std::fabs(transform().lossy_scale().y);
  return std::max(0.0f, h * 0.5f - r);
}

btCollisionShape* CharacterController::create_shape(Vec3) const {
  float r = scaled_radius();
  if (!std::isfinite(r) || r < 1e-6f) {
    log::warn("physics: '{}': controller radius {} has no volume; left out", game_object().name(),
              r);
    return nullptr;
  }
  return new btCapsuleShape(r, 2.0f * scaled_half_segment());
}

Bounds CharacterController::local_bounds() const {
  float h = std::max(height_, 2.0f * radius_) * 0.5f;
  return {center() - Vec3(radius_, h, radius_), center() + Vec3(radius_, h, radius_)};
}

uint8_t CharacterController::move(Vec3 motion) {
  flags_ = kCollidedNone;
  if (!finite(motion)) {
    log::warn("physics: '{}': controller move by a non-finite vector ignored",
              game_object().name());
    return flags_;
  }
  Transform& t = transform();
  Vec3 start = t.position();
  if (!finite(start)) {
    log::warn("physics: '{}': controller at a non-finite position does not move",
              game_object().name());
    return flags_;
  }
  auto* world = engine().find_service<PhysicsWorld>();
  PhysicsProxy* p = proxy();
  if (!world || !p) {
    t.set_position(start + motion);
    return flags_;
  }
  auto& impl = world->impl();
  float r = scaled_radius();
  btCapsuleShape shape(r, 2.0f * scaled_half_segment());
  Vec3 offset = t.rotation() * (center() * t.lossy_scale());
  Vec3 pos = start + offset;
  Blocking blocking{world, p->object.get(), game_object().layer(), true};
  float skin = skin_width_;
  float cos_limit = std::cos(slope_limit_ * kDeg2Rad);

  auto sweep = [&](Vec3 from, Vec3 to) {
    Sweep cb(blocking, to_bt(to - from));
    if (glm::length(to - from) < 1e-7f) return cb.result;
    btTransform a(btQuaternion::getIdentity(), to_bt(from)),
        b(btQuaternion::getIdentity(), to_bt(to));
    impl.world.convexSweepTest(&shape, a, b, cb);
    return cb.result;
  };
  auto depenetrate = [&] {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    Blocking solid = blocking;
    solid.include_dynamic = false;
    for (int i = 0; i < 4; ++i) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(pos)));
      Penetrations cb(solid, &probe);
      impl.world.contactTest(&probe, cb);
      if (glm::length(cb.push) < 1e-5f) break;
      pos += cb.push;
      flags_ |= kCollidedSides;
    }
  };

  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    Blocking filter;
    Ray(const btVector3& a, const btVector3& b, Blocking f)
        : ClosestRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return filter.accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
  };

  // Capsule sweeps stop where the ground's collision margin begins, a few
  // centimetres short of its surface. Once standing, a ray from the centre
  // of the lower cap finds the surface itself, and the capsule comes down to
  // kGroundGap above the plane it stands on. A ray that finds nothing close,
  // or a plane other than the one the sweep touched (the capsule rests on an
  // edge beside it, a kerb's corner over the road), leaves it where the
  // sweep did.
  const float half_segment = scaled_half_segment();
  auto settle = [&](Vec3 touch) {
    float ny = std::max(ground_normal_.y, 0.3f);
    float reach = (r + kSettleReach) / ny;
    btVector3 from = to_bt(pos - Vec3(0, half_segment, 0));
    btVector3 to = from - btVector3(0, reach, 0);
    Ray ray(from, to, blocking);
    impl.world.rayTest(from, to, ray);
    if (!ray.hasHit()) return;
    Vec3 n = glm::normalize(to_vec(ray.m_hitNormalWorld));
    if (!finite(n) || n.y < cos_limit || n.y < 0.3f) return;
    if (std::fabs(glm::dot(touch - to_vec(ray.m_hitPointWorld), n)) > kSettleTolerance) return;
    float gap = ray.m_closestHitFraction * reach * n.y - r;  // cap to plane
    float target = std::min(skin, kGroundGap);
    if (gap <= target || gap > kSettleReach) return;
    pos.y -= (gap - target) / n.y;
    ground_normal_ = n;
  };

  Vec3 horizontal(motion.x, 0.0f, motion.z);
  float vertical = motion.y;

  // The rounded cap meets the edge of a ledge before its flat top, and the
  // contact's normal there leans as far as the cap overhangs the edge: a
  // step taken at walking speed first touches it steeper than the slope
  // limit. Such a touch is a step when the surface right behind the edge is
  // ground to stand on, above the feet and no higher than step_offset over
  // where they were, and the controller is walking toward it.
  auto ledge_below = [&](const SweepHit& h, float feet) -> std::optional<Vec3> {
    Vec3 flat(h.normal.x, 0.0f, h.normal.z);
    float len = glm::length(flat);
    if (len < 1e-4f) return std::nullopt;
    float rise = h.point.y - feet;
    if (rise <= skin || rise > step_offset_ + skin) return std::nullopt;
    // Only a step taken toward it: walking off an edge, or standing on
    // it, the cap rolls off as before.
    if (glm::dot(horizontal, flat) >= 0.0f) return std::nullopt;
    // Past the edge's rounding (collision margins are a few centimetres).
    Vec3 at = h.point - flat / len * kLedgeProbeInset;
    btVector3 from = to_bt(Vec3(at.x, feet + step_offset_ + skin, at.z));
    btVector3 to = to_bt(Vec3(at.x, h.point.y - kLedgeProbeInset, at.z));
    Ray ray(from, to, blocking);
    impl.world.rayTest(from, to, ray);
    // A ray that starts inside something (a steep face rising behind the
    // touch) is no ledge either.
    if (!ray.hasHit() || ray.m_closestHitFraction < 1e-4f) return std::nullopt;
    if (ray.m_hitPointWorld.y() > h.point.y + kLedgeProbeInset) return std::nullopt;
    Vec3 n = glm::normalize(to_vec(ray.m_hitNormalWorld));
    if (!finite(n) || n.y < cos_limit || n.y < 0.3f) return std::nullopt;
    return n;
  };

  bool was_grounded = grounded_;
  grounded_ = false;
  depenetrate();
  flags_ = kCollidedNone;
  const float feet = pos.y - half_segment - r;

  // 1. Step up, so that low steps do not stop the slide below.
  float up = 0.0f;
  if (glm::length(horizontal) > 1e-6f && step_offset_ > 0.0f && vertical <= 0.0f) {
    up = step_offset_;
    SweepHit h = sweep(pos, pos + Vec3(0, up, 0));
    if (h.hit) up = std::max(0.0f, h.fraction * up - skin);
    pos.y += up;
  }

  // 2. Slide along what is in the way.
  Vec3 remaining = horizontal;
  for (int i = 0; i < 4 && glm::length(remaining) > 1e-6f; ++i) {
    SweepHit h = sweep(pos, pos + remaining);
    if (!h.hit) {
      pos += remaining;
      break;
    }
    float dist = glm::length(remaining);
    Vec3 dir = remaining / dist;
    float travel = std::max(0.0f, h.fraction * dist - skin);
    pos += dir * travel;
    Vec3 left = dir * (dist - travel);
    Vec3 n = h.normal;
    if (n.y >= cos_limit) {
      left -= n * glm::dot(left, n);  // up the slope
    } else {
      if (n.y < -0.7f)
        flags_ |= kCollidedAbove;
      else
        flags_ |= kCollidedSides;
      Vec3 flat(n.x, 0.0f, n.z);
      if (glm::length(flat) < 1e-5f) break;
      flat = glm::normalize(flat);
      left -= flat * glm::dot(left, flat);
      left.y = std::min(left.y, 0.0f);
    }
    remaining = left;
  }

  // 3. Down: the fall, the step taken back, and a snap to the ground we
  // walked on so that going down slopes stays grounded.
  float down = up - vertical;  // metres to go down (negative: up)
  float snap = (was_grounded && vertical <= 0.0f) ? step_offset_ + skin : 0.0f;
  if (down > 0.0f || snap > 0.0f) {
    float dist = std::max(down, 0.0f) + snap;
    for (int i = 0; i < 3 && dist > 1e-6f; ++i) {
      SweepHit h = sweep(pos, pos - Vec3(0, dist, 0));
      if (!h.hit) {
        pos.y -= std::max(down, 0.0f);
        break;
      }
      float travel = std::max(0.0f, h.fraction * dist - skin);
      pos.y -= travel;
      if (h.normal.y >= cos_limit) {
        grounded_ = true;
        flags_ |= kCollidedBelow;
        ground_normal_ = h.normal;
        settle(h.point);
        break;
      }
      if (std::optional<Vec3> top = ledge_below(h, feet)) {
        grounded_ = true;
        flags_ |= kCollidedBelow;
        ground_normal_ = *top;
        break;
      }
      // Too steep to stand on: slide down along it.
      flags_ |= kCollidedSides;
      Vec3 left(0.0f, -(std::max(down, 0.0f) - travel), 0.0f);
      if (left.y >= 0.0f) break;
      Vec3 n = h.normal;
      left -= n * glm::dot(left, n);
      SweepHit s = sweep(pos, pos + left);
      if (s.hit) {
        pos += left * std::max(0.0f, s.fraction - skin / std::max(glm::length(left), 1e-6f));
        break;
      }
      pos += left;
      down = std::max(down, 0.0f) - travel;
      snap = 0.0f;
      dist = std::max(0.0f, down);
    }
  } else if (down < 0.0f) {
    float rise = -down;
    SweepHit h = sweep(pos, pos + Vec3(0, rise, 0));
    if (h.hit) {
      pos.y += std::max(0.0f, h.fraction * rise - skin);
      flags_ |= kCollidedAbove;
    } else {
      pos.y += rise;
    }
  }

  depenetrate();
  if (!finite(pos)) pos = start + offset;
  t.set_position(pos - offset);
  impl.place(*p);
  impl.world.updateSingleAabb(p->object.get());
  float dt = engine().time().delta_time();
  velocity_ = dt > 0.0f ? (t.position() - start) / dt : Vec3(0.0f);
  return flags_;
}

}  // namespace eng
