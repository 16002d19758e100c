/*
 * Couples the engine's colliders and bodies to a Bullet world and turns the contacts Bullet finds
 * into enter, stay and exit callbacks on components. A PhysicsProxy links the two sides: it owns
 * the Bullet object and shapes, while colliders, bodies and Bullet's user pointers refer to it by
 * raw pointer. Solid colliders of an attached body share that body's proxy, which is rebuilt as a
 * whole when they change; other colliders get a proxy of their own. A step pulls moved transforms
 * into Bullet, applies drag, simulates, writes dynamic poses back and then sends the callbacks.
 * Pairs are filtered in the broadphase, per child shape and again when contacts are read.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "engine/core/log.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/character_controller.h"

namespace eng {

using detail::PhysicsProxy;
using Kind = detail::PhysicsProxy::Kind;

namespace {

// Contact points closer than this count as touching.
constexpr float kTouchDistance = 0.01f;

// Orders the two ids so that a pair has one key whichever side is named first: ids 9 and 4 give
// (4, 9) both ways. The contact list relies on the same order, its side `a` being the collider
// with the lower id.
std::pair<uint64_t, uint64_t> pair_key(const Collider& a, const Collider& b) {
  uint64_t x = a.instance_id(), y = b.instance_id();
  return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}

// The body a collider belongs to; its proxy knows without a search.
Rigidbody* body_of(const Collider& c) {
  if (const PhysicsProxy* p = c.proxy()) return p->rigidbody();
  return c.attached_rigidbody();
}

// Sends a callback to every live component of `target` (and of the body's
// object when it is another), if that object is still active. The list of
// components is taken first (a callback may add or remove some); the lists
// are kept between calls, one per nesting level, so a busy step does not
// allocate them again.
template <class Fn>
void send_to(Collider& side, Fn&& fn) {
  // A deque, because a nested call may append a list while an outer call still holds a reference
  // to its own; appending to a deque leaves such references valid, where a vector could move them.
  thread_local std::deque<std::vector<Ref<Component>>> lists;
  thread_local size_t depth = 0;
  GameObject* targets[2] = {&side.game_object(), nullptr};
  if (Rigidbody* rb = body_of(side); rb && &rb->game_object() != targets[0])
    targets[1] = &rb->game_object();
  if (lists.size() <= depth) lists.emplace_back();
  std::vector<Ref<Component>>& comps = lists[depth];
  // Restores the depth and empties the list on the way out, even if a callback throws. Clearing
  // keeps the capacity but drops the references to the components.
  struct Level {
    size_t& d;
    std::vector<Ref<Component>>& list;
    ~Level() {
      list.clear();
      --d;
    }
  } level{++depth, comps};
  for (GameObject* t : targets) {
    if (!t || t->destroyed() || !t->active_in_hierarchy()) continue;
    comps.clear();
    for (auto& c : t->components()) comps.emplace_back(c.get());
    // An entry tests false once its component is gone, so one destroyed by an earlier callback in
    // this loop is skipped.
    for (auto& c : comps)
      if (c) fn(*c);
  }
}

// What `self` is told about touching `other`; fills `col` in place so that
// its contact list keeps its capacity from one contact to the next.
void fill_collision(Collision& col, Collider& other, Collider& self,
                    const std::vector<ContactPoint>& pts, bool flip) {
  col.collider = &other;
  col.rigidbody = body_of(other);
  col.game_object = &other.game_object();
  col.contacts.assign(pts.begin(), pts.end());
  if (flip)
    for (auto& p : col.contacts) p.normal = -p.normal;
  // Velocities from before the step: after it the contact has stopped them.
  auto* po = col.rigidbody ? col.rigidbody->proxy() : nullptr;
  // A side without a body, or whose body has no proxy, counts as standing still. The result is the
  // other side's velocity as seen from `self`: other at 2 along x and self at 5 gives -3.
  Vec3 vo = po ? po->pre_step_velocity : Vec3(0.0f);
  Rigidbody* srb = body_of(self);
  auto* ps = srb ? srb->proxy() : nullptr;
  Vec3 vs = ps ? ps->pre_step_velocity : Vec3(0.0f);
  col.relative_velocity = vo - vs;
}

Collision make_collision(Collider& other, Collider& self, const std::vector<ContactPoint>& pts,
                         bool flip) {
  Collision col;
  fill_collision(col, other, self, pts, flip);
  return col;
}

// Bullet asks this for each shape of a body of several colliders (a
// compound) before it meets another shape. Every shape we make carries its
// collider, so a pair told to ignore each other is dropped here, before any
// contact exists: the two never push each other. (Whole objects that
// ignore each other are already kept apart by the broadphase filter.)
bool child_shapes_meet(const btCollisionShape* a, const btCollisionShape* b) {
  auto* ca = static_cast<const Collider*>(a->getUserPointer());
  auto* cb = static_cast<const Collider*>(b->getUserPointer());
  // A shape without a collider pointer, such as the compound itself, which is given none, is let
  // through here.
  if (!ca || !cb) return true;
  const PhysicsProxy* p = ca->proxy();
  // The world is found through the collider's proxy, since the callback is a plain global function
  // and has no world of its own to ask.
  return !p || !p->world || !p->world->is_ignoring(*ca, *cb);
}

}  // namespace

// --- Impl -------------------------------------------------------------------

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1) const {
  auto* a = detail::proxy_of(static_cast<btCollisionObject*>(p0->m_clientObject));
  auto* b = detail::proxy_of(static_cast<btCollisionObject*>(p1->m_clientObject));
  // An object that carries no proxy meets nothing, since there would be no layer, kind or collider
  // to judge it by.
  if (!a || !b) return false;
  return world->impl().pair_allowed(*a, *b);
}

PhysicsWorld::Impl::Impl(PhysicsWorld& w) : owner(w) {
  filter.world = &w;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Bullet then refreshes bounds of active objects alone, so a static object that was moved needs
  // its own update, which sync_transforms gives it.
  world.setForceUpdateAllAabbs(false);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE,
                                         &box_triangle);
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                         &sphere_in_zone);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE,
                                         &zone_round_sphere);
  // Bullet looks an algorithm up by the ordered pair of shape types, so the terrain pairs are
  // entered once for each order.
  for (int shape : {BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE}) {
    dispatcher.registerCollisionCreateFunc(shape, TERRAIN_SHAPE_PROXYTYPE, &on_terrain);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, shape, &under_shape);
  }
  // These two hooks are globals of Bullet, shared by all worlds in the process, not settings of
  // this dispatcher.
  gCompoundChildShapePairCallback = child_shapes_meet;
  gCompoundCompoundChildShapePairCallback = child_shapes_meet;
}

// The objects leave the Bullet world while they and their shapes still exist; otherwise the world
// would be left holding pointers to freed bodies.
PhysicsWorld::Impl::~Impl() {
  for (auto& p : proxies)
    if (p->object) world.removeRigidBody(p->object.get());
}

// Decides whether two objects may meet at all. Without a dynamic side nothing could be pushed, so
// such a pair passes just for a trigger, and not when both are static: a kinematic trigger meets a
// static wall, a static trigger does not. Layers are tested after that.
bool PhysicsWorld::Impl::pair_allowed(const PhysicsProxy& a, const PhysicsProxy& b) const {
  if (&a == &b) return false;
  bool a_dyn = a.kind == Kind::Dynamic, b_dyn = b.kind == Kind::Dynamic;
  if (!a_dyn && !b_dyn) {
    if (!(a.trigger || b.trigger)) return false;
    if (a.kind == Kind::Static && b.kind == Kind::Static) return false;
  }
  // Parts of one body never meet, which also keeps a trigger riding on a body from reporting that
  // body.
  if (a.rigidbody() && a.rigidbody() == b.rigidbody()) return false;
  if (!owner.layers_collide(a.layer, b.layer)) return false;
  // The ignore list is applied here just for one collider against one. With several on a side,
  // refusing the whole pair would also part colliders that should still touch, so
  // child_shapes_meet decides shape by shape.
  if (a.colliders.size() == 1 && b.colliders.size() == 1 &&
      owner.is_ignoring(*a.colliders[0], *b.colliders[0]))
    return false;
  return true;
}

// Copies the owner's pose to the Bullet object, shifted by the proxy's offset, and remembers it so
// that sync_transforms can tell a later move. Returns false on a non-finite pose and leaves the
// object as it was, warning once until the pose is finite again.
bool PhysicsWorld::Impl::place(PhysicsProxy& p, bool) {
  Transform& t = p.owner->transform();
  Vec3 pos = t.position();
  Quat rot = t.rotation();
  if (!finite(pos) || !finite(rot)) {
    if (!p.bad_pose_logged)
      log::warn("physics: '{}' has a non-finite pose; its collider keeps its last one",
                p.owner->name());
    p.bad_pose_logged = true;
    return false;
  }
  p.bad_pose_logged = false;
  p.last_position = pos;
  p.last_rotation = rot;
  btTransform tr(to_bt(rot), to_bt(pos + rot * p.offset));
  p.object->setWorldTransform(tr);
  // Bullet derives a kinematic object's velocity from the gap between its interpolation pose and
  // its new pose. Setting both here would make a moving platform look at rest, so the old one is
  // kept for that kind.
  if (p.kind != Kind::Kinematic) p.object->setInterpolationWorldTransform(tr);
  return true;
}

// Passes explicit groups that let everything through, because the filter callback makes the real
// choice. The object should already be placed, as Bullet computes its bounds on entry.
void PhysicsWorld::Impl::add_object(PhysicsProxy& p) {
  world.addRigidBody(p.object.get(), btBroadphaseProxy::DefaultFilter,
                     btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::remove_object(PhysicsProxy& p) {
  // The broadphase handle exists just while the object is in the world, so calling this for an
  // object that was not added does nothing.
  if (p.object && p.object->getBroadphaseHandle()) world.removeRigidBody(p.object.get());
}

// Bullet asks the pair filter when an overlap begins, not again while it lasts. Taking objects out
// and putting them back drops the known overlaps, so a changed rule also reaches pairs that
// already overlap.
void PhysicsWorld::Impl::readd_all() {
  for (auto& p : proxies) {
    if (!p->object) continue;
    remove_object(*p);
    add_object(*p);
  }
}

PhysicsProxy& PhysicsWorld::Impl::new_proxy() {
  // Proxies are held by pointer, so their addresses stay the same when the list grows; colliders,
  // bodies and Bullet objects store those addresses.
  proxies.push_back(std::make_unique<PhysicsProxy>());
  proxies.back()->world = &owner;
  return *proxies.back();
}

// Frees the proxy with its object and shapes. Callers must first clear the proxy_ pointers of its
// colliders and body, since this does not touch them, and must not use `p` afterwards.
void PhysicsWorld::Impl::delete_proxy(PhysicsProxy* p) {
  remove_object(*p);
  terrains.erase(std::remove(terrains.begin(), terrains.end(), p), terrains.end());
  auto it = std::find_if(proxies.begin(), proxies.end(), [&](auto& u) { return u.get() == p; });
  if (it != proxies.end()) proxies.erase(it);
}

// --- World ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : engine_(&engine), impl_(std::make_unique<Impl>(*this)) {
  layer_masks_.fill(kAllLayers);
  impl_->world.setGravity(to_bt(gravity_));
  engine.add_physics_hook([this](float dt) { step(dt); });
}

PhysicsWorld::~PhysicsWorld() {
  // Scenes are gone by now; forget whatever still points here.
  for (auto& p : impl_->proxies) {
    for (Collider* c : p->colliders) c->proxy_ = nullptr;
    if (p->body) p->body->proxy_ = nullptr;
  }
}

void PhysicsWorld::set_gravity(Vec3 g) {
  if (!finite(g)) {
    log::warn("physics: gravity must be finite; kept ({}, {}, {})", gravity_.x, gravity_.y,
              gravity_.z);
    return;
  }
  gravity_ = g;
  impl_->world.setGravity(to_bt(g));
  for (auto& p : impl_->proxies)
    if (p->body && p->body->use_gravity() && p->kind == Kind::Dynamic) {
      p->object->setGravity(to_bt(g));
      // A sleeping body has to be woken, or it would go on resting where it is in spite of the new
      // pull.
      p->object->activate(true);
    }
}

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::warn("physics: layers {} and {} must be within 0..31", a, b);
    return;
  }
  // Both masks are changed so that the matrix stays symmetric: for layers 3 and 5, bit 5 of mask 3
  // and bit 3 of mask 5. layers_collide can then read a single mask.
  if (collide) {
    layer_masks_[a] |= 1u << b;
    layer_masks_[b] |= 1u << a;
  } else {
    layer_masks_[a] &= ~(1u << b);
    layer_masks_[b] &= ~(1u << a);
  }
  impl_->readd_all();
}

bool PhysicsWorld::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (layer_masks_[a] >> b) & 1u;
}

void PhysicsWorld::ignore_collision(const Collider& a, const Collider& b, bool ignore) {
  auto key = pair_key(a, b);
  // True just when the set really changed, so repeating a request does not take the objects out of
  // the world and lose their contacts for nothing.
  if (ignore ? ignored_.insert(key).second : ignored_.erase(key) > 0) {
    for (const Collider* c : {&a, &b}) {
      if (PhysicsProxy* p = c->proxy_; p && p->object) {
        impl_->remove_object(*p);
        impl_->add_object(*p);
      }
    }
  }
}

bool PhysicsWorld::is_ignoring(const Collider& a, const Collider& b) const {
  return !ignored_.empty() && ignored_.count(pair_key(a, b)) > 0;
}

// --- Attaching --------------------------------------------------------------

void PhysicsWorld::attach(Collider& c) {
  if (c.proxy_) return;
  Rigidbody* rb = c.attached_rigidbody();
  auto* controller = dynamic_cast<CharacterController*>(&c);
  // A solid collider of an attached body has no object of its own: the body gathers it into its
  // compound. Triggers and character controllers go on below and get their own object.
  if (!c.is_trigger() && !controller && rb && rb->proxy_) {
    impl_->rebuild_body(*rb);
    return;
  }
  Vec3 scale = c.is_terrain() ? Vec3(1.0f) : c.transform().lossy_scale();
  btCollisionShape* shape = c.create_shape(scale);
  // With no shape the collider simply stays without a proxy, and a later detach finds nothing to
  // do.
  if (!shape) return;
  shape->setUserPointer(&c);
  PhysicsProxy& p = impl_->new_proxy();
  p.shape.reset(shape);
  p.colliders = {&c};
  p.owner = &c.game_object();
  p.trigger = c.is_trigger();
  p.controller = controller != nullptr;
  p.terrain = c.is_terrain();
  if (p.terrain) impl_->terrains.push_back(&p);
  p.layer = c.game_object().layer();
  // If the body is not attached yet, the collider starts out static; attaching the body later
  // takes it over or turns it into a kinematic rider.
  p.owner_body = rb && rb->proxy_ ? rb : nullptr;
  p.kind = (p.controller || p.owner_body) ? Kind::Kinematic : Kind::Static;
  p.offset = c.shape_origin() * scale;
  p.last_scale = scale;
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
  p.object = std::make_unique<btRigidBody>(info);
  p.object->setUserPointer(&p);
  int flags = p.object->getCollisionFlags();
  if (p.kind == Kind::Kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // A kinematic object is moved from outside, not by forces, so it must not fall asleep and miss
    // its next move.
    p.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  // Bullet still finds contacts for a trigger, which the callbacks need, but does not push
  // anything apart.
  if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  p.object->setCollisionFlags(flags);
  p.object->setFriction(c.friction());
  p.object->setRestitution(c.restitution());
  impl_->place(p);
  // Both poses start out equal, so a kinematic object does not seem to have rushed in from the
  // origin during its first step.
  p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
  c.proxy_ = &p;
  impl_->add_object(p);
}

void PhysicsWorld::detach(Collider& c) {
  PhysicsProxy* p = c.proxy_;
  if (!p) return;
  if (p->body) {
    // The exits go out while the collider still has its proxy, through which its body is found.
    // Contacts of the body's other colliders are left alone.
    end_contacts(*p, &c);
    c.proxy_ = nullptr;
    impl_->rebuild_body(*p->body);
    return;
  }
  end_contacts(*p);
  c.proxy_ = nullptr;
  impl_->delete_proxy(p);
}

// For a collider of a body, the detach already rebuilds the compound and gathers the still enabled
// collider again, so the attach finds a proxy and returns at once.
void PhysicsWorld::rebuild(Collider& c) {
  if (!c.is_active_and_enabled()) return;
  detach(c);
  attach(c);
}

void PhysicsWorld::attach(Rigidbody& rb) {
  if (rb.proxy_) return;
  PhysicsProxy& p = impl_->new_proxy();
  p.body = &rb;
  p.owner = &rb.game_object();
  p.layer = p.owner->layer();
  p.kind = rb.is_kinematic() ? Kind::Kinematic : Kind::Dynamic;
  p.shape = std::make_unique<btCompoundShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, p.shape.get());
  p.object = std::make_unique<btRigidBody>(info);
  p.object->setUserPointer(&p);
  // Bullet's own damping is switched off because step applies the engine's drag itself; with both,
  // bodies would be slowed twice.
  p.object->setDamping(0.0f, 0.0f);
  p.object->setFriction(rb.friction());
  p.object->setRestitution(rb.restitution());
  p.object->setSleepingThresholds(rb.sleep_linear_threshold(), rb.sleep_angular_threshold());
  // Must be set before the rebuild, which reaches the proxy through the body.
  rb.proxy_ = &p;
  impl_->rebuild_body(rb);  // gathers the colliders and adds it to the world
  // Set after the rebuild, which puts back the velocities it found on the object, and those are
  // zero on a new one. Together with the saving in detach, this lets a body that is taken out and
  // put back carry on moving.
  p.object->setLinearVelocity(to_bt(rb.velocity_));
  p.object->setAngularVelocity(to_bt(rb.angular_velocity_));
  // Triggers riding on the body now follow it as kinematic.
  for (Collider* c : rb.game_object().get_components_in_children<Collider>()) {
    if (c->proxy_ && !c->proxy_->body && c->attached_rigidbody() == &rb &&
        c->proxy_->kind == Kind::Static) {
      detach(*c);
      attach(*c);
    }
  }
}

void PhysicsWorld::detach(Rigidbody& rb) {
  PhysicsProxy* p = rb.proxy_;
  if (!p) return;
  rb.velocity_ = to_vec(p->object->getLinearVelocity());
  rb.angular_velocity_ = to_vec(p->object->getAngularVelocity());
  end_contacts(*p);
  // A copy, because the proxy and its own list are freed before the colliders are attached again.
  // By then the body has no proxy, so attach makes them static objects instead of looking for a
  // compound.
  std::vector<Collider*> orphans = p->colliders;
  for (Collider* c : orphans) c->proxy_ = nullptr;
  rb.proxy_ = nullptr;
  impl_->delete_proxy(p);
  for (Collider* c : orphans)
    if (c->is_active_and_enabled()) attach(*c);
  // Kinematic riders become static.
  for (Collider* c : rb.game_object().get_components_in_children<Collider>(true)) {
    if (c->proxy_ && c->proxy_->owner_body == &rb) {
      detach(*c);
      if (c->is_active_and_enabled()) attach(*c);
    }
  }
}

// Gathers the body's solid colliders anew, builds a fresh compound and swaps it in. The body must
// have a proxy. It is out of the world during the change, so Bullet never meets a half-built
// shape, and its velocities are saved and put back.
void PhysicsWorld::Impl::rebuild_body(Rigidbody& rb) {
  PhysicsProxy& p = *rb.proxy_;
  bool in_world = p.object->getBroadphaseHandle() != nullptr;
  btVector3 v = p.object->getLinearVelocity(), w = p.object->getAngularVelocity();
  if (in_world) remove_object(p);

  // Colliders that belong to this body: non-triggers on its object and on
  // children without a body of their own.
  std::vector<Collider*> mine;
  for (Collider* c : rb.game_object().get_components_in_children<Collider>()) {
    if (!c->is_active_and_enabled() || c->is_trigger() || c->attached_rigidbody() != &rb) continue;
    if (dynamic_cast<CharacterController*>(c)) continue;
    // This collider still has an object of its own from before the body was attached; left in
    // place, it would exist twice in the world.
    if (c->proxy_ && c->proxy_ != &p) owner.detach(*c);
    mine.push_back(c);
  }
  for (Collider* c : p.colliders)
    if (std::find(mine.begin(), mine.end(), c) == mine.end()) c->proxy_ = nullptr;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(mine.size()));
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<Collider*> used;
  Transform& bt = rb.transform();
  Quat inv_rot = glm::inverse(bt.rotation());
  Vec3 body_pos = bt.position();
  for (Collider* c : mine) {
    Vec3 scale = c->transform().lossy_scale();
    btCollisionShape* s = c->create_shape(scale);
    if (!s) {
      c->proxy_ = nullptr;
      continue;
    }
    s->setUserPointer(c);
    Transform& ct = c->transform();
    Vec3 world_origin = ct.position() + ct.rotation() * (c->shape_origin() * scale);
    // Bullet puts a body's origin at its centre of mass, so children are stored relative to that
    // point. With the centre at (0, 1, 0), a collider at the body's origin gets (0, -1, 0); place
    // then lifts the object by 1 and the collider ends up where it belongs.
    Vec3 local = inv_rot * (world_origin - body_pos) - rb.center_of_mass();
    Quat local_rot = inv_rot * ct.rotation();
    if (!finite(local) || !finite(local_rot)) local = Vec3(0.0f), local_rot = Quat(1, 0, 0, 0);
    compound->addChildShape(btTransform(to_bt(local_rot), to_bt(local)), s);
    children.emplace_back(s);
    used.push_back(c);
    c->proxy_ = &p;
  }
  // One collider at the body's origin: Bullet takes its shape directly,
  // which spares the compound's own pass in every contact.
  bool direct = false;
  if (compound->getNumChildShapes() == 1) {
    const btTransform& ct = compound->getChildTransform(0);
    // Squared length below 1e-10 means less than 0.00001 units off. A lone collider raised by 0.5
    // gives 0.25 and keeps the compound, without which its offset would be lost.
    direct = ct.getOrigin().length2() < 1e-10f &&
             ct.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-5f;
  }
  // The object must point at the new shape before the old ones are freed by the assignments below.
  // The compound does not own its children, so the proxy keeps both, also when a child is used
  // directly.
  p.object->setCollisionShape(direct ? compound->getChildShape(0) : compound.get());
  p.shape = std::move(compound);
  p.child_shapes = std::move(children);
  p.colliders = std::move(used);
  p.last_scale = bt.lossy_scale();
  p.offset = rb.center_of_mass();
  rb.apply_settings();
  p.object->setLinearVelocity(v);
  p.object->setAngularVelocity(w);
  place(p);
  p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
  add_object(p);
}

// --- Contacts ---------------------------------------------------------------

void PhysicsWorld::end_contacts(const PhysicsProxy& proxy, const Collider* only) {
  auto& contacts = impl_->contacts;
  std::vector<ContactEntry> ended;
  for (auto it = contacts.begin(); it != contacts.end();) {
    auto belongs = [&](const Ref<Collider>& r) {
      Collider* c = r.get();
      if (!c) return false;
      if (only) return c == only;
      return std::find(proxy.colliders.begin(), proxy.colliders.end(), c) != proxy.colliders.end();
    };
    if (belongs(it->second.a) || belongs(it->second.b)) {
      ended.push_back(std::move(it->second));
      it = contacts.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& e : ended) {
    if (!e.a || !e.b) continue;
    Collider& a = *e.a;
    Collider& b = *e.b;
    if (e.trigger) {
      send_to(a, [&](Component& c) { c.on_trigger_exit(b); });
      if (e.b) send_to(b, [&](Component& c) { c.on_trigger_exit(a); });
    } else {
      send_to(a, [&](Component& c) { c.on_collision_exit(make_collision(b, a, {}, false)); });
      if (e.b)
        send_to(b, [&](Component& c) { c.on_collision_exit(make_collision(a, b, {}, true)); });
    }
  }
}

void PhysicsWorld::dispatch_contacts() {
  auto& impl = *impl_;
  auto& contacts = impl.contacts;
  // The contact list is updated in place: a pair touching step after step
  // keeps its entry (and the capacity of its point list).
  uint64_t stamp = ++impl.contact_stamp;
  int n = impl.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = impl.dispatcher.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    PhysicsProxy* pa = detail::proxy_of(m->getBody0());
    PhysicsProxy* pb = detail::proxy_of(m->getBody1());
    // Asked again because a rule may have changed since Bullet paired the two; such a manifold
    // then yields no events.
    if (!pa || !pb || !impl.pair_allowed(*pa, *pb)) continue;
    // The points of a manifold mostly share their pair of colliders (all of
    // them unless a side is a body of several): its entry is looked up once.
    Collider *last_a = nullptr, *last_b = nullptr;
    ContactEntry* entry = nullptr;
    bool inserted = false;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points that are merely near, and negative distances mean overlap: 0.005
      // and -0.03 count as touching, 0.02 does not.
      if (pt.getDistance() > kTouchDistance) continue;
      Collider* ca = pa->collider_at(pt.m_index0);
      Collider* cb = pb->collider_at(pt.m_index1);
      if (!ca || !cb || is_ignoring(*ca, *cb)) continue;
      bool swap = ca->instance_id() > cb->instance_id();
      if (ca != last_a || cb != last_b) {
        auto [it, added] = contacts.try_emplace(pair_key(*ca, *cb));
        entry = &it->second;
        inserted = added;
        last_a = ca, last_b = cb;
      }
      ContactEntry& e = *entry;
      // Runs at the first point of a pair in this step. Further manifolds of the same pair add
      // points but leave `fresh` alone, so an enter is not turned into a stay by a second lookup.
      if (e.seen != stamp) {
        e.seen = stamp;
        e.fresh = inserted;
        e.points.clear();
        if (!e.a || !e.b) {
          e.a = swap ? cb : ca;
          e.b = swap ? ca : cb;
        }
        e.trigger = pa->trigger || pb->trigger;
      }
      if (!e.trigger) {
        // Bullet's normal points from body 1 toward body 0.
        Vec3 normal = to_vec(pt.m_normalWorldOnB);
        // Stored normals point toward side `a`. If `a` is Bullet's body 1, the direction is
        // reversed; fill_collision reverses it once more for `b`, so either side sees a normal
        // pointing toward itself.
        if (swap) normal = -normal;
        e.points.push_back({to_vec(pt.getPositionWorldOnB()), normal, pt.getDistance()});
      }
    }
  }

  std::vector<ContactEntry> exits;
  auto& events = impl.events;
  events.clear();
  for (auto it = contacts.begin(); it != contacts.end();) {
    if (it->second.seen != stamp) {
      exits.push_back(std::move(it->second));
      it = contacts.erase(it);
    } else {
      // Keys are listed instead of iterators, because a callback may erase entries from the
      // contact list before their turn comes.
      events.push_back({it->first, it->second.fresh});
      ++it;
    }
  }

  for (auto& e : exits) {
    if (!e.a || !e.b) continue;
    Collider& a = *e.a;
    Collider& b = *e.b;
    if (e.trigger) {
      send_to(a, [&](Component& c) { c.on_trigger_exit(b); });
      if (e.a && e.b) send_to(b, [&](Component& c) { c.on_trigger_exit(a); });
    } else {
      send_to(a, [&](Component& c) { c.on_collision_exit(make_collision(b, a, {}, false)); });
      if (e.a && e.b)
        send_to(b, [&](Component& c) { c.on_collision_exit(make_collision(a, b, {}, true)); });
    }
  }
  Collision for_a, for_b;
  for (const auto& ev : events) {
    // A callback may have ended this contact (disabled or destroyed a side).
    auto it = contacts.find(ev.key);
    if (it == contacts.end() || !it->second.a || !it->second.b) continue;
    Ref<Collider> ra = it->second.a, rb = it->second.b;
    bool trigger = it->second.trigger;
    Collider& a = *ra;
    Collider& b = *rb;
    // Looked up anew before the second side is told, as the first callback may have destroyed a
    // collider or ended the contact.
    auto still = [&] { return ra && rb && contacts.count(ev.key); };
    if (trigger) {
      if (ev.enter) {
        send_to(a, [&](Component& c) { c.on_trigger_enter(b); });
        if (still()) send_to(b, [&](Component& c) { c.on_trigger_enter(a); });
      } else {
        send_to(a, [&](Component& c) { c.on_trigger_stay(b); });
        if (still()) send_to(b, [&](Component& c) { c.on_trigger_stay(a); });
      }
    } else {
      // Both sides are filled before either is told: the first callback may erase the entry, after
      // which `it` and its points must not be read.
      fill_collision(for_a, b, a, it->second.points, false);
      fill_collision(for_b, a, b, it->second.points, true);
      if (ev.enter) {
        send_to(a, [&](Component& c) { c.on_collision_enter(for_a); });
        if (still()) send_to(b, [&](Component& c) { c.on_collision_enter(for_b); });
      } else {
        send_to(a, [&](Component& c) { c.on_collision_stay(for_a); });
        if (still()) send_to(b, [&](Component& c) { c.on_collision_stay(for_b); });
      }
    }
  }
}

// --- Stepping ---------------------------------------------------------------

void PhysicsWorld::sync_transforms() const {
  auto& impl = *impl_;
  impl.synced_frame = engine_->time().frame_count();
  std::vector<Collider*> rescaled;
  std::vector<Rigidbody*> rescaled_bodies;
  for (auto& up : impl.proxies) {
    PhysicsProxy& p = *up;
    int layer = p.owner->layer();
    if (layer != p.layer) {
      p.layer = layer;
      impl.remove_object(p);
      impl.add_object(p);
    }
    Transform& t = p.owner->transform();
    // Terrain is left out because its shape is built at scale 1 whatever its transform says.
    if (!p.terrain && !p.colliders.empty() && t.lossy_scale() != p.last_scale) {
      if (p.body)
        rescaled_bodies.push_back(p.body);
      else
        rescaled.push_back(p.colliders[0]);
      continue;
    }
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    if (pos == p.last_position && rot == p.last_rotation) continue;
    if (!impl.place(p)) continue;
    if (p.kind == Kind::Dynamic) {
      // Moved by hand: a teleport.
      p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
      p.object->activate(true);
    } else if (p.kind == Kind::Static) {
      impl.world.updateSingleAabb(p.object.get());
    }
  }
  auto* self = const_cast<PhysicsWorld*>(this);
  // Rebuilding adds and deletes proxies, so it waits until the loop over them is done.
  for (Collider* c : rescaled) self->rebuild(*c);
  for (Rigidbody* b : rescaled_bodies) impl.rebuild_body(*b);
}

void PhysicsWorld::step(float dt) {
  // Written as a negated test so that NaN is turned away along with zero and negative steps.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  auto& impl = *impl_;
  sync_transforms();
  for (auto& up : impl.proxies) {
    PhysicsProxy& p = *up;
    if (p.kind != Kind::Dynamic || !p.body) continue;
    Rigidbody& rb = *p.body;
    if (rb.drag() > 0.0f)
      p.object->setLinearVelocity(p.object->getLinearVelocity() * (1.0f / (1.0f + rb.drag() * dt)));
    if (rb.angular_drag() > 0.0f)
      p.object->setAngularVelocity(p.object->getAngularVelocity() *
                                   (1.0f / (1.0f + rb.angular_drag() * dt)));
  }
  // The listeners are copied so that one may be added or removed from inside the call.
  for (auto* l : std::vector<PhysicsStepListener*>(impl.listeners)) l->before_step(dt);
  for (auto& up : impl.proxies)
    if (up->body) up->pre_step_velocity = to_vec(up->object->getLinearVelocity());
  // Zero substeps makes Bullet advance by exactly `dt` in one go, without saving up time or
  // interpolating poses.
  impl.world.stepSimulation(dt, 0, dt);
  for (auto& up : impl.proxies) {
    PhysicsProxy& p = *up;
    if (p.kind != Kind::Dynamic || !p.body) continue;
    btRigidBody& o = *p.object;
    btVector3 w = o.getAngularVelocity();
    float max_w = p.body->max_angular_velocity();
    // Scales the spin down but keeps its axis: a limit of 7 and a spin of 10 give a factor of 0.7.
    if (w.length2() > max_w * max_w) o.setAngularVelocity(w * (max_w / w.length()));
    const btTransform& tr = o.getWorldTransform();
    Vec3 pos = to_vec(tr.getOrigin());
    Quat rot = glm::normalize(to_quat(tr.getRotation()));
    if (!finite(pos) || !finite(rot)) {
      log::error("physics: '{}' left the simulation with a non-finite pose; it is stopped",
                 p.owner->name());
      // The transform has not been written yet, so it still holds the pose from before the
      // simulation, and the object goes back there.
      impl.place(p);
      o.setLinearVelocity(btVector3(0, 0, 0));
      o.setAngularVelocity(btVector3(0, 0, 0));
      continue;
    }
    // Undoes the offset that place added: an object at (0, 5, 0) with offset (0, 1, 0) and no
    // rotation puts its owner at (0, 4, 0).
    p.owner->transform().set_pose(pos - rot * p.offset, rot);
    // Read back instead of reusing `pos`, since the transform may return slightly rounded values;
    // a difference would look like a teleport at the next sync and wake the body.
    p.last_position = p.owner->transform().position();
    p.last_rotation = p.owner->transform().rotation();
  }
  for (auto* l : std::vector<PhysicsStepListener*>(impl.listeners)) l->after_step(dt);
  impl.dispatching = true;
  // Callbacks come last, when all poses are written and no loop over the proxies is running, so
  // they may attach or detach objects.
  dispatch_contacts();
  impl.dispatching = false;
}

}  // namespace eng
