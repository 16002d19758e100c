/*
 * Simulates particles on the CPU and turns them into camera-facing quads in a mesh that a
 * MeshRenderer on the same object draws. Each late_update() moves the emitter to its target, steps
 * the simulation and rewrites the mesh for the frame's camera. A step ages and moves the living,
 * drops the dead, then walks the emission cycle and gives births dated back to their moment within
 * the step. begin_step() has to come before births and wrapping, which read the emitter position
 * and acceleration it stores. The presets at the end pair settings with a matching material.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace eng {

namespace {

constexpr float kGravity = 9.81f;
// A cycle of zero length would give the loop in simulate() steps of zero, so duration is raised to
// at least this.
constexpr float kMinDuration = 0.001f;
constexpr float kTwoPi = 2.0f * kPi;

// Keeps a NaN or infinite setting out of the particles, where it would spread from velocity to
// position and on into the mesh.
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

Color operator*(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Remembers the camera for one frame. The starting frame number is one no real count reaches, so
// the first call searches. `found` tells a camera destroyed since the lookup, which calls for a
// new search, from a frame that had none, which does not.
struct FrameCameraCache : Service {
  uint64_t frame = ~0ull;
  bool found = false;
  Ref<Camera> camera;
};

std::shared_ptr<Material> default_material() {
  auto m = std::make_shared<Material>("Particles", Shading::Transparent);
  m->double_sided = true;
  m->set_main_texture(soft_puff_texture());
  m->set_color("_TintColor", Color::white);
  return m;
}

}  // namespace

Camera* detail::frame_camera(Engine& engine) {
  auto& cache = engine.add_service<FrameCameraCache>();
  uint64_t frame = engine.time().frame_count();
  // Looked up again each frame, and when the camera found was destroyed since.
  if (cache.frame != frame || (cache.found && !cache.camera)) {
    cache.frame = frame;
    cache.camera = Camera::main(engine);
    cache.found = cache.camera != nullptr;
  }
  return cache.camera.get();
}

// --- Gradient ------------------------------------------------------------------

ColorGradient::ColorGradient(std::initializer_list<Key> list) {
  for (const Key& k : list) add(k.t, k.color);
}

// Keeps the keys sorted whatever the order of calls. A key goes after others with the same t, so
// two keys at 0.5 make a hard step from the first added to the second.
void ColorGradient::add(float t, Color c) {
  t = clamp01(finite_or(t, 0.0f));
  auto at =
      std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.t; });
  keys.insert(at, Key{t, c});
}

Color ColorGradient::evaluate(float t) const {
  if (keys.empty()) return Color::white;
  if (!(t > keys.front().t)) return keys.front().color;
  if (t >= keys.back().t) return keys.back().color;
  // t now lies strictly between the first and last key, so the search ends in range. With keys at
  // 0, 0.06 and 0.5, t = 0.28 stops at the last and blends (0.28 - 0.06) / 0.44, half way.
  size_t i = 1;
  while (keys[i].t < t) ++i;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  float span = b.t - a.t;
  return span > 0.0f ? Color::lerp(a.color, b.color, (t - a.t) / span) : b.color;
}

// --- The system ------------------------------------------------------------------

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      ParticleSettings(other),
      follow(other.follow),
      follow_offset(other.follow_offset) {}

// The seed is read when the first number is needed. Seed 0 asks for a different run each time: two
// 32-bit draws from the engine's generator, the first as the high half, or a fixed value when no
// engine is running.
Random& ParticleSystem::rng() {
  if (!seeded_) {
    uint64_t s = seed;
    if (s == 0) {
      Engine* e = engine_if_running();
      s = e ? (static_cast<uint64_t>(e->random().next_u32()) << 32 | e->random().next_u32())
            : 0x9a27;
    }
    random_.seed(s);
    seeded_ = true;
  }
  return random_;
}

void ParticleSystem::awake() {
  if (!mesh_) mesh_ = Mesh::create(MeshData{"Particles", {}, {}, {}, {}});
  mesh_->levels_of_detail = false;  // rebuilt every frame
  mesh_empty_ = true;
  MeshRenderer* r = game_object().get_component<MeshRenderer>();
  // A renderer already on the object is kept with its materials, which is why add_particles() sets
  // it up before adding the system.
  if (!r) r = &game_object().add_component<MeshRenderer>(nullptr, default_material());
  // A copied renderer still points at the template's mesh.
  r->mesh = mesh_;
  r->shadows = ShadowMode::Off;
  if (!r->shared_material()) r->set_shared_material(default_material());
  renderer_ = r;
  rng();
}

void ParticleSystem::start() {
  follow_target();  // a prewarm fills the box where it will stand
  // play() and stop() both set told_to_play_, so a stop() made before this point is not undone by
  // play_on_awake.
  if (play_on_awake && !told_to_play_) play();
}

void ParticleSystem::follow_target() {
  if (GameObject* target = follow.get())
    transform().set_position(target->transform().position() + follow_offset);
}

// The renderer is a separate component and would go on drawing the last quads. The particles
// themselves are kept and show again at the next late_update().
void ParticleSystem::on_disable() {
  write_empty();
}

void ParticleSystem::late_update() {
  follow_target();
  simulate(engine().time().delta_time());
  // Without a camera there is nothing to turn the quads towards: living particles keep the mesh
  // they had, and an empty system is still blanked.
  if (Camera* cam = detail::frame_camera(engine())) {
    const Transform& t = cam->transform();
    write_mesh(t.position(), t.right(), t.up(), t.forward());
  } else if (particles_.empty()) {
    write_empty();
  }
}

// Starts the emission clock over and leaves flying particles alone. Dropping the carried fraction
// keeps a replay from giving its first birth early.
void ParticleSystem::restart_cycle() {
  cycle_time_ = 0.0f;
  rate_carry_ = 0.0f;
  emitting_ = true;
  playing_ = true;
}

// Does nothing while emission is running, so repeated calls do not restart the cycle. Once a
// one-shot cycle has run out, a call starts another even if old particles are still in the air.
void ParticleSystem::play() {
  told_to_play_ = true;
  if (emitting_) return;
  restart_cycle();
  if (prewarm && looping) {
    // Long enough for a whole cycle and for the longest life, so births and deaths have evened out
    // by the end. Snowfall takes max(5, 13) = 13 s, about 260 steps; the cap of 600 s means about
    // 12,000.
    float span =
        std::max(finite_or(duration, 0.0f), std::max(start_lifetime.min, start_lifetime.max));
    span = std::clamp(finite_or(span, 0.0f), 0.0f, 600.0f);
    // In steps short enough for the forces to stay smooth.
    constexpr float kStep = 1.0f / 20.0f;
    // simulate() scales its step by this, so it is set to 1 meanwhile; a slowed or halted system
    // would otherwise prewarm too little or not at all.
    float speed = simulation_speed;
    simulation_speed = 1.0f;
    for (float done = 0.0f; done < span; done += kStep) simulate(std::min(kStep, span - done));
    simulation_speed = speed;
  }
}

void ParticleSystem::stop(bool clear_particles) {
  told_to_play_ = true;
  emitting_ = false;
  playing_ = false;
  if (clear_particles) clear();
}

void ParticleSystem::clear() {
  particles_.clear();
  // Left at its old value, this would make simulate() take particles emitted later in the frame
  // for ones that had already been through a step.
  stepped_count_ = 0;
}

// Stores the emitter's place and the acceleration for the births and moves that follow. The first
// call has no earlier place and takes the present one, so the first births are not smeared from
// somewhere else.
void ParticleSystem::begin_step() {
  now_position_ = transform().position();
  if (!have_last_position_) {
    last_position_ = now_position_;
    have_last_position_ = true;
  }
  Vec3 a = Vec3(0.0f, -kGravity * finite_or(gravity_modifier, 0.0f), 0.0f);
  if (std::isfinite(wind.x) && std::isfinite(wind.y) && std::isfinite(wind.z)) a += wind;
  // Local particles live in the emitter's frame, so gravity and wind are turned into it; under a
  // tilted emitter they still fall straight down in the world.
  accel_ =
      simulation_space == SimulationSpace::Local ? transform().inverse_transform_direction(a) : a;
}

// Works whether or not the system is playing. The frame number is noted so that simulate(), later
// in the same frame, does not age these by time from before their birth. last_position_ is not
// moved on here, so the coming step still sees the emitter's whole movement.
void ParticleSystem::emit(int count) {
  if (count <= 0) return;
  begin_step();
  int room = std::max(max_particles, 0) - particle_count();
  for (int i = 0; i < std::min(count, room); ++i) spawn(0.0f, 0.0f);
  Engine* e = engine_if_running();
  emit_frame_ = e ? e->time().frame_count() : ~0ull;
}

// Velocity changes first and the new velocity moves the particle. The drag factor is an
// exponential, so a long step slows a particle but cannot turn it round. Steady speed comes to
// about acceleration / drag: for Snowfall 0.1 * 9.81 / 1.0, just under 1 m/s.
void ParticleSystem::integrate(Particle& p, float dt, Vec3 accel, float drag_factor) {
  p.age += dt;
  p.velocity = (p.velocity + accel * dt) * drag_factor;
  p.position += p.velocity * dt;
  p.rotation += p.angular_velocity * dt;
}

// pre_age is the time from birth to the end of the step; back is the same as a share of the step,
// 0 at its end and 1 at its start. Needs begin_step() first.
void ParticleSystem::spawn(float pre_age, float back) {
  if (particle_count() >= max_particles) return;
  Random& r = rng();
  Particle p;
  p.lifetime = start_lifetime.pick(r);
  // A life already over by the end of the step takes no place in the list; written as a negation,
  // the test also turns away NaN.
  if (!(p.lifetime > pre_age) || !std::isfinite(p.lifetime)) return;
  float speed = finite_or(start_speed.pick(r), 0.0f);
  p.size = std::max(finite_or(start_size.pick(r), 0.0f), 0.0f);
  p.rotation = finite_or(start_rotation.pick(r), 0.0f);
  p.angular_velocity = finite_or(angular_velocity.pick(r), 0.0f);
  p.color = start_color.pick(r);
  // Swaying systems draw one more number per particle, so switching sway on changes what the same
  // seed produces.
  if (sway != 0.0f) p.phase = r.value() * kTwoPi;

  Vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
  switch (shape.type) {
    case EmitShape::Point:
      break;
    case EmitShape::Cone: {
      // One point of the disc sets both place and slant: the centre fires straight along +Z and
      // the rim leans out by the full angle. At 45 degrees a point half way out leans atan(0.5),
      // about 27 degrees. The angle stops at 89 because the tangent runs away at 90.
      Vec2 u = r.inside_unit_circle();
      float spread = std::tan(clamp(finite_or(shape.angle, 0.0f), 0.0f, 89.0f) * kDeg2Rad);
      pos = Vec3(u * std::max(finite_or(shape.radius, 0.0f), 0.0f), 0.0f);
      dir = glm::normalize(Vec3(u * spread, 1.0f));
      break;
    }
    case EmitShape::Sphere: {
      Vec3 u = r.inside_unit_sphere();
      pos = u * std::max(finite_or(shape.radius, 0.0f), 0.0f);
      float len = glm::length(u);
      dir = len > 1e-4f ? u / len : r.unit_vector();
      break;
    }
    case EmitShape::Box: {
      // Braces fix the order of the three draws, which a call's parentheses would leave to the
      // compiler; a seed thus gives the same points everywhere.
      Vec3 u{r.value() - 0.5f, r.value() - 0.5f, r.value() - 0.5f};
      pos = u * glm::max(shape.box, Vec3(0.0f));
      if (!std::isfinite(pos.x + pos.y + pos.z)) pos = Vec3(0.0f);
      break;
    }
  }
  // If the emitter went from x = 0 to x = 1, a birth with back = 0.25 lands at 1 + (0 - 1) * 0.25
  // = 0.75. Local particles need none of this, as the object's transform carries them when drawn.
  if (simulation_space == SimulationSpace::World) {
    // The emitter moved during the step: a particle born earlier was born
    // nearer its previous place, so a moving trail comes out even.
    pos = transform().transform_point(pos) + (last_position_ - now_position_) * clamp01(back);
    dir = transform().transform_direction(dir);
  }
  p.position = pos;
  p.velocity = dir * speed;
  // Catches the newborn up to the end of the step, with drag for its own shorter time.
  if (pre_age > 0.0f)
    integrate(p, pre_age, accel_, std::exp(-std::max(finite_or(drag, 0.0f), 0.0f) * pre_age));
  particles_.push_back(p);
}

// Folds x and z back into a box centred on the emitter and leaves height alone. With a size of 30,
// an offset of 17 gives floor((17 + 15) / 30) = 1 and comes back in at -13.
void ParticleSystem::wrap(Particle& p) const {
  Vec3 d = p.position - now_position_;
  for (int axis : {0, 2}) {
    float size = shape.box[axis];
    if (!(size > 0.0f) || !std::isfinite(size)) continue;
    float h = size * 0.5f;
    if (d[axis] < -h || d[axis] > h) d[axis] -= std::floor((d[axis] + h) / size) * size;
  }
  p.position = now_position_ + d;
}

// The order matters: the living move before births, so newborns get only their own pre_age, and
// the dead go first, so their places are free for this step's births.
void ParticleSystem::simulate(float dt) {
  dt *= finite_or(simulation_speed, 0.0f);
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  begin_step();

  // Everything that was flying at the last step moves on; particles from
  // emit() during this frame were born now, those from before it a frame ago.
  float fade = std::exp(-std::max(finite_or(drag, 0.0f), 0.0f) * dt);
  Engine* e = engine_if_running();
  bool fresh = e && e->time().frame_count() == emit_frame_;
  // If 10 particles went through the last step and emit() added 5 this frame, the first 10 move
  // and the 5 wait at age 0.
  size_t n = fresh ? std::min(stepped_count_, particles_.size()) : particles_.size();
  for (size_t i = 0; i < n; ++i) integrate(particles_[i], dt, accel_, fade);
  std::erase_if(particles_, [](const Particle& p) { return !(p.age < p.lifetime); });

  float cycle = std::max(finite_or(duration, kMinDuration), kMinDuration);
  float remaining = dt;
  // A long step may run several short cycles; each counts.
  for (int guard = 0; emitting_ && remaining > 0.0f && guard < 100000; ++guard) {
    // duration may have been shortened since the last step; the clock then counts as standing at
    // the new end, and the cycle closes with a step of zero.
    float t0 = std::min(cycle_time_, cycle);
    float step = std::min(remaining, cycle - t0);
    float t1 = t0 + step;
    remaining -= step;
    float after = remaining;  // from the end of this part to the end of the step
    for (const ParticleBurst& b : bursts) {
      float at = std::max(b.time, 0.0f);
      // Half open, so a burst on the seam between two parts fires once, in the later one. A burst
      // timed at or past the end of the cycle does not fire.
      if (at >= t0 && at < t1 && b.count > 0) {
        float pre = (t1 - at) + after;
        for (int k = 0; k < b.count && particle_count() < max_particles; ++k) spawn(pre, pre / dt);
      }
    }
    float rate = finite_or(rate_over_time, 0.0f);
    if (rate > 0.0f) {
      rate_carry_ += rate * step;
      // A hair of slack, so a one-shot cycle of 1 s at 10/s gives 10, not 9.
      float whole = std::floor(rate_carry_ + 1e-4f);
      int room = std::max(max_particles - particle_count(), 0);
      // Limited as a float before the cast, since a huge rate would overflow an int. The full
      // `whole` is still taken off the carry below, so births refused for lack of room are not
      // saved up for a later rush.
      int births = static_cast<int>(std::min(whole, static_cast<float>(room)));
      for (int k = 1; k <= births; ++k) {
        // Spaces births evenly whatever the frame rate. At 10/s, a carry of 2.4 gives two births,
        // 0.14 s and 0.04 s before the end of this part. The slack can bring this just under zero;
        // spawn() then skips the catch-up and clamps the shift.
        float pre = (rate_carry_ - static_cast<float>(k)) / rate + after;
        spawn(pre, pre / dt);
      }
      rate_carry_ -= whole;
    }
    cycle_time_ = t1;
    if (cycle_time_ >= cycle) {
      if (looping)
        cycle_time_ = 0.0f;
      else
        emitting_ = false;
    }
  }

  if (wrap_to_box && simulation_space == SimulationSpace::World && shape.type == EmitShape::Box)
    for (Particle& p : particles_) wrap(p);
  last_position_ = now_position_;
  stepped_count_ = particles_.size();
  // A one-shot system counts as playing until its last particle has gone, whereas stop() ends that
  // at once.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// --- Drawing -------------------------------------------------------------------

void ParticleSystem::write_empty() {
  if (mesh_empty_ || !mesh_) return;
  mesh_->set_data(MeshData{"Particles", {}, {}, {}, {}});
  mesh_empty_ = true;
}

// Builds the quads in the mesh's own frame, because the object's transform is applied when
// drawing. Going through the inverse keeps sizes in world units: under a scale of 2 the corner
// offsets come out half as long.
void ParticleSystem::write_mesh(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
  if (!mesh_) return;
  if (particles_.empty()) return write_empty();
  const Transform& tf = transform();
  glm::mat3 linear(tf.local_to_world());
  // A flattened transform has no inverse to bring the corners back with.
  if (!(std::abs(glm::determinant(linear)) > 1e-12f)) return write_empty();  // scaled to nothing
  Mat4 to_local = tf.world_to_local();
  glm::mat3 to_local_linear(to_local);
  bool world = simulation_space == SimulationSpace::World;
  // Corner offsets and the normal in the mesh's frame: drawn, they come
  // back out as the camera's right and up and the world's up.
  Vec3 r = to_local_linear * right, u = to_local_linear * up;
  Vec3 normal = to_local_linear * kVecUp;

  const size_t n = particles_.size();
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), 0u);
  // Blended quads have to be drawn from the farthest to the nearest. Depth is measured along the
  // view direction, and the stable sort keeps equal depths in list order, so they do not swap from
  // frame to frame.
  if (sort_by_distance) {
    Vec3 e = world ? eye : tf.inverse_transform_point(eye);
    Vec3 f = world ? forward : to_local_linear * forward;
    depth_.resize(n);
    for (size_t i = 0; i < n; ++i) depth_[i] = glm::dot(particles_[i].position - e, f);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](uint32_t a, uint32_t b) { return depth_[a] > depth_[b]; });
  }

  MeshData d;
  d.name = "Particles";
  d.vertices.reserve(n * 4);
  d.indices.reserve(n * 6);
  const bool sized = size_over_lifetime.size() > 0;
  const bool tinted = !color_over_lifetime.empty();
  const float sway_w = kTwoPi * finite_or(sway_frequency, 0.0f);
  for (uint32_t i : order_) {
    const Particle& p = particles_[i];
    float t = clamp01(p.age / p.lifetime);
    float half = p.size * 0.5f * (sized ? size_over_lifetime.evaluate(t) : 1.0f);
    // Particles with nothing to show make no quad, so a quad's first index comes from the vertex
    // count and not from the particle's number.
    if (!(half > 0.0f)) continue;
    Color c = tinted ? p.color * color_over_lifetime.evaluate(t) : p.color;
    if (!(c.a > 0.0f)) continue;
    Vec3 centre = p.position;
    // Added to the drawn place alone; motion, wrapping and the state hash do not see it. The
    // factor 0.77 keeps x and z out of step, so the path wanders and does not close into a plain
    // loop.
    if (sway != 0.0f) {
      float w = p.phase + p.age * sway_w;
      centre += Vec3(std::sin(w), 0.0f, std::cos(w * 0.77f + p.phase)) * sway;
    }
    if (world) centre = Vec3(to_local * Vec4(centre, 1.0f));
    Vec3 a = r * half, b = u * half;
    // Turns the half axes within the quad's plane: at 90 degrees a becomes b and b becomes -a. The
    // new a waits in ra because b still needs the old one.
    if (p.rotation != 0.0f) {
      float cs = std::cos(p.rotation * kDeg2Rad), sn = std::sin(p.rotation * kDeg2Rad);
      Vec3 ra = a * cs + b * sn;
      b = b * cs - a * sn;
      a = ra;
    }
    glm::vec4 col = c.to_vec4();
    auto base = static_cast<uint32_t>(d.vertices.size());
    d.vertices.push_back({centre - a - b, normal, {0.0f, 0.0f}, col});
    d.vertices.push_back({centre + a - b, normal, {1.0f, 0.0f}, col});
    d.vertices.push_back({centre + a + b, normal, {1.0f, 1.0f}, col});
    d.vertices.push_back({centre - a + b, normal, {0.0f, 1.0f}, col});
    d.indices.insert(d.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Has to be read before d is moved away. It can be true with particles alive, when each was too
  // small or fully clear.
  mesh_empty_ = d.vertices.empty();
  mesh_->set_data(std::move(d));
}

MeshRenderer* ParticleSystem::renderer() const {
  return renderer_.get();
}

// material() gives this renderer its own copy first, so other systems sharing the material keep
// their colour. tint() reads through material_for() and makes no copy.
void ParticleSystem::set_tint(Color c) {
  if (MeshRenderer* r = renderer_.get()) r->material().set_color("_TintColor", c);
}

Color ParticleSystem::tint() const {
  MeshRenderer* r = renderer_.get();
  Material* m = r ? r->material_for(0) : nullptr;
  return m ? m->get_color("_TintColor") : Color::white;
}

// Covers the simulation and not the mesh, which depends on the camera. With the random state
// included, two runs that drew different numbers differ even while their positions still agree.
void ParticleSystem::hash_state(StateHasher& h) const {
  h.add(particles_.size());
  h.add(cycle_time_);
  h.add(playing_);
  h.add(emitting_);
  h.add(random_.state().state);
  for (const Particle& p : particles_) h.add(p.position);
}

// --- Textures ------------------------------------------------------------------

std::shared_ptr<Texture> soft_puff_texture() {
  // Made on the first call and shared by later ones, so a change to it would show in each system
  // that uses it.
  static const std::shared_ptr<Texture> tex = Texture::generate(
      64, 64,
      [](int x, int y) {
        float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
        float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
        // Reaches zero at the circle that touches the edges, leaving the corners clear. Cubing
        // flattens the slope there, so no rim shows; half way out the alpha is 0.75 cubed, about
        // 0.42.
        float q = clamp01(1.0f - (dx * dx + dy * dy));
        return Color{1.0f, 1.0f, 1.0f, q * q * q};
      },
      "SoftPuff");
  return tex;
}

std::shared_ptr<Texture> star_texture() {
  static const std::shared_ptr<Texture> tex = Texture::generate(
      64, 64,
      [](int x, int y) {
        float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
        float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
        float r = std::sqrt(dx * dx + dy * dy);
        // The absolute value peaks at six angles, 60 degrees apart, and the sign alternates
        // between them, which picks long or short. The power of 30 makes the rays thin: 10 degrees
        // off a ray, cos(30) to the 30th leaves about 0.013.
        float c3 = std::cos(3.0f * std::atan2(dy, dx));
        // Six rays, three long and three short, round a hot core.
        float reach = c3 > 0.0f ? 1.0f : 0.6f;
        float ray = std::pow(std::abs(c3), 30.0f) * std::pow(clamp01(1.0f - r / reach), 1.5f);
        float core = std::exp(-r * r * 18.0f);
        float glow = 0.35f * std::exp(-r * r * 5.0f);
        // The last factor fades the outer eighth of the radius to zero; without it the glow would
        // be cut off visibly at the quad's edge.
        float a = clamp01(core + ray + glow) * clamp01((1.0f - r) * 8.0f);
        return Color{1.0f, 1.0f, clamp01(0.75f + core), a};
      },
      "Star");
  return tex;
}

// --- Presets ---------------------------------------------------------------------

ParticleSettings preset_settings(ParticlePreset preset) {
  ParticleSettings s;
  switch (preset) {
    case ParticlePreset::Smoke:
      s.duration = 1.0f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.max_particles = 400;
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {1.4f, 2.8f};
      s.start_speed = {0.3f, 1.8f};
      s.start_size = {0.08f, 0.2f};
      s.start_rotation = {0.0f, 360.0f};
      s.angular_velocity = {-45.0f, 45.0f};
      s.start_color = {Color{0.72f, 0.72f, 0.72f, 0.22f}, Color{0.9f, 0.9f, 0.88f, 0.32f}};
      s.gravity_modifier = -0.025f;  // warm smoke rises a little
      // Drag also limits reach, to about speed / drag: the fastest puff gets 1.8 / 2.2, roughly
      // 0.8 m, before wind and lift take over.
      s.drag = 2.2f;
      s.wind = {0.08f, 0.0f, 0.0f};
      s.size_over_lifetime = AnimationCurve({{0.0f, 1.0f, 0.0f, 14.0f}, {1.0f, 6.0f, 1.0f, 0.0f}});
      s.color_over_lifetime = {{0.0f, Color::white.with_alpha(0.0f)},
                               {0.06f, Color::white},
                               {0.5f, Color::white.with_alpha(0.6f)},
                               {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Cone, 12.0f, 0.015f, Vec3(1.0f)};
      s.sort_by_distance = true;
      break;
    case ParticlePreset::MuzzleSmoke:
      // A rifle's puff seen from behind the gun: small grey wisps that
      // leave the muzzle, spread a little, rise and thin out within about
      // a second. Kept small on screen (a hand's width at arm's length at
      // most), so a shot never hides what it was aimed at and the blended
      // pixels stay few.
      s.duration = 1.0f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.max_particles = 150;  // a shot and a half: automatic fire keeps a haze, not a cloud
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {0.4f, 0.9f};
      s.start_speed = {0.15f, 1.2f};
      s.start_size = {0.018f, 0.045f};
      s.start_rotation = {0.0f, 360.0f};
      s.angular_velocity = {-40.0f, 40.0f};
      s.start_color = {Color{0.58f, 0.58f, 0.57f, 0.5f}, Color{0.74f, 0.73f, 0.7f, 0.7f}};
      s.gravity_modifier = -0.04f;  // warm smoke rises a little
      s.drag = 4.0f;                // and stops within a hand's breadth or two
      s.wind = {0.1f, 0.0f, 0.03f};
      s.size_over_lifetime = AnimationCurve({{0.0f, 1.0f, 0.0f, 5.0f}, {1.0f, 2.6f, 0.5f, 0.0f}});
      s.color_over_lifetime = {{0.0f, Color::white.with_alpha(0.0f)},
                               {0.04f, Color::white},
                               {0.3f, Color::white.with_alpha(0.55f)},
                               {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Cone, 18.0f, 0.01f, Vec3(1.0f)};
      s.sort_by_distance = true;
      break;
    case ParticlePreset::BarrelSmoke:
      // A hot barrel's breath: a few faint threads curling up off the
      // metal, emitted a handful a frame for half a second.
      s.duration = 1.0f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.max_particles = 120;  // a thread, however long the barrel smokes
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {0.7f, 1.3f};
      s.start_speed = {0.02f, 0.1f};
      s.start_size = {0.01f, 0.024f};
      s.start_rotation = {0.0f, 360.0f};
      s.angular_velocity = {-25.0f, 25.0f};
      s.start_color = {Color{0.62f, 0.62f, 0.62f, 0.08f}, Color{0.76f, 0.75f, 0.73f, 0.14f}};
      s.gravity_modifier = -0.08f;  // rises: about 0.3 m/s with the drag
      s.drag = 2.5f;
      s.wind = {0.06f, 0.0f, 0.0f};
      s.sway = 0.006f;
      s.sway_frequency = 1.2f;
      s.size_over_lifetime = AnimationCurve::linear(0.0f, 1.0f, 1.0f, 2.5f);
      s.color_over_lifetime = {{0.0f, Color::white.with_alpha(0.0f)},
                               {0.1f, Color::white},
                               {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Sphere, 0.0f, 0.008f, Vec3(1.0f)};
      s.sort_by_distance = true;
      break;
    case ParticlePreset::MuzzleFlash:
      s.duration = 0.05f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.bursts = {{0.0f, 1}};
      s.max_particles = 4;
      // Local, so the flash moves with its emitter for its 0.06 s; the smoke presets stay in the
      // world where they were born.
      s.simulation_space = SimulationSpace::Local;
      s.start_lifetime = 0.06f;
      s.start_speed = 0.0f;
      s.start_size = {0.35f, 0.5f};
      s.start_rotation = {0.0f, 360.0f};
      s.start_color = {Color{1.0f, 0.85f, 0.55f, 1.0f}, Color{1.0f, 0.7f, 0.35f, 1.0f}};
      s.size_over_lifetime = AnimationCurve::linear(0.0f, 0.8f, 1.0f, 1.15f);
      s.color_over_lifetime = {{0.0f, Color::white}, {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Point, 0.0f, 0.0f, Vec3(1.0f)};
      break;
    case ParticlePreset::Snowfall:
      s.duration = 5.0f;
      s.looping = true;
      s.play_on_awake = true;
      s.prewarm = true;
      // Room for the steady count: 320 births a second times a mean life of 12 s is 3840. Raise
      // this along with the rate or the lifetime, or births will be refused.
      s.max_particles = 4000;
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {11.0f, 13.0f};
      s.rate_over_time = 320.0f;
      s.start_speed = 0.0f;
      s.start_size = {0.03f, 0.07f};
      s.start_color = {Color{1, 1, 1, 0.85f}, Color{0.92f, 0.95f, 1.0f, 1.0f}};
      s.gravity_modifier = 0.1f;  // with the drag: about 1 m/s down
      s.drag = 1.0f;
      s.wind = {0.25f, 0.0f, 0.1f};
      s.sway = 0.2f;
      s.sway_frequency = 0.35f;
      s.color_over_lifetime = {{0.0f, Color::white.with_alpha(0.0f)},
                               {0.04f, Color::white},
                               {0.9f, Color::white},
                               {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Box, 0.0f, 0.0f, Vec3(30.0f, 0.5f, 30.0f)};
      // The wind drifts flakes about 0.25 m/s along x, some 3 m in a lifetime; wrapping brings
      // them in again on the other side, so the windward edge does not run bare.
      s.wrap_to_box = true;
      break;
    case ParticlePreset::Dust:
      s.duration = 1.0f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.max_particles = 200;
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {0.6f, 1.3f};
      s.start_speed = {0.8f, 3.0f};
      s.start_size = {0.08f, 0.22f};
      s.start_rotation = {0.0f, 360.0f};
      s.angular_velocity = {-30.0f, 30.0f};
      s.start_color = {Color{0.66f, 0.57f, 0.42f, 0.7f}, Color{0.78f, 0.7f, 0.55f, 0.85f}};
      s.gravity_modifier = 0.25f;
      s.drag = 3.0f;
      s.size_over_lifetime = AnimationCurve({{0.0f, 1.0f, 0.0f, 6.0f}, {1.0f, 3.5f, 0.5f, 0.0f}});
      s.color_over_lifetime = {{0.0f, Color::white}, {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Cone, 35.0f, 0.05f, Vec3(1.0f)};
      s.sort_by_distance = true;
      break;
    case ParticlePreset::Blood:
      s.duration = 1.0f;
      s.looping = false;
      s.play_on_awake = false;
      s.rate_over_time = 0.0f;
      s.max_particles = 200;
      s.simulation_space = SimulationSpace::World;
      s.start_lifetime = {0.35f, 0.8f};
      s.start_speed = {1.5f, 4.0f};
      s.start_size = {0.04f, 0.11f};
      s.start_rotation = {0.0f, 360.0f};
      s.start_color = {Color{0.42f, 0.02f, 0.02f, 1.0f}, Color{0.62f, 0.05f, 0.04f, 1.0f}};
      s.gravity_modifier = 1.0f;
      s.drag = 1.2f;
      s.size_over_lifetime = AnimationCurve::linear(0.0f, 1.0f, 1.0f, 1.6f);
      s.color_over_lifetime = {
          {0.0f, Color::white}, {0.7f, Color::white}, {1.0f, Color::white.with_alpha(0.0f)}};
      s.shape = {EmitShape::Cone, 25.0f, 0.02f, Vec3(1.0f)};
      s.sort_by_distance = true;
      break;
  }
  return s;
}

// Each call makes a new material, so changing one leaves other systems alone; the textures are
// shared.
std::shared_ptr<Material> preset_material(ParticlePreset preset) {
  auto m = default_material();
  switch (preset) {
    case ParticlePreset::MuzzleFlash:
      m->name = "MuzzleFlash";
      // Adds light to what is behind it, so the order of the quads does not matter and the preset
      // can do without sorting.
      m->shading = Shading::Additive;
      m->set_main_texture(star_texture());
      break;
    case ParticlePreset::Smoke:
      m->name = "Smoke";
      break;
    case ParticlePreset::MuzzleSmoke:
      m->name = "Muzzle Smoke";
      break;
    case ParticlePreset::BarrelSmoke:
      m->name = "Barrel Smoke";
      break;
    case ParticlePreset::Snowfall:
      m->name = "Snow";
      break;
    case ParticlePreset::Dust:
      m->name = "Dust";
      break;
    case ParticlePreset::Blood:
      m->name = "Blood";
      break;
  }
  return m;
}

// The renderer comes first because awake() would otherwise add one with the default material. On
// an object that already draws something, its materials are replaced here and its mesh in awake(),
// so give the particles an object of their own.
ParticleSystem& add_particles(GameObject& object, ParticlePreset preset) {
  if (MeshRenderer* r = object.get_component<MeshRenderer>())
    r->set_materials({preset_material(preset)});
  else
    object.add_component<MeshRenderer>(nullptr, preset_material(preset));
  return object.add_component<ParticleSystem>(preset_settings(preset));
}

}  // namespace eng
