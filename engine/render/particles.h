// Particle systems: many small camera-facing quads (smoke, the muzzle flash,
// snow, dust and blood puffs), simulated on the CPU on scaled game time, so
// the bullet camera's slow motion slows them too.
//
// Each frame (late_update) a system steps its particles and writes one quad
// per particle into its own Mesh, turned toward the main camera. An ordinary
// MeshRenderer on the same object draws that mesh with a transparent or
// additive material; the system adds one when its object has none. The
// material's "_TintColor" multiplies everything (the game fades smoke with
// its alpha, see set_tint()).
//
// The settings are plain fields (ParticleSettings); presets for the game:
//
//   auto& smoke = eng::add_particles(engine.create("Smoke"), eng::ParticlePreset::MuzzleSmoke);
//   smoke.transform().set_pose(muzzle_pos, muzzle_rot);   // place,
//   smoke.emit(100);                                       // then emit
//
// Randomness comes from the system's own generator, seeded from
// engine.random() when the system wakes (or from `seed`), so a run replays
// the same, and how many particles fly never shifts the game's own draws.
//
// Geometry is written for the camera as it stands in late_update; a camera
// that moves later in the same frame sees quads turned a frame late.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/color.h"

namespace eng {

class Camera;
class Engine;
class GameObject;
class MeshRenderer;
class Texture;

// A value picked uniformly between min and max for each particle at birth.
// A constant costs no random draw.
struct RandomRange {
  float min = 0.0f, max = 0.0f;
  constexpr RandomRange() = default;
  constexpr RandomRange(float v) : min(v), max(v) {}  // NOLINT: a constant reads as a number
  constexpr RandomRange(float lo, float hi) : min(lo), max(hi) {}
  float pick(Random& random) const { return min == max ? min : random.range(min, max); }
};

// A colour picked between two at birth (each channel on the same mix).
struct ColorRange {
  Color a = Color::white, b = Color::white;
  constexpr ColorRange() = default;
  constexpr ColorRange(Color c) : a(c), b(c) {}  // NOLINT
  constexpr ColorRange(Color from, Color to) : a(from), b(to) {}
  Color pick(Random& random) const { return a == b ? a : Color::lerp(a, b, random.value()); }
};

// Colour and alpha over a particle's life (t = age / lifetime, 0..1), linear
// between keys, held before the first and after the last. No keys: white.
struct ColorGradient {
  struct Key {
    float t = 0.0f;
    Color color;
  };
  std::vector<Key> keys;  // kept in t order by add()

  ColorGradient() = default;
  ColorGradient(std::initializer_list<Key> list);
  void add(float t, Color c);
  Color evaluate(float t) const;
  bool empty() const { return keys.empty(); }
};

enum class SimulationSpace {
  Local,  // particles move with the system's object (the muzzle flash)
  World,  // particles stay where they were born (smoke left in the air)
};

enum class EmitShape {
  Point,   // from the origin along +Z
  Cone,    // from a disc of `radius`, fanning out to `angle` from +Z
  Sphere,  // from inside a ball of `radius`, outward
  Box,     // from inside a box of `box` size, along +Z
};

// Where particles are born, in the system's own frame (+Z forward).
struct EmitterShape {
  EmitShape type = EmitShape::Cone;
  float angle = 25.0f;  // cone half angle, degrees (0..89)
  float radius = 0.5f;  // cone disc or sphere
  Vec3 box{1.0f};       // box size
};

// `count` particles at `time` seconds into each cycle (0 <= time < duration).
struct ParticleBurst {
  float time = 0.0f;
  int count = 10;
};

struct ParticleSettings {
  // --- The system ---
  float duration = 5.0f;  // seconds of one cycle (at least 1 ms)
  bool looping = true;
  bool play_on_awake = true;
  // A looping system starts as if it had already run a full lifetime
  // (snow already falling when the level opens).
  bool prewarm = false;
  int max_particles = 1000;  // births beyond this are dropped
  SimulationSpace simulation_space = SimulationSpace::Local;
  float simulation_speed = 1.0f;  // times game time
  uint64_t seed = 0;              // 0: drawn from engine.random() on wake

  // --- Each particle at birth ---
  RandomRange start_lifetime{5.0f};   // seconds
  RandomRange start_speed{5.0f};      // metres per second along the shape's direction
  RandomRange start_size{1.0f};       // metres across
  RandomRange start_rotation{0.0f};   // degrees, in the view plane
  RandomRange angular_velocity{0.0f}; // degrees per second
  ColorRange start_color;

  // --- Motion ---
  float gravity_modifier = 0.0f;  // times 9.81 m/s² downward (negative rises)
  float drag = 0.0f;              // per second: velocity falls by e^-drag each second
  Vec3 wind{0.0f};                // constant push in world space, m/s²
  // Sideways wobble drawn on top of the motion (snowflakes), metres and
  // cycles per second; each particle has its own phase.
  float sway = 0.0f;
  float sway_frequency = 0.5f;

  // --- Over lifetime (t = age / lifetime) ---
  AnimationCurve size_over_lifetime;  // times start size; no keys: 1
  ColorGradient color_over_lifetime;  // times start colour; no keys: white

  // --- Emission (while playing) ---
  float rate_over_time = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  EmitterShape shape;
  // World-space box emitters: particles that drift out of the box sideways
  // (along world X and Z, around the emitter) come back in on the other
  // side, so snow keeps surrounding a moving player.
  bool wrap_to_box = false;

  // --- Drawing ---
  // Back to front from the camera each frame, for alpha-blended smoke.
  bool sort_by_distance = false;
};

struct Particle {
  Vec3 position{0.0f};  // in the simulation space
  Vec3 velocity{0.0f};
  float age = 0.0f;
  float lifetime = 1.0f;
  float size = 1.0f;      // at birth, before size_over_lifetime
  float rotation = 0.0f;  // degrees
  float angular_velocity = 0.0f;
  float phase = 0.0f;  // of the sway, radians
  Color color;         // at birth, before color_over_lifetime
};

class ParticleSystem : public Component, public ParticleSettings {
 public:
  ParticleSystem() = default;
  explicit ParticleSystem(ParticleSettings settings) : ParticleSettings(std::move(settings)) {}
  // A copy (of a template) has the settings and starts empty, with a mesh
  // of its own.
  ParticleSystem(const ParticleSystem& other);

  void apply(const ParticleSettings& settings) { static_cast<ParticleSettings&>(*this) = settings; }

  // Starts a cycle of emission from its beginning. While a cycle is still
  // emitting this does nothing; after stop() or the end of a one-shot
  // cycle it starts another (each shot plays the muzzle flash again), the
  // particles already flying keep flying.
  void play();
  // Stops emitting; the particles live out their lives unless `clear`.
  void stop(bool clear = false);
  // Removes every particle now.
  void clear();
  // `count` particles now, from the system's current pose, playing or not.
  void emit(int count);
  // Steps the system by `dt` game seconds (what each frame does); for
  // scripted effects and tests.
  void simulate(float dt);

  // From play() until stop(), or until a one-shot cycle has ended and its
  // last particle has died.
  bool is_playing() const { return playing_; }
  bool is_emitting() const { return emitting_; }
  int particle_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float cycle_time() const { return cycle_time_; }

  // A target the system's position follows each frame, at an offset (the
  // snow box above the player). The rotation is left alone.
  Ref<GameObject> follow;
  Vec3 follow_offset{0.0f};

  // The mesh written each frame and the renderer drawing it (null before
  // the system wakes, or when the renderer was removed).
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  MeshRenderer* renderer() const;
  // "_TintColor" of this renderer's own material.
  void set_tint(Color tint);
  Color tint() const;

  // Writes the quads turned toward a camera at `eye` with the view's right
  // and up (world space). The frame does this for the main camera.
  void write_mesh(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward);

  void hash_state(StateHasher& h) const override;

 protected:
  void awake() override;
  void start() override;
  void on_disable() override;
  void late_update() override;

 private:
  Random& rng();
  void restart_cycle();
  void follow_target();
  // Births one particle that was born `pre_age` seconds before now, when
  // the emitter stood `back` (0..1) of the way back to where it was at the
  // previous step.
  void spawn(float pre_age, float back);
  static void integrate(Particle& p, float dt, Vec3 accel, float drag_factor);
  // Readies the pose and forces that births and steps use.
  void begin_step();
  void wrap(Particle& p) const;
  void write_empty();

  std::vector<Particle> particles_;
  std::shared_ptr<Mesh> mesh_;
  Ref<MeshRenderer> renderer_;
  Random random_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool mesh_empty_ = true;
  float cycle_time_ = 0.0f;
  float rate_carry_ = 0.0f;  // fraction of a particle owed by the rate
  Vec3 last_position_{0.0f};  // of the emitter, world, at the last step
  bool have_last_position_ = false;
  bool told_to_play_ = false;   // play() or stop() came before start()
  size_t stepped_count_ = 0;    // particles before this are stepped; later ones came from emit()
  uint64_t emit_frame_ = ~0ull; // the frame of the last emit()
  Vec3 now_position_{0.0f};     // of the emitter, world, this step
  Vec3 accel_{0.0f};            // gravity and wind, simulation space
  std::vector<uint32_t> order_;  // scratch for drawing back to front
  std::vector<float> depth_;
};

// --- Presets ------------------------------------------------------------------

enum class ParticlePreset {
  Smoke,        // soft grey puffs growing and drifting up for seconds: a cloud
  MuzzleSmoke,  // a rifle's muzzle puff: small grey wisps that thin out within a second;
                // place (+Z along the barrel), then emit(100)
  BarrelSmoke,  // a hot barrel's faint wisp rising; place, then emit a few a frame
  MuzzleFlash,  // one short additive star at the muzzle; play() on each shot
  Snowfall,     // thousands of small flakes falling from a box; set `follow`
  Dust,         // impact puff on ground and wood; orient +Z along the normal, emit(30)
  Blood,        // impact spray on animals; orient +Z along the normal, emit(25)
};

ParticleSettings preset_settings(ParticlePreset preset);
// A new material for the preset (each system then has its own tint).
std::shared_ptr<Material> preset_material(ParticlePreset preset);
// Adds a ParticleSystem with the preset's settings and a MeshRenderer with
// its material to `object`.
ParticleSystem& add_particles(GameObject& object, ParticlePreset preset);

// Textures made in code, shared: a soft round puff (white, alpha falling
// smoothly to the rim) and a six-pointed star for flashes.
std::shared_ptr<Texture> soft_puff_texture();
std::shared_ptr<Texture> star_texture();

namespace detail {
// The main camera, looked up once per frame (Camera::main walks every object).
Camera* frame_camera(Engine& engine);
}  // namespace detail

}  // namespace eng
