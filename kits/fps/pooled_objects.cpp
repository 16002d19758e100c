/*
 * Runs the short lives of pooled shells, arrows and grenades. Enabling one only clears its flags;
 * an Initialize call then stamps the start time and sets it live, and update() counts its age from
 * that stamp until it goes back to the pool. In between, a shell sounds on its first contact, an
 * arrow sweeps its path for something to stick in, and a grenade explodes and deals damage that
 * fades with distance. Arrow hits and blast damage leave through callbacks, so the damage itself
 * is applied elsewhere.
 */
#include "kits/fps/pooled_objects.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "kits/fps/tarn_object_pool.h"

namespace kit {

namespace {

void play_at(eng::GameObject& o, const std::shared_ptr<const eng::AudioClip>& clip, float volume) {
  if (!clip) return;
  // The source is added on first use and stays on the object, so later flights of the same pooled
  // object reuse it.
  auto* source = o.get_component<eng::AudioSource>();
  if (!source) {
    source = &o.add_component<eng::AudioSource>();
    source->spatial_blend = 1.0f;
    source->max_distance = 40.0f;
    source->rolloff = eng::AudioRolloff::Linear;
  }
  source->play_one_shot(clip, volume);
}

// Back to the pool that made it (or just put away when there is none).
void put_back(eng::Component& c, int index) {
  if (TarnObjectPool* pool = TarnObjectPool::find(c.engine()))
    pool->RecycleObj(index, c.game_object());
  else
    c.game_object().set_active(false);
}

void show(eng::GameObject& o, bool on) {
  for (auto* r : o.get_components_in_children<eng::MeshRenderer>(true)) r->set_enabled(on);
}

}  // namespace

// --- ShellEjection -------------------------------------------------------------

ShellEjection::ShellEjection(const ShellEjection& o)
    : Component(o),
      rotateUp(o.rotateUp),
      rotateSide(o.rotateSide),
      duration(o.duration),
      landSound(o.landSound),
      landVolume(o.landVolume) {}

// Because enabling clears live_, InitializeShell() has to come after the object is activated; in
// the other order update() would ignore the shell and it would not be recycled.
void ShellEjection::on_enable() {
  live_ = false;
  landed_ = false;
}

void ShellEjection::InitializeShell() {
  if (!RBComponent) RBComponent = game_object().get_component<eng::Rigidbody>();
  start_time_ = engine().time().time();
  live_ = true;
  landed_ = false;
  if (RBComponent) {
    // A tumble about up and sideways, turns per second up to the settings.
    eng::Random& rng = engine().random();
    float up = std::isfinite(rotateUp) ? rotateUp : 0.0f;
    float side = std::isfinite(rotateSide) ? rotateSide : 0.0f;
    glm::vec3 spin = transform().up() * rng.range(0.5f, 1.0f) * up +
                     transform().right() * rng.range(0.5f, 1.0f) * side;
    RBComponent->set_max_angular_velocity(40.0f);
    // With a setting of 0.25 the random factor gives 0.125 to 0.25, and times 8 pi that is about
    // 3.1 to 6.3 rad/s around that axis, well under the cap of 40 set just before.
    RBComponent->set_angular_velocity(spin * 2.0f * eng::kPi * 4.0f);
  }
}

void ShellEjection::update() {
  if (!live_) return;
  if (engine().time().time() - start_time_ >= (std::isfinite(duration) ? duration : 5.0f))
    recycle();
}

void ShellEjection::on_collision_enter(const eng::Collision&) {
  if (!live_ || landed_) return;
  landed_ = true;
  play_at(game_object(), landSound, landVolume);
}

// Motion is cleared before the return so that the next use of this body does not start with the
// old flight's speed and spin.
void ShellEjection::recycle() {
  live_ = false;
  if (RBComponent) {
    RBComponent->set_velocity(glm::vec3(0.0f));
    RBComponent->set_angular_velocity(glm::vec3(0.0f));
  }
  put_back(*this, objectPoolIndex);
}

// --- ArrowObject ------------------------------------------------------------------

ArrowObject::ArrowObject(const ArrowObject& o)
    : Component(o),
      damage(o.damage),
      damageAdd(o.damageAdd),
      lifetime(o.lifetime),
      hitSound(o.hitSound) {}

void ArrowObject::on_enable() {
  live_ = false;
  stuck_ = false;
}

void ArrowObject::InitializeProjectile() {
  start_time_ = engine().time().time();
  // The first sweep in update() starts here, so the arrow must already stand at its launch point
  // when this is called.
  last_position_ = transform().position();
  live_ = true;
  stuck_ = false;
  // Undoes the kinematic state left by an earlier hit; without it a reused arrow would not fly.
  if (auto* rb = game_object().get_component<eng::Rigidbody>()) rb->set_is_kinematic(false);
  show(game_object(), !(visibleDelay > 0.0f));
}

void ArrowObject::update() {
  if (!live_) return;
  double age = engine().time().time() - start_time_;
  if (age >= (std::isfinite(lifetime) ? lifetime : 12.0)) {
    recycle();
    return;
  }
  // A stuck arrow still reaches this, so one that hits before its delay ends is shown on time.
  // Zeroing the delay makes it happen once.
  if (visibleDelay > 0.0f && age >= visibleDelay) {
    show(game_object(), true);
    visibleDelay = 0.0f;
  }
  if (stuck_) return;
  auto* rb = game_object().get_component<eng::Rigidbody>();
  glm::vec3 now = transform().position();
  // Point along the flight.
  if (rb && glm::length(rb->velocity()) > 0.5f)
    transform().set_rotation(eng::look_rotation(rb->velocity()));
  // What it passed through since the last frame.
  glm::vec3 step = now - last_position_;
  float len = glm::length(step);
  auto* world = engine().find_service<eng::PhysicsWorld>();
  // The sweep between two frames catches thin things a fast arrow would skip over. The minimum
  // length also keeps step / len from dividing by zero.
  if (world && len > 1e-4f) {
    for (const eng::RaycastHit& h : world->raycast_all(
             last_position_, step / len, len, eng::kAllLayers, eng::QueryTriggers::Ignore)) {
      if (h.game_object &&
          (h.game_object == &game_object() || h.game_object->is_child_of(game_object())))
        continue;
      // The first hit that is not the arrow or one of its children wins, and the flag ends further
      // sweeps, so `hit` is called at most once per flight.
      stuck_ = true;
      if (rb) {
        rb->set_velocity(glm::vec3(0.0f));
        rb->set_is_kinematic(true);
      }
      transform().set_position(h.point);
      // As a child of what it struck, the arrow moves along with it; recycle() detaches it again
      // before the pool takes it back.
      game_object().set_parent(h.game_object, true);
      play_at(game_object(), hitSound, 0.8f);
      // At half draw with the defaults, 50 base plus 25 extra gives 75.
      float total = (std::isfinite(damage) ? damage : 0.0f) +
                    (std::isfinite(extraDamage) ? extraDamage : 0.0f);
      if (hit) hit(h, total);
      break;
    }
  }
  last_position_ = transform().position();
}

void ArrowObject::recycle() {
  live_ = false;
  game_object().set_parent(nullptr, true);
  put_back(*this, objectPoolIndex);
}

// --- GrenadeObject ----------------------------------------------------------------

GrenadeObject::GrenadeObject(const GrenadeObject& o)
    : Component(o),
      fuseTime(o.fuseTime),
      radius(o.radius),
      damage(o.damage),
      explosionSound(o.explosionSound),
      blastDust(o.blastDust),
      blastSmoke(o.blastSmoke),
      blastDustCount(o.blastDustCount),
      blastSmokeCount(o.blastSmokeCount) {}

void GrenadeObject::on_enable() {
  live_ = false;
  exploded_ = false;
}

void GrenadeObject::InitializeGrenade() {
  start_time_ = engine().time().time();
  live_ = true;
  exploded_ = false;
}

void GrenadeObject::update() {
  if (!live_) return;
  double age = engine().time().time() - start_time_;
  if (!exploded_ && age >= (std::isfinite(fuseTime) ? std::max(0.0f, fuseTime) : 2.0f)) explode();
  // The smoke clears a moment after the blast.
  if (exploded_ && age >= fuseTime + 1.0) {
    live_ = false;
    put_back(*this, objectPoolIndex);
  }
}

void GrenadeObject::explode() {
  exploded_ = true;
  show(game_object(), false);
  play_at(game_object(), explosionSound, 1.0f);
  const glm::vec3 at = transform().position();
  // The dust bursts upwards (the preset throws along +Z).
  const glm::quat up = eng::look_rotation(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  if (blastDust) {
    blastDust->transform().set_pose(at, up);
    blastDust->emit(std::max(0, blastDustCount));
  }
  if (blastSmoke) {
    blastSmoke->transform().set_pose(at, up);
    blastSmoke->emit(std::max(0, blastSmokeCount));
  }
  auto* world = engine().find_service<eng::PhysicsWorld>();
  float reach = std::isfinite(radius) ? std::max(0.0f, radius) : 0.0f;
  // Sound and particles have already played by now, so a zero radius still gives a visible blast
  // without damage; leaving here also protects the division by reach below.
  if (!world || reach <= 0.0f) return;
  glm::vec3 centre = transform().position();
  for (eng::Collider* c : world->overlap_sphere(centre, reach)) {
    if (!c || &c->game_object() == &game_object()) continue;
    // Distance is taken to the object's origin, not its nearest surface. With radius 6 and damage
    // 200, an origin 3 metres away gets 100, and one at 6 metres or beyond gets 0 and no callback,
    // even if its collider overlaps the sphere.
    float d = glm::length(c->transform().position() - centre);
    float amount = (std::isfinite(damage) ? damage : 0.0f) * eng::clamp01(1.0f - d / reach);
    if (blast && amount > 0.0f) blast(*c, amount);
  }
}

}  // namespace kit
