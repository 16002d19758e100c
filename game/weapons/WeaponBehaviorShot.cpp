// The shot itself: the aim ray, spread, hits, melee sweeps and projectiles.

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "game/animals/Animal.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/weapons/BulletCameraShot.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/ShotTargets.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_body.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon_effects.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/player/first_person_player.h"

// ============================================================================
// [SECTION] The shot
// ============================================================================

namespace {

// The first hit along a ray that is not the shooter's own body.
std::optional<eng::RaycastHit> cast_ray(const eng::PhysicsWorld& physics, glm::vec3 origin,
                                        glm::vec3 direction, float range, uint32_t mask,
                                        const eng::GameObject* shooter) {
  // The single cast settles most shots; the costlier list of hits is asked for when the nearest
  // one belongs to the shooter.
  auto hit = physics.raycast(origin, direction, range, mask, eng::QueryTriggers::Ignore);
  if (!hit || !shooter || !hit->game_object ||
      !(hit->game_object == shooter || hit->game_object->is_child_of(*shooter)))
    return hit;
  // The first foreign entry is taken as it comes, so this depends on raycast_all() listing hits
  // from near to far.
  for (const auto& h :
       physics.raycast_all(origin, direction, range, mask, eng::QueryTriggers::Ignore))
    if (h.game_object && h.game_object != shooter && !h.game_object->is_child_of(*shooter))
      return h;
  return std::nullopt;
}

}  // namespace

// Gives a forward direction with a random sideways offset, in world space and not normalized. A
// shotSpread of 0.06 becomes 0.02 when zoomed, or 0.012 for a selectable weapon in semi; unzoomed
// it is 0.06, or 0.03 in semi. Crouching takes a further quarter off.
glm::vec3 WeaponBehavior::spray_direction() {
  const bool selectable_semi = fireModeSelectable && semiAuto;
  float s = shotSpread;
  if (zoomed() && !meleeWeapon())
    s = selectable_semi ? s / 5.0f : s / 3.0f;
  else
    s = selectable_semi ? s * 0.5f : s;
  const float amount = (movement_ && movement_->crouched) ? s * 0.75f : s;
  float g = 1.0f;
  // Up to shotsBeforeRecoil the spread is a flat 1.2 times, then it grows with the run of shots.
  // With a threshold of 4 and aimDirRecoilIncrease at 2, the fifth shot gives 2 to the power 0.6,
  // about 1.5, and the seventh 4 to the power 0.6, about 2.3.
  if (useRecoilIncrease)
    g = bulletsJustFired > shotsBeforeRecoil
            ? std::pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1),
                       1.2f / aimDirRecoilIncrease)
            : 1.2f;
  const float u = random(0.0f, 1.0f), v = random(0.0f, 1.0f);
  // Each sideways part lies between minus and plus g * amount against a forward part of 1, so 0.05
  // is at most about 3 degrees on one axis.
  const glm::vec3 local{g * amount * (1.0f - 2.0f * u), g * amount * (1.0f - 2.0f * v), 1.0f};
  return transform().transform_direction(local);
}

// Turns the pellet's spray into a direction from the player's eye height to the point the camera
// is aiming at, so a shot that leaves the body still lands under the view. It can also set off the
// kill shot, so calling it is not free of effects.
glm::vec3 WeaponBehavior::aim_pellet(glm::vec3 direction) {
  if (!camera_ || !playerObj) return eng::safe_normalize(direction);
  const eng::Transform& cam = camera_->transform();
  const eng::Transform& body = playerObj->transform();
  const glm::vec3 eye = body.position() + body.up() * 0.8f;
  const glm::vec3 fwd = cam.forward();
  // The aim point when the ray meets nothing. The two directions add up to a length of about 2
  // when they agree, which puts it some 40 units out.
  glm::vec3 aim = cam.position() + (fwd + direction) * 20.0f;
  if (auto* physics = engine().find_service<eng::PhysicsWorld>()) {
    // Starts as far in front of the camera as the eye is from it. With the camera 3 units behind
    // the player, that skips whatever stands between the two.
    const glm::vec3 origin = cam.position() + fwd * glm::distance(cam.position(), eye);
    auto hit = cast_ray(*physics, origin, fwd + direction, range, bulletMask, playerObj.get());
    if (hit) {
      aim = hit->point;
      if (Goldenbulletscript && hit->root) kill_shot(*hit->root, hit->point);
    } else if (fire_source_) {
      fire_source_->pitch = 1.0f;
    }
  }
  return eng::safe_normalize(aim - eye);
}

// Hands a lethal shot over to the bullet camera. It does nothing unless the root is an Animal that
// is ready for it and still alive, and the script really is a BulletCameraShot. aim_pellet() and
// hit_scan() can both call it for one pellet.
void WeaponBehavior::kill_shot(eng::GameObject& root, glm::vec3 point) {
  auto* animal = root.get_component<Animal>();
  auto* shot = dynamic_cast<BulletCameraShot*>(Goldenbulletscript.get());
  if (!animal || !shot || !animal->isreadyforkillshot || animal->death()) return;
  shot->SetFollow(true);
  spawnShell = false;
  shot->Shoot(point);
  if (fire_source_) fire_source_->pitch = 0.1f;
  // Marked dead now, before the bullet lands, so a later call for the same animal is turned away
  // by the death test above.
  animal->set_death(true);
  root.set_layer(0);
  if (switcher_) {
    switcher_->HideScope();
    switcher_->ResetScope();
  }
  eng::log::info("kill shot: {}", root.name());
}

// Resolves an instant shot. In third person the ray runs from the eye along look_direction; in
// first person it runs from the camera along the spray, and look_direction is not used.
void WeaponBehavior::hit_scan(glm::vec3 direction, glm::vec3 look_direction) {
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics || !camera_) return;
  const eng::Transform& cam = camera_->transform();
  const eng::GameObject* shooter = playerObj.get();
  if (third_person() && playerObj) {
    const eng::Transform& body = playerObj->transform();
    const glm::vec3 eye = body.position() + body.up() * 0.8f;
    if (auto hit = cast_ray(*physics, eye, look_direction, range, bulletMask, shooter)) {
      if (Goldenbulletscript && hit->root) kill_shot(*hit->root, hit->point);
      hit_object(*hit, look_direction, false);
    }
    if (useTracers && effects_ && body_ && body_->tpWeaponModel) {
      const eng::Transform& gun = body_->tpWeaponModel->transform();
      effects_->BulletTracers(look_direction, gun.position() + gun.up() * 0.2f, tracerDistTp, 0.0f,
                              true);
    }
    return;
  }
  const bool dz = look_ && look_->dzAiming;
  const glm::vec3 ray_dir = dz ? weaponLookDirection + direction : direction;
  // Not normalized: a unit vector plus one of about that length comes to around 2 when they agree.
  // hit_object() multiplies its push by this, so normalizing here would weaken the push on loose
  // bodies.
  const glm::vec3 hit_dir = weaponLookDirection + direction;
  if (auto hit = cast_ray(*physics, cam.position(), ray_dir, range, bulletMask, shooter)) {
    // The aim ray leaves from further forward and bisects the camera and the
    // barrel, so at a small target it can pass over the animal that this
    // ray strikes: the bullet that hits is the one the kill shot follows.
    // Decided before the hit lands, which would otherwise finish the animal
    // unseen.
    if (Goldenbulletscript && hit->root) kill_shot(*hit->root, hit->point);
    hit_object(*hit, hit_dir, false);
    // Water is struck as a surface first, then a second ray goes on from that point with
    // liquidMask. Its hit is passed as a second cast, so the splash is shown but no impact effect
    // or mark for what lies below.
    if (hit->game_object && hit->game_object->compare_tag("Water"))
      if (auto under = cast_ray(*physics, hit->point, direction, range, liquidMask, shooter))
        hit_object(*under, hit_dir, true);
  }
  if (useTracers && effects_) {
    const glm::vec3 start = cam.position() + cam.right() * tracerOffset.x +
                            cam.up() * tracerOffset.y + cam.forward() * smokeForward +
                            weaponLookDirection * tracerOffset.z;
    effects_->BulletTracers(hit_dir, start, tracerDist, tracerSwimDist, true);
  }
}

// Tries a thick sweep first, which forgives a blow slightly off target, and falls back to a thin
// ray. The offhand blow uses its own reach.
void WeaponBehavior::melee_sweep(glm::vec3 direction, bool offhand) {
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics || !camera_) return;
  const eng::Transform& cam = camera_->transform();
  const float reach = offhand ? offhandMeleeRange : range;
  const float height_mod = movement_ ? movement_->playerHeightMod : 0.0f;
  const float radius = 0.3f * (movement_ ? movement_->radius : 0.4f);
  const bool tp = third_person();
  const float zoom = camera_control_ ? camera_control_->zoomDistance : 0.0f;
  const glm::vec3 dir = tp ? cam.forward() : weaponLookDirection + direction;
  // In third person the camera's distance is added, as the sweep starts at the camera. A reach of
  // 2 with a height modifier of 0.5 gives 2.5, and a zoomDistance of 3 makes that 5.5.
  const float sweep = (tp ? reach + zoom : reach) + reach * height_mod * 0.5f;
  auto hit = physics->sphere_cast(cam.position(), radius, dir, sweep, bulletMask,
                                  eng::QueryTriggers::Ignore);
  const eng::GameObject* shooter = playerObj.get();
  // A sweep stopped by the player's own body is thrown away; the ray below can look past it,
  // because cast_ray() skips the shooter.
  if (hit && hit->game_object && shooter &&
      (hit->game_object == shooter || hit->game_object->is_child_of(*shooter)))
    hit.reset();
  if (!hit)
    hit = cast_ray(*physics, cam.position(), dir, tp ? reach + zoom : reach, bulletMask, shooter);
  if (hit) hit_object(*hit, tp ? cam.forward() : direction, false);
}

// Takes a pooled object, places it before the camera or the body, and sets up whichever of arrow,
// rigid body and grenade it carries. The draw built up in draw_and_release() scales the damage,
// force and fuse, and is spent at the end.
void WeaponBehavior::launch_projectile(glm::vec3 direction, glm::vec3 look_direction) {
  if (!pool_ || !camera_ || !playerObj) return;
  const bool dz = look_ && look_->dzAiming;
  const bool tp = third_person();
  const float d = dz ? 0.5f : projSpawnForward;
  glm::vec3 position;
  glm::quat rotation;
  if (!tp) {
    const eng::Transform& cam = camera_->transform();
    position = cam.position() + cam.forward() * d;
    rotation = cam.rotation();
  } else {
    const eng::Transform& body = playerObj->transform();
    position = body.position() + body.forward() * d + body.up() * 0.8f;
    rotation = body.rotation();
  }
  eng::GameObject* projectile = pool_->SpawnPooledObj(projectilePoolIndex, position, rotation);
  if (!projectile) return;
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  // The projectile appears close to the player, so without this it could collide with the capsule
  // as it leaves.
  if (physics && movement_ && movement_->capsule())
    for (eng::Collider* c : projectile->get_components_in_children<eng::Collider>(true))
      physics->ignore_collision(*c, *movement_->capsule());
  const float draw = fireHoldMult;
  // The callbacks run after this function has returned, so they hold a reference and test it
  // before touching the weapon.
  eng::Ref<WeaponBehavior> self(this);
  if (auto* arrow = projectile->get_component<kit::ArrowObject>()) {
    // The fields are filled in before InitializeProjectile(). Half a draw with a damageAdd of 40
    // adds 20.
    arrow->extraDamage = arrow->damageAdd * draw;
    arrow->speedFactor = draw;
    arrow->objectPoolIndex = projectilePoolIndex;
    auto* eye_cam = camera_->get_component<eng::Camera>();
    const bool near_eye = (eye_cam && eye_cam->near_clip < 0.1f) || tp;
    arrow->visibleDelay = near_eye && !dz ? 0.2f : 0.0f;
    arrow->hit = [self, direction](const eng::RaycastHit& hit, float) {
      if (self) self->hit_object(hit, direction, false);
    };
    arrow->InitializeProjectile();
  }
  if (auto* body = projectile->get_component<eng::Rigidbody>()) {
    // A pooled object can still carry the motion of its last flight, which would add to the
    // impulse below.
    body->set_velocity(glm::vec3(0.0f));
    body->set_angular_velocity(glm::vec3(0.0f));
    // With a projectileForce of 30 and a minimumProjForce of 5, half a draw gives 20, and even no
    // draw gives the 5.
    const float f =
        pullProjectileForce ? projectileForce * draw + minimumProjForce : projectileForce;
    body->add_force((tp ? look_direction : direction) * f, eng::ForceMode::Impulse);
    if (projRotUp > 0.0f || projRotSide > 0.0f) {
      body->set_max_angular_velocity(10.0f);
      body->add_relative_torque(
          {random(projRotUp, 1.5f * projRotUp), random(projRotSide, 1.5f * projRotSide), 0.0f},
          eng::ForceMode::Impulse);
    }
  }
  if (auto* grenade = projectile->get_component<kit::GrenadeObject>()) {
    // Holding on burns the fuse: with a fuseTime of 4, a draw of 0.75 leaves 4 * 0.25 + 0.2 = 1.2
    // seconds, and a full draw 0.2.
    grenade->fuseTime = fuseTime * (1.0f - draw) + 0.2f;
    grenade->objectPoolIndex = projectilePoolIndex;
    // A blast has no ray, so a hit is put together from the collider. Setting damageAmt first and
    // passing a second cast makes hit_object() keep a positive blast amount and leave out the
    // impact effects.
    grenade->blast = [self](eng::Collider& c, float amount) {
      if (!self) return;
      eng::RaycastHit hit;
      hit.collider = &c;
      hit.game_object = &c.game_object();
      hit.root = &c.game_object().root();
      hit.rigidbody = c.attached_rigidbody();
      hit.point = c.transform().position();
      self->damageAmt = amount;
      self->hit_object(hit, glm::vec3(0.0f, 1.0f, 0.0f), true);
    };
    grenade->InitializeGrenade();
  }
  // Cleared so the next draw starts from nothing.
  fireHoldTimer = fireHoldMult = 0.0f;
}

// Applies one hit in four steps: push, damage by layer, effects, and the animals by tag.
// hit_scan(), melee_sweep() and the projectile callbacks all end here. A second cast keeps a
// positive damageAmt already set and shows no effects.
void WeaponBehavior::hit_object(const eng::RaycastHit& hit, glm::vec3 direction, bool second_cast) {
  if (!hit.game_object) return;
  eng::GameObject& object = *hit.game_object;
  eng::GameObject& root = hit.root ? *hit.root : object.root();
  const bool melee = meleeWeapon() || offhand_shot_;
  // 1. A push for loose bodies.
  if (hit.rigidbody && hit.rigidbody->use_gravity() && !hit.rigidbody->is_kinematic()) {
    const float step = engine().time().physics_step();
    // Scaled by the physics step: at 0.02 seconds the force is divided by 2, so a force of 100
    // pushes with 50 for a unit direction.
    hit.rigidbody->add_force_at_position(direction * static_cast<float>(force) / (step * 100.0f),
                                         hit.point);
  }
  // 2. The rig's creatures and props, by layer.
  if (!second_cast || damageAmt <= 0.0f)
    damageAmt = offhand_shot_ ? offhandMeleeDamage : static_cast<float>(damage);
  const glm::vec3 attacker = camera_ ? camera_->transform().position() : hit.point;
  bool marked = false;
  // Damages the first component of a wanted kind and stops there, so one call hurts at most one
  // target. Creatures whose AI is off are passed over.
  auto damage_kind = [&](std::initializer_list<ShotTarget::Kind> kinds, bool creature) {
    for (const auto& c : object.components()) {
      auto* target = dynamic_cast<ShotTarget*>(c.get());
      if (!target) continue;
      bool wanted = false;
      for (auto k : kinds) wanted = wanted || target->shot_kind() == k;
      if (!wanted || (creature && !target->ai_enabled())) continue;
      target->ApplyDamage(damageAmt, direction, attacker, &transform(), true, false);
      marked = true;
      return;
    }
  };
  const int layer = object.layer();
  if (layer == kCreatureLayer) {
    // Two separate calls, so an object carrying both kinds takes damage through each. The props
    // further down share one call and so take it once.
    damage_kind({ShotTarget::Kind::CharacterDamage}, true);
    damage_kind({ShotTarget::Kind::LocationDamage}, true);
  } else if (layer == kBreakableLayer) {
    damage_kind({ShotTarget::Kind::BreakableProp}, false);
  } else if (layer == 0) {
    damage_kind({ShotTarget::Kind::FallingFruit}, false);
    damage_kind(
        {ShotTarget::Kind::BreakableProp, ShotTarget::Kind::ExplosiveProp, ShotTarget::Kind::Mine},
        false);
  }
  if (marked && player_) player_->UpdateHitTime();
  // 3. Impact effects and marks.
  if (!second_cast && effects_) {
    if (object.compare_tag("Flesh") || object.compare_tag("Animal")) {
      // FireOneShot() clears hitCount, so eight pellets in one animal show a single impact, and
      // flesh gets no bullet marks.
      if (++hitCount == 1)
        effects_->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
    } else {
      effects_->ImpactEffects(hit.collider, hit.point, false, melee, hit.normal);
      if (!(hit.collider && hit.collider->is_trigger())) effects_->BulletMarks(hit, melee);
    }
  } else if (!second_cast && (object.compare_tag("Flesh") || object.compare_tag("Animal"))) {
    ++hitCount;
  }
  // 4. The animals, by the root's tag.
  // A survival animal stands inside its level's object: its own tag counts.
  if (root.compare_tag("Flesh") || object.compare_tag("Flesh")) {
    // Not held back by hitCount: each pellet that lands counts here, unlike the effects above.
    if (auto* health = object.get_component<Health_Bar_Decreas>()) health->HealthStatus();
  } else if (root.compare_tag("Animal")) {
    // The amount is a constant, so the weapon's own damage figure makes no difference to these
    // animals.
    if (auto* animal = root.get_component<kit::Animal>())
      animal->damage(glm::vec3(0.0f, 1.0f, 0.0f), kAnimalHitDamage);
  }
}

// One shot from start to finish: the swing or kick, the cost in rounds, then a pass per pellet.
// Being a routine it can sleep between these, which is why a melee blow lands some time after its
// clip starts.
eng::Routine WeaponBehavior::FireOneShot() {
  // Copied because the member can change while the routine sleeps; it is written back before the
  // pellets, since hit_object() reads the member.
  const bool offhand = offhand_shot_;
  if (offhand && sprint_at_strike_) co_await eng::wait_seconds(0.15);
  hitCount = 0;
  const bool melee = meleeWeapon() || offhand;
  if (melee) {
    // Ordinary swings alternate through swingSide. A possible backstab forces the right-hand one,
    // and the offhand blow uses the left camera clip without disturbing the order.
    const bool left = offhand || (!swingSide && !(player_ && player_->canBackstab));
    if (left) {
      rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingLeft", 1.6f, 0.35f);
      if (!offhand) {
        rewind_cross_fade(weapon_anim_.get(), "MeleeSwingLeft", fireAnimSpeed, 0.1f);
        swingSide = true;
      } else {
        rewind_cross_fade(weapon_anim_.get(), "Melee", meleeAnimSpeed, 0.1f);
      }
    } else {
      rewind_cross_fade(camera_anim_.get(), "CameraMeleeSwingRight", 1.7f, 0.35f);
      rewind_cross_fade(weapon_anim_.get(), "MeleeSwingRight", fireAnimSpeed, 0.1f);
      swingSide = false;
    }
    co_await eng::wait_seconds(offhand ? offhandMeleeDelay : meleeSwingDelay);
  } else {
    if (useWeaponKick) {
      rewind_cross_fade(weapon_anim_.get(), "Fire", fireAnimSpeed, fireAnimFadeSpeed);
      WeaponKick();
    }
    // One round per shot, however many pellets it throws. Weapons that reload pay from the
    // magazine, the others from the spares, and neither goes below zero.
    if (doReload)
      bulletsLeft = std::max(bulletsLeft - 1, 0);
    else
      ammo = std::max(ammo - 1, 0);
    // trigger() compares this count with burstShots to end the burst.
    if (burstFire && !semiAuto) ++burstShotsFired;
  }
  offhand_shot_ = offhand;
  for (int pellet = 0; pellet < projectileCount; ++pellet) {
    // Spread is drawn anew for each pellet, and aim_pellet() then turns it into the eye's line, so
    // both directions belong to the same pellet.
    const glm::vec3 direction = spray_direction();
    const glm::vec3 look_direction = aim_pellet(direction);
    if (melee) {
      melee_sweep(direction, offhand);
      // An offhand blow strikes once, even on a weapon whose own shot has many pellets.
      if (offhand) break;
    } else if (projectilePoolIndex == 0) {
      hit_scan(direction, look_direction);
    } else {
      launch_projectile(direction, look_direction);
    }
  }
}
