/*
 * Flies a bullet along a straight line, casting a ray over each frame's stretch so that thin
 * objects are not skipped, and draws its wake. Enabling fixes the origin and direction; update
 * then looks ahead for receivers, casts over the step and either moves on or stops at the hit. The
 * action camera's presets hear of the shot, the detections and the hit along the way. The trail
 * reads the bullet's position and travelled distance in late_update, once the bullet has moved.
 */
#include "kits/actioncam/action_bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/render/lines.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "kits/actioncam/action_camera.h"
#include "kits/actioncam/hit_receiver.h"

namespace kit {

namespace {

// Without an ActionCamera in the scene the calls are simply dropped and the bullet flies on.
// Entries are dereferenced unchecked, so presets() must hold no null.
template <class Fn>
void for_each_preset(eng::Engine& engine, Fn&& fn) {
  if (auto* camera = engine.find_object_of_type<ActionCamera>())
    for (auto& preset : camera->presets()) fn(*preset);
}

}  // namespace

void ActionBullet::on_enable() {
  // Disabling and enabling a bullet in flight must not restart it or report a second shot.
  if (flying_ || ended_) return;
  flying_ = true;
  origin_ = transform().position();
  direction_ = eng::safe_normalize(transform().forward());
  // A unit vector has a squared length of 1, so only a failed normalisation falls below 0.5; the
  // bullet then flies along +Z instead of standing still.
  if (glm::dot(direction_, direction_) < 0.5f) direction_ = {0.0f, 0.0f, 1.0f};
  for_each_preset(engine(), [&](ActionPreset& p) { p.OnShoot(game_object()); });
}

std::optional<eng::RaycastHit> ActionBullet::cast(const eng::PhysicsWorld& physics, glm::vec3 from,
                                                  float distance) const {
  if (!(distance > 0.0f)) return std::nullopt;
  const eng::GameObject* skip = ignore.get();
  for (const auto& h :
       physics.raycast_all(from, direction_, distance, layerMask, eng::QueryTriggers::Ignore)) {
    if (!h.game_object) continue;
    // The bullet's own colliders, and those below it, would otherwise stop it at the muzzle.
    if (h.game_object == &game_object() || h.game_object->is_child_of(game_object())) continue;
    if (skip && (h.game_object == skip || h.game_object->is_child_of(*skip))) continue;
    return h;
  }
  return std::nullopt;
}

// Reports each of the two detections once per flight. The nearer test follows directly on the
// first, so a receiver first seen within targetDetectDistance raises both in the same frame, in
// order. An obstacle in front of the receiver hides it.
void ActionBullet::look_ahead(const eng::PhysicsWorld& physics, glm::vec3 from) {
  if (target_detected_) return;
  auto seen = cast(physics, from, detectionRange);
  BulletHitReceiver* receiver = seen ? find_receiver(seen->game_object) : nullptr;
  if (!receiver) return;
  eng::GameObject& target = receiver->game_object();
  if (!first_detected_) {
    first_detected_ = true;
    for_each_preset(
        engine(), [&](ActionPreset& p) { p.OnFirstDetected(game_object(), target, seen->point); });
  }
  if (seen->distance <= targetDetectDistance) {
    target_detected_ = true;
    for_each_preset(
        engine(), [&](ActionPreset& p) { p.OnTargetDetected(game_object(), target, seen->point); });
  }
}

void ActionBullet::update() {
  if (!flying_ || ended_) return;
  const float dt = engine().time().delta_time();
  // While game time stands still, nothing is cast or reported either.
  if (!(dt > 0.0f)) return;
  const glm::vec3 from = transform().position();
  // The last step is cut to the lifetime left: with lifetime 2, age 1.99 and a frame of 0.02, the
  // bullet moves for 0.01 only, so its reach does not depend on the frame rate.
  const float left = std::max(0.0f, lifetime - age_);
  const float step = muzzleVelocity * std::min(dt, left);
  age_ += dt;
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (physics) {
    look_ahead(*physics, from);
    if (auto hit = cast(*physics, from, step)) {
      transform().set_position(hit->point);
      travelled_ += hit->distance;
      if (BulletHitReceiver* receiver = find_receiver(hit->game_object)) {
        eng::GameObject& target = receiver->game_object();
        // The presets and the receiver are called before end(), while the bullet object still
        // exists.
        for_each_preset(engine(),
                        [&](ActionPreset& p) { p.OnTargetHit(game_object(), target, hit->point); });
        receiver->OnBulletHit(hit->point, direction_);
      }
      end();
      return;
    }
  }
  transform().set_position(from + direction_ * step);
  travelled_ += step;
  if (age_ >= lifetime) end();
}

void ActionBullet::end() {
  if (ended_) return;
  // Set before the hook and the destroy call, so that on_destroy finds the flight closed and
  // OnFlightEnd runs once.
  ended_ = true;
  flying_ = false;
  OnFlightEnd();
  if (!game_object().destroyed()) engine().destroy(game_object());
}

void ActionBullet::on_destroy() {
  // Covers a bullet removed from outside in mid-flight, which never went through end().
  if (ended_) return;
  ended_ = true;
  flying_ = false;
  OnFlightEnd();
}

// --- The wake ----------------------------------------------------------------

void BulletTrail::awake() {
  auto* line = game_object().get_component<eng::LineRenderer>();
  if (!line) {
    auto material =
        eng::Material::create("BulletWake", eng::Color::white, eng::Shading::Transparent);
    material->set_texture("_MainTex", eng::soft_line_texture());
    material->double_sided = true;
    game_object().add_component<eng::MeshRenderer>(nullptr, material);
    line = &game_object().add_component<eng::LineRenderer>();
  }
  line->use_world_space = true;
  line->start_width = width;
  // Positions run from head to tail, so the wake narrows to a quarter of its width and fades out
  // towards the back.
  line->end_width = width * 0.25f;
  line->start_color = color;
  line->end_color = eng::Color{color.r, color.g, color.b, 0.0f};
  line_ = line;

  auto& puffs = engine().create("Vapour", &game_object());
  eng::ParticleSettings s = eng::preset_settings(eng::ParticlePreset::Smoke);
  s.looping = false;
  s.play_on_awake = false;
  // With no rate and no bursts, puffs come only from the emit calls in late_update. World space
  // leaves them hanging where they were born while the emitter moves on with the bullet.
  s.rate_over_time = 0.0f;
  s.bursts.clear();
  s.simulation_space = eng::SimulationSpace::World;
  s.max_particles = 800;
  s.start_lifetime = eng::RandomRange(vapourLife * 0.7f, vapourLife * 1.3f);
  s.start_speed = eng::RandomRange(0.05f, 0.3f);
  s.start_size = eng::RandomRange(vapourSize * 0.6f, vapourSize * 1.2f);
  s.gravity_modifier = 0.0f;
  s.wind = glm::vec3(0.0f);
  s.shape.type = eng::EmitShape::Sphere;
  s.shape.radius = 0.004f;
  s.start_color = eng::Color{1.0f, 1.0f, 1.0f, 0.45f};
  s.color_over_lifetime = eng::ColorGradient{{0.0f, eng::Color{1, 1, 1, 1}},
                                             {0.2f, eng::Color{1, 1, 1, 0.8f}},
                                             {1.0f, eng::Color{1, 1, 1, 0.0f}}};
  s.size_over_lifetime = eng::AnimationCurve::linear(0.0f, 1.0f, 1.0f, 4.0f);
  puffs.add_component<eng::MeshRenderer>(nullptr, eng::preset_material(eng::ParticlePreset::Smoke));
  auto& system = puffs.add_component<eng::ParticleSystem>(s);
  vapour_ = &system;
}

void BulletTrail::late_update() {
  eng::GameObject* parent = game_object().parent();
  ActionBullet* bullet = parent ? parent->get_component<ActionBullet>() : nullptr;
  eng::LineRenderer* line = line_.get();
  if (!bullet || !line) return;
  if (!bullet->flying()) {
    line->set_positions({});
    return;
  }
  const glm::vec3 head = parent->transform().position();
  // Keeps the tail from reaching back behind the origin: with length 10 and 3 travelled, the line
  // is 3 long.
  const float back = std::min(length, bullet->travelled());
  line->set_positions({head, head - bullet->direction() * back});
  eng::ParticleSystem* puffs = vapour_.get();
  if (!puffs || !(spacing > 0.0f)) return;
  // Puffs along the stretch flown since the last one, at most a few
  // hundred a frame (a long frame at full speed).
  int budget = 300;
  while (emitted_at_ + spacing <= bullet->travelled() && budget-- > 0) {
    emitted_at_ += spacing;
    puffs->transform().set_position(bullet->origin() + bullet->direction() * emitted_at_);
    puffs->emit(1);
  }
  // Drops what the budget could not cover, so no backlog passes to the next frame. With a spacing
  // of 0.5 and 200 flown in one frame, 300 puffs fill the first 150 and the other 50 stay bare.
  if (budget <= 0) emitted_at_ = bullet->travelled();
  puffs->transform().set_position(head);
}

}  // namespace kit
