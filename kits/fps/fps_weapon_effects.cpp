/*
 * Produces the visible and audible traces of a shot. awake() builds one blood and one dust emitter
 * as children, each with its own audio source, and ImpactEffects() moves the matching one to the
 * hit and fires it. BulletMarks() keeps its quads in marks_ and reuses them in turn through
 * next_mark_ once the limit is reached. BulletTracers() keeps nothing and hands each tracer to the
 * engine.
 */
#include "kits/fps/fps_weapon_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/render/lines.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/shapes.h"
#include "kits/fps/fps_movement.h"
#include "kits/player/first_person_player.h"

namespace kit {

namespace {

bool finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks the object and all its ancestors, so a hit on an untagged limb of a tagged creature still
// counts as flesh.
bool is_creature(const eng::GameObject& o) {
  for (const eng::GameObject* p = &o; p; p = p->parent())
    if (p->compare_tag("Flesh") || p->compare_tag("Animal")) return true;
  return false;
}

// +Z along `normal`.
glm::quat facing(glm::vec3 normal) {
  glm::vec3 n = eng::safe_normalize(normal);
  // A normalized vector has length 1, so anything under 0.5 means the normal had no direction;
  // straight up stands in for it.
  if (glm::length(n) < 0.5f) n = eng::kVecUp;
  // A look rotation needs an up vector that is not parallel to its direction. Within about 8
  // degrees of vertical, forward is used instead.
  glm::vec3 up = std::fabs(n.y) > 0.99f ? eng::kVecForward : eng::kVecUp;
  return eng::look_rotation(n, up);
}

}  // namespace

void FpsWeaponEffects::awake() {
  auto make = [&](const char* name, eng::ParticlePreset preset) {
    eng::GameObject& o = engine().create(name, &game_object());
    auto& ps = eng::add_particles(o, preset);
    auto& sound = o.add_component<eng::AudioSource>();
    sound.spatial_blend = 1.0f;
    sound.max_distance = 60.0f;
    sound.rolloff = eng::AudioRolloff::Linear;
    return &ps;
  };
  blood_ = make("Blood Impact", eng::ParticlePreset::Blood);
  dust_ = make("Dust Impact", eng::ParticlePreset::Dust);
}

eng::ParticleSystem* FpsWeaponEffects::puff(bool flesh) {
  return flesh ? blood_.get() : dust_.get();
}

void FpsWeaponEffects::ImpactEffects(const eng::Collider* collider, glm::vec3 point,
                                     bool byCreature, bool melee, glm::vec3 normal) {
  if (!finite(point)) return;
  bool flesh = byCreature || (collider && is_creature(collider->game_object()));
  eng::ParticleSystem* ps = puff(flesh);
  if (!ps) return;
  // Lifted 0.02 off the surface so the particles start outside it.
  ps->transform().set_pose(point + eng::safe_normalize(normal) * 0.02f, facing(normal));
  ps->emit(flesh ? 25 : 30);
  const auto& clip = flesh ? fleshImpactSound : hardImpactSound;
  if (clip)
    if (auto* sound = ps->game_object().get_component<eng::AudioSource>())
      sound->play_one_shot(clip, melee ? 1.0f : 0.6f);
}

void FpsWeaponEffects::BulletMarks(const eng::RaycastHit& hit, bool melee) {
  if (melee || !hit.collider || hit.collider->is_trigger() || !hit.game_object) return;
  if (is_creature(*hit.game_object) || !finite(hit.point) || maxBulletMarks <= 0) return;
  // Mesh and material are made at the first mark and shared by all later ones.
  if (!mark_mesh_) mark_mesh_ = eng::Mesh::create(eng::shapes::plane({1.0f, 1.0f}));
  if (!mark_material_)
    mark_material_ = eng::Material::create("Bullet Mark", eng::Color{0.08f, 0.07f, 0.06f, 1.0f});
  eng::GameObject* mark = nullptr;
  // The oldest mark is reused once there are enough.
  while (!marks_.empty() && static_cast<int>(marks_.size()) >= maxBulletMarks) {
    // The modulo brings the index back into range after the last entry: with 3 marks, index 3
    // becomes 0. Marks are children of what they hit and can be destroyed with it; such dead
    // entries are erased. Each pass therefore takes a live mark or shortens the list, so the loop
    // ends.
    next_mark_ %= marks_.size();
    if (marks_[next_mark_]) {
      mark = marks_[next_mark_].get();
      ++next_mark_;
      break;
    }
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(next_mark_));
  }
  // Reached with no mark when the list is below the limit, either from the start or because dead
  // entries made room.
  if (!mark) {
    mark = &engine().create("Bullet Mark");
    auto& r = mark->add_component<eng::MeshRenderer>(mark_mesh_, mark_material_);
    r.shadows = eng::ShadowMode::Off;
    marks_.push_back(mark);
  }
  // The plane faces up: turn its up to the surface normal, a random twist.
  glm::vec3 n = eng::safe_normalize(hit.normal);
  if (glm::length(n) < 0.5f) n = eng::kVecUp;
  // The twist is applied first, around the plane's own up, and the result is then tilted to the
  // surface. Its angle comes from the list's size: 3 marks give 141 degrees.
  glm::quat rot = eng::from_to_rotation(eng::kVecUp, n) *
                  eng::angle_axis(static_cast<float>(marks_.size() * 47 % 360), eng::kVecUp);
  // A reused mark still hangs from its previous target. Detaching it first makes the scale set
  // below independent of that object's scale.
  mark->set_parent(nullptr, false);
  // The gap of 0.01 keeps the mark from flickering against the surface it lies on.
  mark->transform().set_pose(hit.point + n * 0.01f, rot);
  mark->transform().set_local_scale(glm::vec3(std::isfinite(markSize) ? markSize : 0.08f));
  // Marks ride along with what they are on.
  mark->set_parent(hit.game_object, true);
  mark->set_active(true);
}

void FpsWeaponEffects::BulletTracers(glm::vec3 direction, glm::vec3 start, float length,
                                     float swimLength, bool isPlayer) {
  glm::vec3 d = eng::safe_normalize(direction);
  // Without a usable start or direction there is no line to draw, so no tracer is spawned.
  if (!finite(start) || glm::length(d) < 0.5f) return;
  float range = std::isfinite(length) && length > 0.0f ? length : 200.0f;
  // The player is looked up only when an underwater length is given, and that length replaces the
  // range only while the breath is held.
  if (isPlayer && swimLength > 0.0f)
    if (auto* player = engine().find_object_of_type<FirstPersonPlayer>();
        player && player->movement && player->movement->holdingBreath)
      range = swimLength;
  // A speed must be finite and above zero, while the tracer length needs only to be finite;
  // otherwise 350 and 3 are used.
  auto& tracer = eng::Tracer::spawn(
      engine(), start, d, range, std::isfinite(tracerLength) ? tracerLength : 3.0f,
      std::isfinite(tracerSpeed) && tracerSpeed > 0.0f ? tracerSpeed : 350.0f);
  // The player's own tracers start a little ahead so they do not flash in the eye.
  if (isPlayer) tracer.width = 0.02f;
}

}  // namespace kit
