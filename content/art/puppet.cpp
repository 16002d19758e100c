/*
 * Drives jointed procedural figures: late_update() calls advance() to read what the object is
 * doing and move the clocks, then settled() and pose_interval() to decide whether this frame needs
 * a pose, and last pose_now(), which turns evaluate()'s pose into vertices. Subclasses carry state
 * from advance() to evaluate() in their own fields. Rest models and rigs are const and shared
 * through a weak cache, while the posed mesh belongs to one puppet. Visibility and distance come
 * from one camera snapshot per engine and frame. The model has to be set before awake(), or no
 * mesh is made.
 */
#include "content/art/puppet.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <span>
#include <unordered_map>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

namespace content::art {

namespace {

constexpr float kGravity = 9.81f;

// What every puppet of one engine judges distance and visibility by this
// frame: worked out by the first puppet to ask.
struct PuppetView : eng::Service {
  // Starts at a value no real frame reaches, so the first refresh() does its work even on frame 0.
  uint64_t frame = UINT64_MAX;
  bool has_camera = false;
  eng::Vec3 eye{0.0f};
  float zoom = 1.0f;  // distances are multiplied by this (narrow fields count as near)
  // World-space planes with xyz the inward normal and w the offset; stale while has_camera is
  // false, so check that before calling sees().
  glm::vec4 planes[6];

  void refresh(eng::Engine& engine) {
    const uint64_t now = engine.time().frame_count();
    if (now == frame) return;
    frame = now;
    eng::Camera* cam = eng::Camera::main(engine);
    has_camera = cam != nullptr;
    if (!cam) return;
    // Stands in until there is a renderer with a frame of nonzero height.
    float aspect = 16.0f / 9.0f;
    if (auto* r = engine.find_service<eng::Renderer>(); r && r->frame_size().y > 0)
      aspect = static_cast<float>(r->frame_size().x) / static_cast<float>(r->frame_size().y);
    // A viewport covering part of the frame changes the shape of the view: half the width at full
    // height turns 16:9 into 8:9.
    if (cam->viewport.w > 0.0f && std::isfinite(cam->viewport.z / cam->viewport.w))
      aspect *= cam->viewport.z / cam->viewport.w;
    const glm::mat4 m = cam->projection_matrix(aspect) * cam->view_matrix();
    // glm indexes by column first, so each of these gathers one row of the matrix.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z; each inequality
    // becomes one plane as a sum or difference of rows.
    const glm::vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
      const float len = glm::length(glm::vec3(raw[i]));
      // Unit normals make the dot product in sees() a distance in world units, comparable with a
      // radius. A degenerate plane becomes one that yields 1 everywhere and so rejects nothing.
      planes[i] = len > 0.0f && std::isfinite(len) ? raw[i] / len : glm::vec4(0, 0, 0, 1);
    }
    eye = cam->transform().position();
    zoom = 1.0f;
    if (!cam->orthographic) {
      // The clamp keeps the tangent positive and finite. A 60 degree field gives zoom 1; a 10
      // degree one gives about 0.15, so something 400 m away is judged as if at 61 m.
      const float half = std::clamp(cam->field_of_view, 0.01f, 179.0f) * 0.5f * eng::kDeg2Rad;
      zoom = std::tan(half) / std::tan(30.0f * eng::kDeg2Rad);
    }
  }

  // Errs towards visible: with radius 2 a centre 1.5 outside a plane still passes and one 2.5
  // outside fails, but a sphere near a corner may pass without touching the view.
  bool sees(eng::Vec3 centre, float radius) const {
    for (const glm::vec4& p : planes)
      if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

// Models shared by every puppet of the same key while any of them lives.
template <class T>
std::shared_ptr<const T> shared_art(uint64_t key, const std::function<T()>& make) {
  // These statics exist once per T, so animal and human keys cannot collide. The lock is held
  // while make() runs, which stops two callers building the same key twice; make() must therefore
  // not ask for the same T again.
  static std::mutex mutex;
  static std::unordered_map<uint64_t, std::weak_ptr<const T>> cache;
  std::lock_guard lock(mutex);
  if (auto found = cache.find(key); found != cache.end())
    if (auto live = found->second.lock()) return live;
  // Dead entries are swept only on a miss, when something costly is about to be built anyway.
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  auto made = std::make_shared<const T>(make());
  cache[key] = made;
  return made;
}

PuppetModel make_model(eng::MeshData mesh) {
  PuppetModel m;
  m.rest = std::move(mesh);
  // Turns about the joints keep every vertex within its distance of the
  // root pivot, so a sphere round the pivot reaching the farthest vertex
  // (with a margin for the shifts) holds every pose.
  const eng::Vec3 root = m.rest.parts.empty() ? (m.rest.bounds_min() + m.rest.bounds_max()) * 0.5f
                                              : m.rest.parts.front().pivot;
  float reach = 0.0f;
  for (const auto& v : m.rest.vertices) reach = std::max(reach, glm::distance(v.position, root));
  m.centre = root;
  // A farthest vertex 2 m from the pivot gives a radius of 2.3 m.
  m.radius = reach * 1.1f + 0.1f;
  // Marks the vertices some part lists; the rest never move, so their box is worked out once here
  // and pose_now() only has to add the moving ones.
  std::vector<bool> moved(m.rest.vertices.size(), false);
  for (const auto& part : m.rest.parts)
    for (uint32_t v : part.vertices)
      if (v < moved.size()) moved[v] = true;
  for (size_t v = 0; v < moved.size(); ++v)
    if (!moved[v]) {
      m.still_lo = glm::min(m.still_lo, m.rest.vertices[v].position);
      m.still_hi = glm::max(m.still_hi, m.rest.vertices[v].position);
    }
  return m;
}

// Model and rig live in one allocation, so a pointer to either can keep both alive.
struct AnimalArt {
  PuppetModel model;
  GaitRig rig;
};

struct HumanArt {
  PuppetModel model;
  HumanRig rig;
};

// Result is in 0 to 1 for negative input too: -0.25 gives 0.75.
float fraction(float v) {
  return v - std::floor(v);
}

bool grazes(AnimalKind kind) {
  switch (kind) {
    case AnimalKind::Gazelle:
    case AnimalKind::Zebra:
    case AnimalKind::Giraffe:
    case AnimalKind::Buffalo:
    case AnimalKind::Hippo:
    case AnimalKind::Rhino:
    case AnimalKind::Horse:
    case AnimalKind::Stegosaurus:
      return true;
    default:
      return false;
  }
}

// Reads a parameter as a bool whatever its declared type, without the
// warning an unknown name would give.
bool flag(const eng::Animator& a, std::string_view name) {
  eng::ParamType type;
  if (!a.parameter_type(name, type)) return false;
  switch (type) {
    case eng::ParamType::Trigger:
      return a.get_trigger(name);
    case eng::ParamType::Bool:
      return a.get_bool(name);
    case eng::ParamType::Float:
      return a.get_float(name) != 0.0f;
    case eng::ParamType::Int:
      return a.get_integer(name) != 0;
  }
  return false;
}

// Falls back to `otherwise` both when the parameter is missing and when its value is NaN or
// infinite.
float number(const eng::Animator& a, std::string_view name, float otherwise) {
  eng::ParamType type;
  if (!a.parameter_type(name, type)) return otherwise;
  const float v =
      type == eng::ParamType::Int ? static_cast<float>(a.get_integer(name)) : a.get_float(name);
  return std::isfinite(v) ? v : otherwise;
}

// Clocks never run backwards or turn NaN: a negative or non-finite step counts as none.
float sane_dt(float dt) {
  return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
}

}  // namespace

// --- Puppet -------------------------------------------------------------------

Puppet::Puppet(const Puppet& other)
    : Component(other),
      half_rate_distance(other.half_rate_distance),
      quarter_rate_distance(other.quarter_rate_distance),
      cull(other.cull),
      model_(other.model_) {}

Puppet::~Puppet() = default;

// Before awake() there is no mesh and this only stores the model; afterwards the mesh is refilled
// at once, so its vertices match the new model.
void Puppet::set_model(std::shared_ptr<const PuppetModel> model) {
  model_ = std::move(model);
  if (mesh_ && model_) mesh_->set_data(model_->rest);
}

eng::Animator* Puppet::animator() const {
  return game_object().get_component_in_parent<eng::Animator>();
}

void Puppet::awake() {
  if (!model_) return;
  // A mesh of our own: a clone's renderer still points at the original's.
  mesh_ = eng::Mesh::create(model_->rest);
  renderer_ = game_object().get_component<eng::MeshRenderer>();
  if (!renderer_)
    renderer_ = &game_object().add_component<eng::MeshRenderer>(
        mesh_, eng::Material::create(model_->rest.name, eng::Color{1, 1, 1, 1}));
  renderer_->mesh = mesh_;
}

void Puppet::on_destroy() {
  // The renderer may outlive us; it keeps showing the last pose.
  renderer_ = nullptr;
}

// Without culling, a running engine or a camera it answers 1, so a puppet that cannot be judged is
// posed every frame.
int Puppet::pose_interval() const {
  if (!cull) return 1;
  eng::Engine* engine = engine_if_running();
  if (!engine) return 1;
  PuppetView& view = engine->add_service<PuppetView>();
  view.refresh(*engine);
  if (!view.has_camera) return 1;  // nothing to judge by
  const eng::Transform& t = transform();
  const eng::Vec3 centre(t.local_to_world() * eng::Vec4(model_->centre, 1.0f));
  // The absolute value keeps a mirrored object's radius positive, and the largest axis keeps the
  // sphere big enough under uneven scale.
  const eng::Vec3 s = glm::abs(t.lossy_scale());
  const float radius = model_->radius * std::max({s.x, s.y, s.z});
  // NaN fails every comparison, so sees() would call such a puppet visible; it is left unposed
  // instead.
  if (!std::isfinite(radius) || !std::isfinite(centre.x + centre.y + centre.z)) return 0;
  if (!view.sees(centre, radius)) return 0;
  // Measured to the sphere's surface, and 0 with the camera inside it. At 41 m with radius 2.3 and
  // zoom 1 this is 38.7, still under the default half-rate distance.
  const float distance = std::max(0.0f, glm::distance(view.eye, centre) - radius) * view.zoom;
  if (distance >= quarter_rate_distance) return 4;
  if (distance >= half_rate_distance) return 2;
  return 1;
}

void Puppet::late_update() {
  if (!model_ || !mesh_) return;
  eng::Engine* engine = engine_if_running();
  const float dt = engine ? sane_dt(engine->time().delta_time()) : 0.0f;
  clock_ += dt;
  // Runs even when the pose is skipped below, so an animal that comes back into view is at the
  // right point of its motion.
  advance(dt);

  const bool still = settled();
  if (!still) settled_posed_ = false;
  if (still && settled_posed_) return;  // lies as it was last posed

  const int every = pose_interval();
  if (every == 0) return;
  // With no engine the interval is 1, and a made-up next frame number keeps the bookkeeping
  // moving.
  const uint64_t frame = engine ? engine->time().frame_count() : last_posed_ + 1;
  // With n = 4 and id 7 the turns fall on frames 1, 5, 9. A puppet unposed for 8 frames or more,
  // such as one just back in view, does not wait for its turn.
  const uint64_t n = static_cast<uint64_t>(every);
  // Staggered by identity so a far herd does not all pose on one frame;
  // never left more than two rounds behind.
  const bool due = poses_ == 0 || (frame + instance_id()) % n == 0 || frame - last_posed_ >= 2 * n;
  if (!due) return;
  pose_now();
  last_posed_ = frame;
  // Set only after a real pose, so a body that came to rest out of view still gets its final pose
  // once it is seen.
  if (still) settled_posed_ = true;
}

void Puppet::pose_now() {
  const eng::MeshData& rest = model_->rest;
  // The vertex indices below belong to the rest model, so a mesh of another size is refilled
  // first.
  if (mesh_->data().vertices.size() != rest.vertices.size()) mesh_->set_data(rest);
  const Pose pose = evaluate();
  const std::vector<eng::Mat4> m = part_matrices(rest, pose);
  // Only the parts' vertices move; the indices are the rest model's, kept.
  // The bounds are gathered on the way (the still vertices' box is the
  // model's).
  mesh_->update_vertices_and_bounds(
      [&](std::span<eng::MeshVertex> out, eng::Vec3& lo, eng::Vec3& hi) {
        lo = model_->still_lo;
        hi = model_->still_hi;
        for (size_t i = 0; i < rest.parts.size(); ++i) {
          const eng::Mat4& mi = m[i];
          const glm::mat3 turn(mi);  // rigid: normals stay unit length
          for (uint32_t v : rest.parts[i].vertices) {
            if (v >= out.size()) continue;
            // Read from the rest model, not from the last pose, so rounding errors do not build up
            // over frames.
            const eng::MeshVertex& src = rest.vertices[v];
            const eng::Vec3 p(mi * eng::Vec4(src.position, 1.0f));
            out[v].position = p;
            out[v].normal = turn * src.normal;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
          }
        }
      });
  ++poses_;
}

// --- AnimalPuppet ---------------------------------------------------------------

AnimalPuppet::AnimalPuppet(AnimalKind kind, uint32_t seed) : kind_(kind), seed_(seed) {
  // Must come before the key is made, so an out-of-range kind shares the Gazelle's art.
  if (static_cast<size_t>(kind_) >= static_cast<size_t>(kAnimalKindCount))
    kind_ = AnimalKind::Gazelle;
  // Kind in the high 32 bits and seed in the low 32, so no two pairs share a key.
  const uint64_t key = (static_cast<uint64_t>(kind_) << 32) | seed_;
  auto art = shared_art<AnimalArt>(key, [&] {
    AnimalArt a;
    a.model = make_model(make_animal(kind_, seed_));
    a.rig = make_gait_rig(a.model.rest);
    return a;
  });
  // Points at the rig but shares ownership of the whole art, so the rig stays valid for as long as
  // this puppet or a copy holds it.
  rig_ = std::shared_ptr<const GaitRig>(art, &art->rig);
  set_model(std::shared_ptr<const PuppetModel>(art, &art->model));
}

// The speed at which v * v / (gravity * leg length) is 0.25: about 1.57 m/s for a 1 m leg. The
// 0.05 m floor keeps it above zero for a rig with no legs.
float AnimalPuppet::easy_pace() const {
  return std::sqrt(0.25f * kGravity * std::max(rig_->leg_length, 0.05f));
}

// Same ratio at 0.5, so always about 1.41 times easy_pace(): 2.21 m/s for a 1 m leg.
float AnimalPuppet::run_speed() const {
  return std::sqrt(0.5f * kGravity * std::max(rig_->leg_length, 0.05f));
}

// Clears the remembered death as well as the field; if an Animator still reports death, the next
// advance() kills it again.
void AnimalPuppet::revive() {
  died_ = false;
  dead = false;
  state_ = AnimState::Idle;
  state_time_ = 0.0f;
  cycles_ = 0.0f;
}

void AnimalPuppet::advance(float dt) {
  bool w = walk, a = attack, h = get_hit, d = dead;
  float v = speed;
  // An Animator replaces the public fields altogether: a parameter it lacks reads as off or 0, not
  // as the field's value.
  if (const eng::Animator* anim = animator()) {
    w = flag(*anim, "walk");
    a = flag(*anim, "attack");
    h = flag(*anim, "getHit");
    d = flag(*anim, "death") || flag(*anim, "dead");
    v = number(*anim, "speed", 0.0f);
  }
  if (!std::isfinite(v)) v = 0.0f;
  v = std::abs(v);
  if (d) died_ = true;

  AnimState next = AnimState::Idle;
  if (died_)
    next = AnimState::Death;
  else if (h)
    next = AnimState::Hit;
  else if (a)
    next = AnimState::Attack;
  else if (w)
    next = v >= run_speed() ? AnimState::Run : AnimState::Walk;
  // Stands in for a missing speed so the legs do not tread on the spot at a rate of nothing while
  // walking.
  ground_speed_ = next == AnimState::Walk && v < 0.05f ? easy_pace() : v;

  if (next != state_) {
    state_ = next;
    state_time_ = 0.0f;
  } else {
    state_time_ += dt;
  }
  // Strides are counted rather than worked out from the clock, so a change
  // of pace does not jerk the legs to another point of the cycle.
  cycles_ = fraction(cycles_ + dt * gait_rate(*rig_, state_, ground_speed_));

  // Grazers put their heads down now and then while idle, each on its own
  // rhythm (from the seed).
  float want = 0.0f;
  if (state_ == AnimState::Idle && grazes(kind_)) {
    // A 14 second round, head down for the first 7.7 seconds; the seed shifts where in the round
    // each animal starts.
    const float phase = fraction(clock() / 14.0f + static_cast<float>(seed_ % 997) / 997.0f);
    want = phase < 0.55f ? 1.0f : 0.0f;
  }
  // Head goes fully down or up in 1.25 seconds, and the min and max below stop it overshooting. It
  // also eases up this way when the animal leaves idle.
  const float step = dt * 0.8f;
  graze_ = want > graze_ ? std::min(want, graze_ + step) : std::max(want, graze_ - step);
}

Pose AnimalPuppet::evaluate() const {
  AnimParams p;
  p.state = state_;
  p.speed = ground_speed_;
  p.time = clock();
  p.state_time = state_time_;
  p.graze = graze_;
  p.cycles = cycles_;
  return evaluate_gait(*rig_, p);
}

// The wait has to outlast the dying motion in evaluate_gait(), since the body is frozen at the
// first pose made after it.
bool AnimalPuppet::settled() const {
  return state_ == AnimState::Death && state_time_ > 1.6f;
}

// --- HumanPuppet ----------------------------------------------------------------

HumanPuppet::HumanPuppet(uint32_t seed) : seed_(seed) {
  auto art = shared_art<HumanArt>(0xffff000000000000ull | seed_, [&] {
    HumanArt a;
    a.model = make_model(make_hunter(seed_));
    a.rig = make_human_rig(a.model.rest);
    return a;
  });
  rig_ = std::shared_ptr<const HumanRig>(art, &art->rig);
  set_model(std::shared_ptr<const PuppetModel>(art, &art->model));
}

// Stride and ride progress are kept, so he resumes from where they stood.
void HumanPuppet::revive() {
  dead = false;
  params_.dead = false;
  params_.state_time = 0.0f;
}

void HumanPuppet::advance(float dt) {
  float f = forward;
  bool g = grounded, d = dead, r = riding;
  if (const eng::Animator* anim = animator()) {
    f = number(*anim, "Forward", 0.0f);
    eng::ParamType type;
    // A controller without this parameter counts as on the ground; flag() alone would answer false
    // and leave him in the air.
    g = anim->parameter_type("Grounded", type) ? flag(*anim, "Grounded") : true;
    d = flag(*anim, "die") || flag(*anim, "dead");
    r = flag(*anim, "DriveBike");
  }
  // Swinging a leg over the saddle takes about as long as the mount.
  constexpr float kMountSeconds = 0.5f;
  const float toward = r ? 1.0f : 0.0f;
  // Moves at most dt / 0.5 towards the target, so a 0.1 second step adds 0.2. The clamp needs dt
  // >= 0, which sane_dt() guarantees.
  params_.ride += std::clamp(toward - params_.ride, -dt / kMountSeconds, dt / kMountSeconds);
  // Has to precede the clamp, which would let NaN through.
  if (!std::isfinite(f)) f = 0.0f;
  f = std::clamp(std::abs(f), 0.0f, 1.0f);
  // Kept from before the update, so the change can be spotted below.
  const bool was_dead = params_.dead, was_grounded = params_.grounded;
  params_.dead = params_.dead || d;
  params_.grounded = g;
  params_.forward = params_.dead ? 0.0f : f;
  params_.time = clock();
  // Dying, reviving, taking off or landing restarts the state clock; once dead, leaving or
  // touching the ground does not, so the fall is not replayed.
  if (params_.dead != was_dead || (!params_.dead && params_.grounded != was_grounded))
    params_.state_time = 0.0f;
  else
    params_.state_time += dt;
  // Strides hold while airborne or dead, and landing picks up at the same point of the cycle.
  if (params_.grounded && !params_.dead)
    params_.cycles = fraction(params_.cycles + dt * human_stride_rate(*rig_, params_.forward));
}

Pose HumanPuppet::evaluate() const {
  return evaluate_human_gait(*rig_, params_);
}

bool HumanPuppet::settled() const {
  return params_.dead && params_.state_time > 1.4f;
}

}  // namespace content::art
