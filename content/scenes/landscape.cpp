/*
 * Generates the savanna from a seed and returns the camera that views it. The order of the steps
 * matters: the terrain gets its heights first, because ground layers, trees, rocks, animals and
 * the camera all read the ground back from it. One random generator feeds the placement in
 * sequence, so an extra draw anywhere shifts everything placed after it. Positions are worked out
 * in terrain coordinates, 0 to kSize, and objects outside the terrain are moved by half of kSize
 * into the world. Two components then act at run time: one makes the animals call, the other
 * steers the camera.
 */
#include "content/scenes/landscape.h"

#include <cmath>
#include <utility>

#include "content/art/animals.h"
#include "content/art/far_scenery.h"
#include "content/art/props.h"
#include "content/audio/sounds.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/instances.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/terrain.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {

namespace {

using eng::Color;

// Side of the square ground in world units. The world's origin is at its middle, so it runs from
// -260 to 260.
constexpr float kSize = 520.0f;
// Height in world units of a sample of 1.0; dividing height_at by it gives a 0 to 1 fraction
// again.
constexpr float kRelief = 70.0f;
// Samples along each side, both edges included: 160 cells of 520 / 160 = 3.25 units.
constexpr int kResolution = 161;

// Now and then an animal of the herd calls, heard from where it stands.
class AnimalVoice : public eng::Component {
 public:
  explicit AnimalVoice(AnimalName kind) : kind_(kind) {}

 protected:
  // Looks for the source on its own object, so that has to be there before this starts; without
  // one the animal stays silent and no routine runs.
  void start() override {
    source_ = game_object().get_component<eng::AudioSource>();
    if (source_) start_routine(call_now_and_then());
  }

 private:
  eng::Routine call_now_and_then() {
    for (;;) {
      // Waits before the first call, so the herd doesn't sound all at once on loading. The delay
      // comes from the engine's generator, not the seeded one that lays out the world.
      co_await eng::wait_seconds(engine().random().range(3.0f, 14.0f));
      // The source may have gone during the wait, so it is tested again on each round.
      if (source_)
        source_->play_one_shot(audio::animal_sound(kind_, audio::AnimalSound::Call), 1.0f);
    }
  }

  AnimalName kind_;
  eng::Ref<eng::AudioSource> source_;
};

// Lets a desktop player look over the world until the hunt's own rig is in:
// a left click on the world (not on a button) locks the cursor and the
// mouse turns the view (Esc frees it), the right button held also turns
// it; WASD or the arrows walk, Q/E sink and rise, Shift runs. Keeps above
// the ground.
class LookAround : public eng::Component {
 public:
  // A null ground is accepted: the camera then moves without a floor.
  explicit LookAround(eng::Terrain* ground) : ground_(ground) {}

 protected:
  void start() override {
    glm::vec3 e = transform().euler_angles();
    // Brings the pitch into the signed range that the clamp in update works in: 353 becomes -7.
    // Left at 353, the first mouse movement would throw the view to the 85 limit.
    pitch_ = e.x > 180 ? e.x - 360 : e.x;
    yaw_ = e.y;
  }
  void update() override {
    eng::Input& in = engine().input();
    // The interface test comes last, so its raycast runs only for a click made while the cursor is
    // free.
    if (in.mouse_button_down(eng::MouseButton::Left) && !in.cursor_locked() && !OnTheInterface())
      in.set_cursor_locked(true);
    if (in.key_down(eng::Key::Escape)) in.set_cursor_locked(false);
    if (in.cursor_locked() || in.mouse_button(eng::MouseButton::Right)) {
      yaw_ += in.axis("Mouse X") * 2.0f;
      pitch_ = eng::clamp(pitch_ - in.axis("Mouse Y") * 2.0f, -85.0f, 85.0f);
    }
    transform().set_euler_angles({pitch_, yaw_, 0});
    float dt = engine().time().delta_time();
    float speed = in.key(eng::Key::LeftShift) ? 24.0f : 8.0f;
    // Walking ignores the pitch. Looking 60 degrees down leaves a flat part of length 0.5, and
    // normalizing restores it to 1, so the pace stays the same.
    glm::vec3 flat = transform().forward();
    flat.y = 0;
    // The pitch limit of 85 keeps some flat length, but a starting pitch isn't clamped; looking
    // straight down, this test avoids dividing by zero.
    if (glm::length(flat) > 1e-4f) flat = glm::normalize(flat);
    glm::vec3 move = flat * in.axis("Vertical") + transform().right() * in.axis("Horizontal");
    move.y += (in.key(eng::Key::E) ? 1.0f : 0.0f) - (in.key(eng::Key::Q) ? 1.0f : 0.0f);
    glm::vec3 p = transform().position() + move * speed * dt;
    // Holds the eye at least 1.7 above the ground. It only ever lifts: walking downhill keeps the
    // height until Q lowers it.
    if (ground_) p.y = std::max(p.y, ground_->world_height(p) + 1.7f);
    transform().set_position(p);
  }

 private:
  // A click meant for the HUD's buttons keeps the cursor free.
  bool OnTheInterface() const {
    // With no event system in the scene nothing counts as interface, and each click goes to the
    // world.
    auto* events = engine().find_object_of_type<eng::ui::EventSystem>();
    return events && events->raycast(engine().input().mouse_position()) != nullptr;
  }

  eng::Ref<eng::Terrain> ground_;  // none once the ground is gone
  float pitch_ = 0, yaw_ = 0;
};

}  // namespace

// The same seed and options repeat the same layout, since placement draws from one local generator
// in a fixed order.
eng::GameObject& build_landscape(eng::Scene& scene, const LandscapeOptions& o) {
  eng::Random rng(o.seed);
  // Shifts where the hills and forests sample their noise, so another seed gives other ones. The
  // dry-grass noise below is not shifted.
  float ox = rng.range(0.0f, 100.0f), oz = rng.range(0.0f, 100.0f);

  // Look: hazy savanna afternoon.
  art::add_outdoor_look(scene, {.sky = {{70, 120, 196}, {196, 214, 226}, {150, 150, 140}},
                                .haze = {0.0045f, {190, 206, 216}},
                                .ambient = {{112, 128, 150}, {86, 76, 58}},
                                .sun = {{38.0f, -125.0f, 0.0f}, {255, 240, 214}, 1.05f}});

  // Ground: hills around a wide valley running along z.
  auto& ground = scene.create("Terrain");
  // Terrain coordinates start at this corner, hence the kSize / 2 subtracted wherever a terrain
  // point becomes a world position.
  ground.transform().set_position({-kSize / 2, 0, -kSize / 2});
  auto& terrain = ground.add_component<eng::Terrain>();
  // Heights and weights are stored row by row, at z * kResolution + x; both loops must fill them
  // the same way.
  std::vector<float> heights(static_cast<size_t>(kResolution) * kResolution);
  std::vector<glm::vec4> weights(heights.size());
  for (int z = 0; z < kResolution; ++z)
    for (int x = 0; x < kResolution; ++x) {
      float u = static_cast<float>(x) / (kResolution - 1), v = static_cast<float>(z) / (kResolution - 1);
      // The sine bends the valley line by up to 0.08 of the width, about 42 units. At v = 0 the
      // line is at u = 0.5, and the edge u = 0 gives 1.
      float valley = std::abs(u - 0.5f - 0.08f * std::sin(v * 6.0f)) * 2.0f;  // 0 on the valley line
      // The noise counts for more away from the valley, leaving its floor gentle. With noise at 0,
      // the floor gets 0.12 + 0.45 * 0.5 * 0.3 = 0.1875, which times 0.8 and 70 is 10.5 units;
      // where valley is 1 the sum is 0.9625, or about 54 units.
      float h = 0.12f + 0.55f * valley * valley + 0.45f * (eng::fractal_noise(u * 5 + ox, v * 5 + oz, 5) + 0.5f) * (0.3f + valley);
      heights[static_cast<size_t>(z * kResolution + x)] = eng::clamp01(h * 0.8f);
    }
  // Must come before the next loop, which reads normals and heights back from the terrain.
  terrain.set_heights(kResolution, {kSize, kRelief, kSize}, heights);
  for (int z = 0; z < kResolution; ++z)
    for (int x = 0; x < kResolution; ++x) {
      float px = static_cast<float>(x) / (kResolution - 1) * kSize, pz = static_cast<float>(z) / (kResolution - 1) * kSize;
      glm::vec3 n = terrain.normal_at(px, pz);
      float slope = 1.0f - n.y;
      // High ground dries out: at half of the relief with noise 0.5 this gives (0.5 - 0.3) * 2.5 =
      // 0.5, an even mix of green and dry.
      float dry = eng::clamp01((terrain.height_at(px, pz) / kRelief - 0.3f) * 2.5f + (eng::perlin_noise(px * 0.03f, pz * 0.03f) - 0.5f));
      // Rock begins at slope 0.08, a tilt of about 23 degrees, and covers the ground fully from
      // 0.205, about 37 degrees.
      float rock = eng::clamp01((slope - 0.08f) * 8.0f);
      // The parts add up to 1 and follow the order of set_layers: grass, dry grass, rock. With
      // rock 0.25 and dry 0.5 they are 0.375, 0.375 and 0.25. The fourth has no layer.
      weights[static_cast<size_t>(z * kResolution + x)] = {(1 - rock) * (1 - dry), (1 - rock) * dry, rock, 0};
    }
  terrain.set_layer_weights(std::move(weights));
  terrain.set_layers({
      {art::make_ground_texture("Grass", Color::from_rgba8(78, 118, 40), Color::from_rgba8(120, 146, 56), 2.5f, 0), {4, 4}},
      {art::make_ground_texture("DryGrass", Color::from_rgba8(150, 128, 70), Color::from_rgba8(190, 164, 96), 2.0f, 13), {15, 15}},
      {art::make_ground_texture("Rock", Color::from_rgba8(104, 98, 92), Color::from_rgba8(150, 144, 136), 3.0f, 29), {5, 5}},
  });

  // Trees: leafy ones up the slopes, acacias in the valley.
  auto tree_material = eng::Material::create("tree_mat", Color{1, 1, 1, 1});
  // The order matters: each tree's kind is an index into this list, 0 for leafy and 1 for acacia.
  terrain.set_tree_prototypes({
      {eng::Mesh::create(art::make_tree(art::TreeKind::Leafy, o.seed)), {tree_material},
       eng::Mesh::create(art::make_far_tree(false)), 90.0f},
      {eng::Mesh::create(art::make_tree(art::TreeKind::Acacia, o.seed)), {tree_material},
       eng::Mesh::create(art::make_far_tree(true)), 90.0f},
  });
  std::vector<eng::TreeInstance> trees;
  // Candidates are often rejected, so the tries are capped at 20 per wanted tree. When the cap is
  // reached first, the world simply has fewer trees.
  for (int tries = 0; static_cast<int>(trees.size()) < o.trees && tries < o.trees * 20; ++tries) {
    glm::vec2 p{rng.range(4.0f, kSize - 4), rng.range(4.0f, kSize - 4)};
    float forest = eng::perlin_noise(p.x * 0.012f + ox, p.y * 0.012f + oz);
    float h = terrain.height_at(p.x, p.y) / kRelief;
    // The chance of keeping a tree grows with the square of the noise, which gathers them into
    // woods: noise 0.3 keeps about 20 percent, 0.5 keeps 55, and from about 0.68 all pass.
    if (rng.value() > forest * forest * 2.2f) continue;
    // Clears a strip 28 wide and 60 long around world (0, -60); the camera, at (6, -70), stands
    // inside it.
    if (std::abs(p.x - kSize / 2) < 14 && std::abs(p.y - kSize / 2 + 60) < 30) continue;  // the view
    // Above 0.32 of the relief, 22.4 units, trees are all leafy; lower down about seven in ten are
    // acacias.
    int kind = h > 0.32f ? 0 : (rng.value() < 0.7f ? 1 : 0);
    trees.push_back({p, rng.range(0.0f, 360.0f), rng.range(0.75f, 1.35f), kind});
  }
  terrain.set_trees(std::move(trees));

  eng::DetailPrototype tuft{nullptr, 0.4f, 0.7f, 0.25f, 0.55f};
  tuft.healthy = Color::from_rgba8(128, 190, 64);
  tuft.dry = Color::from_rgba8(214, 190, 104);
  terrain.set_detail_prototypes({tuft});
  std::vector<eng::DetailInstance> grass;
  // World (0, -40), about 31 units from the camera, which therefore stands well inside the 90-unit
  // disc of grass.
  glm::vec2 centre{kSize / 2, kSize / 2 - 40};
  for (int i = 0; i < o.grass; ++i) {
    // The square root spreads the tufts evenly over the disc: a draw of 0.25 gives radius 45,
    // whose circle holds a quarter of the area. A plain draw would crowd the centre.
    float r = std::sqrt(rng.value()) * 90.0f, a = rng.range(0.0f, 6.2831853f);
    glm::vec2 p = centre + glm::vec2(std::cos(a), std::sin(a)) * r;
    float dry = eng::perlin_noise(p.x * 0.05f, p.y * 0.05f);
    grass.push_back({p, rng.value(), eng::clamp01(dry * 1.6f - 0.4f), 0});
  }
  terrain.set_details(std::move(grass));
  terrain.detail_distance = 60.0f;

  // Rocks.
  auto& rocks_object = scene.create("Rocks");
  auto& rocks = rocks_object.add_component<eng::MeshInstances>();
  rocks.mesh = eng::Mesh::create(eng::shapes::sphere(1.0f, 7, Color::from_rgba8(128, 122, 114)));
  rocks.materials = {eng::Material::create("rock", Color{1, 1, 1, 1})};
  for (int i = 0; i < 60; ++i) {
    float x = rng.range(20.0f, kSize - 20), z = rng.range(20.0f, kSize - 20);
    // Sunk by 0.3 so that a rock on a slope doesn't show a gap under its lower side.
    glm::vec3 p{x - kSize / 2, terrain.height_at(x, z) - 0.3f, z - kSize / 2};
    float s = rng.range(0.6f, 2.2f);
    // Read from right to left: the ball is flattened, then turned about the vertical, then moved.
    // Another order would skew the shape or swing it around the origin.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p) *
                  glm::mat4_cast(glm::angleAxis(rng.range(0.0f, 6.28f), glm::vec3(0, 1, 0))) *
                  glm::scale(glm::mat4(1.0f), glm::vec3(s * 1.4f, s * 0.7f, s));
    rocks.add(m);
  }

  // A few grazers in the valley below the camera.
  // A few kinds, one mesh each, so each kind draws in one call.
  const art::AnimalKind kinds[] = {art::AnimalKind::Gazelle, art::AnimalKind::Zebra, art::AnimalKind::Giraffe,
                                   art::AnimalKind::Buffalo, art::AnimalKind::Elephant};
  // Runs parallel to kinds, entry by entry: mesh and voice are both picked by i modulo the length,
  // so a change to one list needs the same change in the other.
  const AnimalName voices[] = {AnimalName::Gazelle, AnimalName::Zebra, AnimalName::Giraffe,
                               AnimalName::Buffalo, AnimalName::Elephant};
  // Also false for a scene without an engine; the animals and the camera then get no audio
  // components.
  const bool with_sound = scene.engine() && scene.engine()->find_service<eng::AudioSystem>();
  std::vector<std::shared_ptr<eng::Mesh>> herd_meshes;
  for (art::AnimalKind k : kinds) herd_meshes.push_back(eng::Mesh::create(art::make_animal(k, o.seed)));
  auto coat = eng::Material::create("coat", Color{1, 1, 1, 1});
  for (int i = 0; i < o.animals; ++i) {
    // Kinds take turns: 12 animals over five kinds give 3, 3, 2, 2 and 2.
    auto& grazer_mesh = herd_meshes[static_cast<size_t>(i) % herd_meshes.size()];
    float x = kSize / 2 + rng.range(-22.0f, 26.0f), z = kSize / 2 + rng.range(-45.0f, -5.0f);
    auto& a = scene.create("Animal");
    a.transform().set_position({x - kSize / 2, terrain.height_at(x, z), z - kSize / 2});
    a.transform().set_euler_angles({0, rng.range(0.0f, 360.0f), 0});
    a.add_component<eng::MeshRenderer>(grazer_mesh, coat);
    if (with_sound) {
      // AnimalVoice looks this source up when it starts, so the two go on the same object.
      auto& voice = a.add_component<eng::AudioSource>();
      voice.spatial_blend = 1.0f;
      voice.min_distance = 8.0f;
      voice.max_distance = 250.0f;
      a.add_component<AnimalVoice>(voices[static_cast<size_t>(i) % std::size(voices)]);
    }
  }

  // The HUD: the title top-left and the way into a hunt bottom-right, laid
  // out for 1280x720 and scaled to the screen. Hunt leads to the level
  // selection, where the player picks which hunt (and sees which are open).
  {
    auto& hud = scene.create("HUD");
    hud.add_component<eng::ui::Canvas>();
    auto& scaler = hud.add_component<eng::ui::CanvasScaler>();
    scaler.reference_resolution = {1280.0f, 720.0f};
    scaler.match_width_or_height = 0.0f;  // wider than 3:2: the ScreenResolutionHandler's
    // A box pinned to a corner of its parent (anchor and pivot both there).
    auto place = [&](const char* name, eng::GameObject& parent, glm::vec2 corner, glm::vec2 offset,
                     glm::vec2 size) -> eng::GameObject& {
      // Inside this lambda o is the new object and hides the landscape options of the same name.
      auto& o = scene.create(name, &parent);
      auto& rt = o.add_component<eng::ui::RectTransform>();
      rt.anchor_min = rt.anchor_max = rt.pivot = corner;
      rt.anchored_position = offset;
      rt.size_delta = size;
      return o;
    };
    auto& title = place("Title", hud, {0, 1}, {40, -32}, {480, 72}).add_component<eng::ui::Text>();
    title.set_text("Longshot");
    title.font_size = 56;
    title.color = Color{1.0f, 0.97f, 0.9f, 1};
    auto& hunt = place("Hunt", hud, {1, 0}, {-48, 44}, {220, 72});
    eng::Engine* engine = scene.engine();
    // Captures the engine pointer by value, as the locals here are gone by the time of a click. It
    // can be null, and then the click does nothing.
    hunt.add_component<eng::ui::Button>().on_click.subscribe([engine] {
      if (engine) engine->load_scene("LevelSelection2");
    });
    auto& label_object = scene.create("Label", &hunt);
    auto& label_rt = label_object.add_component<eng::ui::RectTransform>();
    // Anchors at opposite corners with a zero size_delta make the label exactly as large as its
    // button.
    label_rt.anchor_min = {0, 0};
    label_rt.anchor_max = {1, 1};
    label_rt.size_delta = {0, 0};
    auto& label = label_object.add_component<eng::ui::Text>();
    label.set_text("Hunt");
    label.font_size = 32;
    label.alignment = eng::ui::TextAnchor::MiddleCenter;
    label.color = Color{1, 1, 1, 1};
    // Kept outside the HUD object: the language screen switches "HUD" off by name and still relies
    // on an object called "EventSystem".
    scene.create("EventSystem").add_component<eng::ui::EventSystem>();
  }

  // The camera on the valley side, looking up the valley.
  auto& cam_object = scene.create("Main Camera");
  cam_object.set_tag("MainCamera");
  float cx = kSize / 2 + 6, cz = kSize / 2 - 70;
  // 4.5 units above whatever ground the seed produced at this spot, so the camera never starts
  // under a hill.
  cam_object.transform().set_position({cx - kSize / 2, terrain.height_at(cx, cz) + 4.5f, cz - kSize / 2});
  cam_object.transform().set_euler_angles({7.0f, -4.0f, 0.0f});
  auto& cam = cam_object.add_component<eng::Camera>();
  cam.field_of_view = 60.0f;
  cam.near_clip = 0.2f;
  cam.far_clip = 900.0f;
  if (o.look_around) cam_object.add_component<LookAround>(&terrain);
  if (with_sound) cam_object.add_component<eng::AudioListener>();
  return cam_object;
}

}  // namespace content
