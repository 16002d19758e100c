/*
 * Builds the survival hunt and its level-selection screen from the level file, and answers a
 * scripted player's questions about the running hunt. The selection stores the chosen level number
 * in the preferences and loads the hunt scene, which reads it back to place the hunter and set the
 * clock. On top of the scene made by build_hunt, each level becomes an inactive object in the list
 * of SurvivalLevelsManager, holding a chain of objectives with their animals. Several tables here
 * are indexed by the value of SurvivalKind, so their order has to follow that enum.
 */
#include "content/scenes/survival.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/art/animals.h"
#include "content/art/icons.h"
#include "content/art/puppet.h"
#include "content/audio/animal_sounds.h"
#include "content/audio/sounds.h"
#include "content/levels/start_ground.h"
#include "content/levels/survival_table.h"
#include "content/maps/savanna.h"
#include "content/scenes/gameplay.h"
#include "content/scenes/screen_ui.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/animals/AnimalHealthBar.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/animals/Health_Bar_Decreas1.h"
#include "game/animals/MoveAway_Script.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/animals/SimpleNavMove.h"
#include "game/common/AnimalKinds.h"
#include "game/flow/GameController.h"
#include "game/flow/Levels_Objectives.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SurvivalLevelsManager.h"
#include "game/flow/Timer.h"
#include "game/presentation/LocalizedText.h"
#include "game/weapons/ShotTargets.h"
#include "kits/minimap/minimap.h"

namespace content {
namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using K = SurvivalKind;
using survival::Walker;

// --- The kinds of the survival hunt -------------------------------------------

// How a survival kind looks (its moves are in AnimalKinds).
struct FleshKind {
  K kind;
  art::AnimalKind art;
};

// KindOf picks an entry by position and doesn't compare its kind field, so the entries must stand
// in enum order. Deer are drawn with the gazelle's art.
constexpr FleshKind kFleshKinds[kSurvivalKindCount] = {
    {K::Deer, art::AnimalKind::Gazelle},      {K::Giraffe, art::AnimalKind::Giraffe},
    {K::Zebra, art::AnimalKind::Zebra},       {K::Lion, art::AnimalKind::Lion},
    {K::Lioness, art::AnimalKind::Lioness},   {K::Cheetah, art::AnimalKind::Cheetah},
    {K::Tiger, art::AnimalKind::Tiger},       {K::Buffalo, art::AnimalKind::Buffalo},
    {K::Hippo, art::AnimalKind::Hippo},       {K::Elephant, art::AnimalKind::Elephant},
    {K::Hyena, art::AnimalKind::Hyena},       {K::Gorilla, art::AnimalKind::Gorilla},
    {K::Stego, art::AnimalKind::Stegosaurus}, {K::Dino, art::AnimalKind::Dinosaur},
};

// The kind must lie below kSurvivalKindCount; the index is not checked.
const FleshKind& KindOf(K kind) {
  return kFleshKinds[static_cast<int>(kind)];
}

// --- Small parts of a "Flesh" animal --------------------------------------------

// Tells the puppet how fast the agent goes, so a chase runs and a patrol walks.
class AgentPace : public eng::Component {
 protected:
  void update() override {
    // Both parts are looked up on each update, so it doesn't matter in which order they were added
    // to the animal.
    auto* agent = game_object().get_component<eng::NavMeshAgent>();
    auto* anim = game_object().get_component<eng::Animator>();
    // While the agent is off, the animator keeps the last speed it was given.
    if (agent && anim && agent->is_active_and_enabled())
      anim->set_float("speed", glm::length(agent->velocity()));
  }
};

// Patrols and flee walkers run at the kind's pace, patrols walk their rounds.
class PatrolPace : public eng::Component {
 public:
  // Defaults only; the functions that make patrolling animals overwrite both from the kind's own
  // numbers.
  float walk = 1.5f, run = 6.0f;

 protected:
  void update() override {
    auto* agent = game_object().get_component<eng::NavMeshAgent>();
    auto* nav = game_object().get_component<Rendom_NevMesh>();
    if (!agent || !nav) return;
    // A true current_status means walking, false means running. The speed is written on every
    // update, so a speed set on this agent from elsewhere lasts only until the next one.
    agent->set_speed(nav->current_status ? walk : run);
  }
};

// A shot at an animal of the shared health panel: the panel comes up for it
// and takes one step off. The animals do not know what hits them; the
// scene binds the weapon's hit to them here.
class SharedPanelHit : public eng::Component, public ShotTarget {
 public:
  // Code that sorts targets by this value sees these animals as breakable props, not as animals.
  Kind shot_kind() const override { return Kind::BreakableProp; }
  // The damage amount and the other arguments are ignored: a hit makes the same calls whatever
  // weapon it came from.
  void ApplyDamage(float, glm::vec3, glm::vec3, eng::Transform*, bool, bool) override {
    auto* health = game_object().get_component<Health_Bar_Decreas1>();
    // Besides a missing health part, an animal whose tag is no longer "Flesh" is passed over, so a
    // hit on it doesn't bring the panel up.
    if (!health || !game_object().compare_tag("Flesh")) return;
    health->CommonHealth_Enable_Dis(true);
    health->Common_Health_by_WildAnimals();
  }
};

// Spreads count points evenly on a circle and drops each to the ground height at its place. The
// points belong to holder, not to the animal, so the ring stays where it is while the animal
// walks. A count of zero gives an empty list.
std::vector<eng::Ref<GameObject>> PointsAround(eng::Scene& scene, GameObject& holder,
                                               const SavannaMap& map, glm::vec2 centre,
                                               float radius, int count) {
  std::vector<eng::Ref<GameObject>> points;
  for (int i = 0; i < count; ++i) {
    // The angle in radians: with a count of 4, point 1 is at a quarter turn, so a radius of 7 puts
    // it 7 units from the centre along z.
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
    const glm::vec2 p = centre + radius * glm::vec2(std::cos(a), std::sin(a));
    auto& point = scene.create("Point", &holder);
    point.transform().set_position(map.ground(p.x, p.y));
    points.emplace_back(point);
  }
  return points;
}

// A world-space bar above the animal, in a canvas the death hides.
ui::Slider& AddFleshBar(GameObject& animal, float height) {
  eng::Scene& scene = animal.scene();
  auto& bar = scene.create("HealthCanvas", &animal);
  bar.transform().set_local_position({0.0f, height, 0.0f});
  // Brings canvas units down to world units: the 100 by 12 canvas set below becomes 1 by 0.12 on
  // an animal of scale one.
  bar.transform().set_local_scale(glm::vec3(0.01f));
  bar.add_component<ui::Canvas>().render_mode = ui::RenderMode::World;
  bar.add_component<ui::RectTransform>().size_delta = {100.0f, 12.0f};
  bar.add_component<FaceCamera>();
  auto& fill = scene.create("Bar", &bar);
  auto& rt = fill.add_component<ui::RectTransform>();
  // Anchors at opposite corners with no extra size make the bar cover the whole canvas, so only
  // the canvas size needs changing.
  rt.anchor_min = {0.0f, 0.0f};
  rt.anchor_max = {1.0f, 1.0f};
  rt.size_delta = {0.0f, 0.0f};
  auto& slider = fill.add_component<ui::Slider>();
  slider.show_handle = false;
  // Health is shown as a fraction, with 1 as full, so the bar needs no knowledge of how many hits
  // an animal takes.
  slider.set_max_value(1.0f);
  slider.set_value(1.0f);
  return slider;
}

// The two player bodies that the animals are given as their targets. Either can be null, which is
// why build_survival tests each before moving it.
struct Rig {
  GameObject* fps = nullptr;
  GameObject* character = nullptr;
};

// Makes what every animal here has in common: the puppet, its animator parameters, a collider
// fitted to the model, and a navigation agent. Health, tag and behaviour are added by the two
// callers.
GameObject& MakeBody(eng::Scene& scene, GameObject& parent, const std::string& name,
                     art::AnimalKind art, glm::vec3 at, uint32_t seed) {
  auto& root = scene.create(name, &parent);
  root.transform().set_position(at);
  auto& animator = root.add_component<eng::Animator>();
  // The parameters are declared before anything sets them: "idle" is set just below, and AgentPace
  // writes "speed" on later updates.
  for (const char* b : {"walk", "idle", "attack", "getHit"})
    animator.add_parameter(b, eng::ParamType::Bool);
  animator.add_parameter("speed", eng::ParamType::Float);
  animator.add_parameter("death", eng::ParamType::Trigger);
  animator.set_bool("idle", true);
  auto& puppet = root.add_component<art::AnimalPuppet>(art, seed);
  // The bounds are those of the rest pose, so the collider keeps one size whatever the animation
  // does.
  const glm::vec3 lo = puppet.model()->rest.bounds_min(), hi = puppet.model()->rest.bounds_max();
  auto& box = root.add_component<eng::BoxCollider>();
  // No side is thinner than 0.2, so a very flat model can still be hit.
  box.set_size(glm::max(hi - lo, glm::vec3(0.2f)));
  box.set_center((lo + hi) * 0.5f);
  // Kinematic, because the agent moves the animal; physics forces would work against it.
  root.add_component<eng::Rigidbody>().set_is_kinematic(true);
  auto& agent = root.add_component<eng::NavMeshAgent>();
  // Half the model's width, kept within limits: a width of 1.6 gives 0.8, while a width of 4 would
  // give 2 and is cut to 1.4.
  agent.set_radius(std::clamp(0.5f * (hi.x - lo.x), 0.3f, 1.4f));
  agent.set_stopping_distance(0.3f);
  root.add_component<AgentPace>();
  return root;
}

// Makes one animal of an objective, with its own health bar above it and one of three ways of
// moving. The parent is the objective's object, so the animal is active only while that objective
// is.
void MakeFleshAnimal(eng::Scene& scene, GameObject& parent, const SavannaMap& map,
                     const survival::FleshAnimal& a, int index, const Rig& rig, uint32_t seed) {
  const FleshKind& looks = KindOf(a.kind);
  const SurvivalKindInfo& kind = SurvivalKindOf(a.kind);
  // The name carries the kind: survival_nearest_target gets the kind back from it through
  // KindOfName, so the kind's word has to stay in it.
  const std::string name = std::string(survival::kind_word(a.kind)) + " " + std::to_string(index);
  auto& root = MakeBody(scene, parent, name, looks.art, map.ground(a.at.x, a.at.z), seed);
  root.set_tag("Flesh");
  auto* box = root.get_component<eng::BoxCollider>();
  // The top of the collider: a centre at 0.8 and a height of 1.6 give 1.6, and the bar then floats
  // 0.35 above that. Without a collider 1.5 is assumed.
  const float height = box ? box->center().y + 0.5f * box->size().y : 1.5f;
  auto& health = root.add_component<Health_Bar_Decreas>();
  health.slider_bar = &AddFleshBar(root, height + 0.35f);
  health.ObjectName = std::string(survival::sound_key(a.kind));
  health.Get_Hit_Duration = 0.6f;
  health.getHit_Status = true;
  auto& marker = root.add_component<kit::MinimapMarker>();
  marker.set_enabled(false);  // the objective's animals show once it asks
  // A sibling of the animal, so the route points don't move along with it.
  auto& points = scene.create("Points", &parent);
  const glm::vec2 spot{a.at.x, a.at.z};
  auto* agent = root.get_component<eng::NavMeshAgent>();
  switch (a.walker) {
    // Walks a ring of four points 7 units from its spot and is given the player's bodies, a reach
    // and a blow. PatrolPace then sets its speed from the patrol's state.
    case Walker::Patrol: {
      auto& nav = root.add_component<Rendom_NevMesh>();
      nav.points = PointsAround(scene, points, map, spot, 7.0f, 4);
      nav.Is_Simple_Patrol = true;
      nav.movement = true;  // the level is its area
      nav.Stoping_Distance = kind.reach;
      // A kind whose table gives no blow still takes 5 from the player when it patrols.
      nav.Player_Health_Dec_Val = kind.blow > 0.0f ? kind.blow : 5.0f;
      nav.Fps_Player = rig.fps;
      nav.Character_Player = rig.character;
      auto& cry = root.add_component<eng::AudioSource>();
      cry.clip = audio::animal_sound(audio::voice_of(a.kind), audio::AnimalSound::Call);
      // Fully spatial, so the cry is heard from where the animal stands.
      cry.spatial_blend = 1.0f;
      cry.max_distance = 60.0f;
      nav.AttackSound = &cry;
      auto& pace = root.add_component<PatrolPace>();
      pace.walk = kind.walk;
      pace.run = kind.run;
      break;
    }
    // Gets a wider ring than the others, six points at 18 units, and runs at the kind's full pace.
    // It is also given its own health part, which the other two walkers are not.
    case Walker::Flee: {
      auto& away = root.add_component<MoveAway_Script>();
      away.points = PointsAround(scene, points, map, spot, 18.0f, 6);
      away.AgentSpeed = kind.run;
      away.stoppingDistance = 12.0f;
      away.Fps_Player = rig.fps;
      away.Character_Player = rig.character;
      away.Self_Health = &health;
      break;
    }
    case Walker::Walk: {
      auto& walker = root.add_component<SimpleNavMove>();
      walker.points = PointsAround(scene, points, map, spot, 6.0f, 5);
      // Set once is enough here, as this walker has no PatrolPace to change it afterwards.
      if (agent) agent->set_speed(kind.walk);
      break;
    }
  }
}

// Makes an animal that shows its health on the one panel at the top of the screen instead of on a
// bar of its own. It always patrols, and its numbers come from AnimalKindOf, not from the survival
// table.
void MakeSharedPanelAnimal(eng::Scene& scene, GameObject& parent, const SavannaMap& map,
                           const survival::SharedPanelAnimal& a, int index, GameObject& panel,
                           const Rig& rig, uint32_t seed) {
  const std::optional<art::AnimalKind> art = art::art_kind_for(a.kind);
  const std::optional<AnimalKindInfo> info = AnimalKindOf(a.kind);
  // Both lookups come before anything is created, so a kind without art or numbers leaves no
  // half-made object behind. The caller's index and seed still move on.
  if (!art || !info) return;
  auto& root = MakeBody(scene, parent, std::string(to_string(a.kind)) + " " + std::to_string(index),
                        *art, map.ground(a.at.x, a.at.z), seed);
  root.set_tag("Flesh");
  auto& nav = root.add_component<Rendom_NevMesh>();
  auto& points = scene.create("Points", &parent);
  nav.points = PointsAround(scene, points, map, {a.at.x, a.at.z}, 9.0f, 4);
  nav.Is_Simple_Patrol = true;
  nav.movement = true;
  // Two units more than the kind's own reach: a reach of 1.5 makes 3.5.
  nav.Stoping_Distance = 2.0f + info->reach;
  nav.Player_Health_Dec_Val = info->attack;
  nav.Fps_Player = rig.fps;
  nav.Character_Player = rig.character;
  auto& pace = root.add_component<PatrolPace>();
  pace.walk = info->walk;
  // The run is capped for this hunt: a kind that runs at 9 elsewhere goes at 6 here, and a slower
  // one keeps its own pace.
  pace.run = std::min(info->run, 6.0f);
  auto& voice = root.add_component<eng::AudioSource>();
  voice.spatial_blend = 1.0f;
  voice.max_distance = 60.0f;
  auto& health = root.add_component<Health_Bar_Decreas1>();
  health.CommonHealth = &panel;
  auto picture = art::make_animal_icon(*art, 96);
  // The texture's name holds the kind, so each kind's picture is registered under a name of its
  // own, apart from the objective panel's icons.
  health.AnimalImage =
      screens::use_texture(*scene.engine(), "survival.shared." + std::string(to_string(a.kind)),
                           std::make_shared<eng::Texture>(picture.width, picture.height,
                                                          picture.rgba, "survival.shared.icon"));
  health.Healthbarvalue = 0.2f;
  health.deathSound = audio::animal_sound(a.kind, audio::AnimalSound::Death);
  // Added along with the health part it calls; without it a shot would not reach the shared panel.
  root.add_component<SharedPanelHit>();
}

// --- The objective panel -----------------------------------------------------

constexpr float kSlotY[5] = {-46.0f, -100.0f, -142.0f, -186.0f, -230.0f};

// The panel: a frame for 115 × up to 255 at the top left, under the
// safari's quest panel's place; rows of an icon and "count / target".
void BuildObjectivePanel(eng::Engine& engine, GameObject& canvas, SurvivalLevelsManager& m) {
  auto& frame = screens::box(canvas, "ObjectivePanel", {0.0f, 1.0f}, {20, -20}, {115, 255});
  auto& bg = screens::box(frame, "QuestBg", {1.0f, 1.0f}, {-51.9f, -125.0f}, {115, 255});
  // The manager gets the background's rectangle, not the outer frame, so it can change the
  // background without touching the slots and rows.
  auto& bgRect = *bg.get_component<ui::RectTransform>();
  // With the pivot in the middle, the offset from the frame's corner is measured to the centre of
  // the piece.
  bgRect.pivot = {0.5f, 0.5f};
  auto& image = bg.add_component<ui::Image>();
  image.color = Color::from_rgba8(20, 24, 18, 200);
  image.type = ui::ImageType::Sliced;
  image.raycast_target = false;
  m.Quest_Bg = &bgRect;
  // One slot for each entry of kSlotY. The slots are named from 1 but stand in icon_Pos from 0, so
  // "Slot1" is icon_Pos[0].
  for (int k = 0; k < 5; ++k) {
    auto& slot = screens::box(frame, "Slot" + std::to_string(k + 1), {1.0f, 1.0f},
                              {-57.5f, kSlotY[k]}, {110, 44});
    // The offset of -57.5 is half the frame's width of 115, so with a centred pivot the slot lies
    // in the middle of the frame.
    slot.get_component<ui::RectTransform>()->pivot = {0.5f, 0.5f};
    m.icon_Pos.emplace_back(slot);
  }
  // Every kind gets a row, whether a level asks for it or not. All of them start hidden on the
  // first slot's place.
  for (int i = 0; i < kSurvivalKindCount; ++i) {
    const K kind = static_cast<K>(i);
    auto& row = screens::box(frame, std::string(survival::kind_word(kind)) + "Row", {1.0f, 1.0f},
                             {-57.5f, kSlotY[0]}, {110, 44});
    row.get_component<ui::RectTransform>()->pivot = {0.5f, 0.5f};
    auto icon = art::make_animal_icon(KindOf(kind).art, 96);
    auto& picture = screens::box(row, "Icon", {0.0f, 0.5f}, {2, 0}, {44, 44});
    auto& img = picture.add_component<ui::Image>();
    // SurvivalObjectiveIcon asks for its pictures under the same names, so this pattern has to
    // change in both places together.
    img.sprite =
        screens::use_texture(engine, "survival.icon." + std::to_string(i),
                             std::make_shared<eng::Texture>(icon.width, icon.height, icon.rgba,
                                                            "survival.icon." + std::to_string(i)));
    img.raycast_target = false;
    auto& total = screens::label(screens::box(row, "Total", {1.0f, 0.5f}, {-40, 0}, {30, 40}), "0",
                                 24, ui::TextAnchor::MiddleRight, screens::kGold);
    screens::label(screens::box(row, "Slash", {1.0f, 0.5f}, {-30, 0}, {12, 40}), "/", 24);
    auto& target = screens::label(screens::box(row, "Target", {1.0f, 0.5f}, {-2, 0}, {28, 40}), "0",
                                  24, ui::TextAnchor::MiddleLeft);
    row.set_active(false);
    // Here t is the number asked for, on the right of the slash, and c the count reached, on the
    // left.
    eng::Ref<ui::Text> t = &target, c = &total;
    eng::Ref<GameObject> r = &row;
    // The manager has separate fields for each kind, so the row's object and two texts are handed
    // over case by case. There is no default: a kind added to the enum without a case would have a
    // row the manager doesn't know.
    switch (kind) {
      case K::Deer:
        m.Deer_Iocn = r, m.Target_deer_t = t, m.Total_deer_t = c;
        break;
      case K::Giraffe:
        m.Giraffe_Iocn = r, m.Target_giraffe_t = t, m.Total_giraffe_t = c;
        break;
      case K::Zebra:
        m.Zebra_Iocn = r, m.Target_zebra_t = t, m.Total_zebra_t = c;
        break;
      case K::Lion:
        m.Lion_Iocn = r, m.Target_lion_t = t, m.Total_lion_t = c;
        break;
      case K::Lioness:
        m.Lioness_Iocn = r, m.Target_lioness_t = t, m.Total_lioness_t = c;
        break;
      case K::Cheetah:
        m.Cheetah_Iocn1 = r, m.Target_cheetah_t = t, m.Total_cheetah_t = c;
        break;
      case K::Tiger:
        m.Tiger_Iocn = r, m.Target_tiger_t = t, m.Total_tiger_t = c;
        break;
      case K::Buffalo:
        m.Buffalo_Iocn = r, m.Target_buffalo_t = t, m.Total_buffalo_t = c;
        break;
      case K::Hippo:
        m.Hipo_Iocn = r, m.Target_hipo_t = t, m.Total_hipo_t = c;
        break;
      case K::Elephant:
        m.Elephant_Iocn = r, m.Target_elephant_t = t, m.Total_elephant_t = c;
        break;
      case K::Hyena:
        m.Heyna_Iocn = r, m.Target_heyna_t = t, m.Total_heyna_t = c;
        break;
      case K::Gorilla:
        m.Gorrila_Iocn = r, m.Target_gorilla_t = t, m.Total_gorilla_t = c;
        break;
      case K::Stego:
        m.stegoicon = r, m.Target_Stego_t = t, m.Total_Stego_t = c;
        break;
      case K::Dino:
        m.dinoicon = r, m.Target_DIon_t = t, m.Total_Dino_t = c;
        break;
    }
  }
}

// The shared health panel of the animals that use it: a picture and a bar.
GameObject& BuildSharedPanel(GameObject& canvas) {
  // One panel serves the shared-panel animals of every level, so it can show only one of them at a
  // time.
  auto& panel = screens::box(canvas, "CommonHealth", {0.5f, 1.0f}, {0, -130}, {260, 56});
  screens::rounded_panel(panel, {260, 56}, Color::from_rgba8(20, 24, 18, 200));
  auto& bar = screens::box(panel, "Bar", {1.0f, 0.5f}, {-12, 0}, {180, 22});
  auto& slider = bar.add_component<ui::Slider>();
  slider.show_handle = false;
  slider.set_max_value(1.0f);
  slider.set_value(1.0f);
  auto& picture = screens::box(panel, "Picture", {0.0f, 0.5f}, {8, 0}, {48, 48});
  picture.add_component<ui::Image>().raycast_target = false;
  // Hidden until a hit on one of its animals calls for it.
  panel.set_active(false);
  return panel;
}

// Shows the first kind the objective on show asks for on the objective
// dialog, each time the dialog opens.
class SurvivalObjectiveIcon : public eng::Component {
 protected:
  void on_enable() override {
    // The manager and its objective are looked up at each opening, so the picture follows the
    // chain from one objective to the next.
    auto* manager = engine().find_object_of_type<SurvivalLevelsManager>();
    Levels_Objectives* objective = manager ? manager->levels_objectives() : nullptr;
    auto* image = game_object().get_component<ui::Image>();
    // Without an objective or an image the old picture stays as it was.
    if (!objective || !image) return;
    for (int i = 0; i < kSurvivalKindCount; ++i) {
      // Goes through the kinds in enum order, not in the order of the level file: an objective
      // that asks for lions and then deer shows the deer, as Deer comes first in the enum.
      if (!objective->IsFight(static_cast<K>(i))) continue;
      const std::string name = "survival.icon." + std::to_string(i);
      auto icon = art::make_animal_icon(kFleshKinds[i].art, 96);
      image->sprite = screens::use_texture(
          engine(), name, std::make_shared<eng::Texture>(icon.width, icon.height, icon.rgba, name));
      image->color = Color::white;
      return;
    }
  }
};

// Starts the level's clock the first time the objective is accepted.
class SurvivalClock : public eng::Component {
 public:
  float minutes = 5.0f;
  void Accepted() {
    // started_ is set only once a Timer is there, so a press before that doesn't use up the single
    // start. Later presses, for the next objectives of the chain, leave the running clock alone.
    if (started_ || !Timer::Instance) return;
    started_ = true;
    Timer::Instance->startTimer(minutes);
  }

 private:
  bool started_ = false;
};

// Takes the image's alpha from 1 to 0 in 0.6 s, so a black screen clears to show the scene. The
// empty path means the object that carries the animation, and the two names must match its
// component and field.
std::shared_ptr<eng::AnimationClip> FadeClip() {
  auto clip = std::make_shared<eng::AnimationClip>("fadeAnimation");
  clip->add_field_curve("", "Image", "color.a",
                        eng::AnimationCurve::linear(0.0f, 1.0f, 0.6f, 0.0f));
  clip->wrap_mode = eng::WrapMode::Once;
  return clip;
}

// Fills each of the manager's sound fields. Several borrow another animal's voice: Bear_Sound is
// the gorilla's, Stag_Sound a horse's and Hipo_Sound a rhino's. Elephant_Sound and Hipo_Sound play
// a call, not a death cry.
void WireSounds(SurvivalLevelsManager& m) {
  using audio::animal_sound;
  using audio::AnimalSound;
  m.deer_Sound = animal_sound(AnimalName::Gazelle, AnimalSound::Death);
  m.Bear_Sound = animal_sound(AnimalName::Gorilla, AnimalSound::Death);
  m.Stag_Sound = animal_sound(AnimalName::Horse1, AnimalSound::Death);
  m.Zebra_Sound = animal_sound(AnimalName::Zebra, AnimalSound::Death);
  m.Elephant_Sound = animal_sound(AnimalName::Elephant, AnimalSound::Call);
  m.Buffalo_Sound = animal_sound(AnimalName::Buffalo, AnimalSound::Death);
  m.leoLioness_Sound = animal_sound(AnimalName::Lioness, AnimalSound::Death);
  m.Hipo_Sound = animal_sound(AnimalName::Rhino, AnimalSound::Call);
  m.coughr_Sound = animal_sound(AnimalName::Cougar, AnimalSound::Death);
  m.tiger1_Sound = animal_sound(AnimalName::Lion, AnimalSound::Death);
  m.tiger2_Sound = animal_sound(AnimalName::Tiger, AnimalSound::Death);
  m.Giraffe_Sound = animal_sound(AnimalName::Giraffe, AnimalSound::Death);
  m.EleHipo_Sound = animal_sound(AnimalName::Elephant, AnimalSound::Death);
  m.Dinasour = animal_sound(AnimalName::dino, AnimalSound::Death);
  m.Gethit1 = animal_sound(AnimalName::Gazelle, AnimalSound::Hit);
  m.Gethit2 = animal_sound(AnimalName::Zebra, AnimalSound::Hit);
}

int StoredLevel(eng::Engine& engine, int count) {
  // A missing entry counts as level 1, and a number past the end falls back to the last level: 12
  // stored with 10 levels gives 10. The inner max keeps the upper limit from falling below the
  // lower when no level was loaded, which std::clamp doesn't allow.
  return std::clamp(engine.prefs().get_int(PrefsKeys::SurvivalLevel, 1), 1, std::max(count, 1));
}

}  // namespace

// Order matters here: build_hunt makes the map, the canvases and the player, the panels are hung
// on those canvases, and the levels come last because their animals need the ground, the player's
// bodies and the shared panel.
void build_survival(eng::Scene& scene, const SurvivalOptions& options) {
  eng::Engine& engine = *scene.engine();
  GameplayOptions hunt_options;
  hunt_options.grass = options.grass;
  hunt_options.scenery = options.scenery;
  HuntScene hunt = build_hunt(scene, hunt_options);
  const SavannaMap& map = *hunt.map;
  GameController& game = *hunt.flow->get_component<GameController>();
  // Marks the hunt as the survival mode for the controller that build_hunt made for general use.
  game.huntMode = std::string(PrefsKeys::GameModeSurvival);
  // The objective dialog hides the controls; OK brings them back with the HUD.
  game.GeneralCanvas_Objects.emplace_back(*hunt.mainCanvas);
  // The safari's quest panel makes way for the objective panel.
  for (GameObject* child : hunt.generalCanvas->children())
    if (child->name() == "QuestPanel") child->set_active(false);

  auto file = options.levels_file.empty() ? survival::default_survival_file() : options.levels_file;
  survival::LoadResult loaded = survival::load(file);
  // Errors are logged and the build goes on; a level that failed is passed over in the loop below.
  for (const auto& e : loaded.errors) eng::log::error("survival levels: {}", e);

  auto& root = scene.create("SurvivalLevelsManager");
  auto& manager = root.add_component<SurvivalLevelsManager>();
  // The same preference that Play writes and StoredLevel reads, so all three agree on the current
  // level.
  manager.levelKey = std::string(PrefsKeys::SurvivalLevel);
  manager.game_Controller = &game;
  manager.audio = &root.add_component<eng::AudioSource>();
  WireSounds(manager);
  if (hunt.objective) {
    // The dialog's parts are found by position: child 3 must hold the text and child 1 the icon.
    // Reordering that dialog's children would send the message or the picture to the wrong one.
    if (GameObject* text = hunt.objective->child(3))
      manager.ObjectiveDialogue_text = text->get_component<ui::Text>();
    if (GameObject* icon = hunt.objective->child(1)) icon->add_component<SurvivalObjectiveIcon>();
  }
  BuildObjectivePanel(engine, *hunt.generalCanvas, manager);
  GameObject& sharedPanel = BuildSharedPanel(*hunt.generalCanvas);

  auto& fadeObject = screens::fill(*hunt.generalCanvas, "SurvivalFade");
  auto& fadeImage = fadeObject.add_component<ui::Image>();
  // Transparent until the clip plays, since the image covers the whole canvas. For the same reason
  // it takes no raycasts, or it would swallow every press on what lies beneath.
  fadeImage.color = Color{0.0f, 0.0f, 0.0f, 0.0f};
  fadeImage.raycast_target = false;
  auto& fade = fadeObject.add_component<eng::Animation>();
  fade.clip = FadeClip();
  fade.play_automatically = false;
  manager.fade_Anim = &fade;

  const Rig rig{hunt.fpsPlayer, hunt.character};
  const int count = static_cast<int>(loaded.levels.size());
  const int chosen = StoredLevel(engine, count);
  // Counts up over the animals of all levels, so each gets a seed of its own, and the same file
  // gives the same seeds on every run.
  uint32_t seed = 300;
  float minutes = 5.0f;
  for (int n = 1; n <= count; ++n) {
    auto& level = scene.create("SurvivalLevel" + std::to_string(n), &root);
    // Switched off before its contents are made, so the animals of levels not being played stay
    // inactive.
    level.set_active(false);
    // Added before the test for a refused record, so AllLevels[n - 1] remains level n even when an
    // earlier one is empty.
    manager.AllLevels.emplace_back(level);
    const auto& record = loaded.levels[n - 1];
    if (!record) continue;  // refused: the error is in the log
    if (n == chosen) {
      // Only the stored level sets the clock and moves the hunter. If that level was refused, the
      // clock keeps its 5 minutes and the player stays where build_hunt put him.
      minutes = static_cast<float>(record->time_minutes);
      // The hunter starts where the level says (off a rock or a trunk).
      const levels::Placement start = levels::clear_start(
          map, {record->player_start.x, record->player_start.z, record->player_yaw});
      for (GameObject* body : {hunt.fpsPlayer, hunt.character}) {
        if (!body) continue;
        body->transform().set_position(map.ground(start.x, start.z));
        body->transform().set_euler_angles({0.0f, start.yaw, 0.0f});
      }
    }
    auto& group = scene.create("LevelObjectives", &level);
    group.add_component<LevelObjectives>();
    Levels_Objectives* previous = nullptr;
    // Runs on through all the objectives of a level, so names don't repeat: after three animals in
    // the first objective, the second starts at 4.
    int index = 0;
    for (size_t i = 0; i < record->objectives.size(); ++i) {
      const survival::Objective& o = record->objectives[i];
      auto& object = scene.create("Objective" + std::to_string(i + 1), &group);
      auto& objective = object.add_component<Levels_Objectives>();
      objective.msg = o.msg;
      // Targets take the slots from 1 in the order of the file, and the count begins again with
      // each objective.
      int slot = 1;
      for (const survival::Target& t : o.targets) {
        objective.SetTarget(t.kind, t.count);
        // Turns a SurvivalKind into the manager's own position value by index, so the order here
        // has to be that of the enum, like the art table's.
        const Levels_Objectives::Positions positions[kSurvivalKindCount] = {
            Levels_Objectives::Positions::deer,    Levels_Objectives::Positions::giraffe,
            Levels_Objectives::Positions::zebra,   Levels_Objectives::Positions::lion,
            Levels_Objectives::Positions::lioness, Levels_Objectives::Positions::cheetah,
            Levels_Objectives::Positions::tiger,   Levels_Objectives::Positions::buffalo,
            Levels_Objectives::Positions::hipo,    Levels_Objectives::Positions::elephant,
            Levels_Objectives::Positions::heyna,   Levels_Objectives::Positions::gorilla,
            Levels_Objectives::Positions::stego,   Levels_Objectives::Positions::Dino};
        objective.SetIconPosition(slot++, positions[static_cast<int>(t.kind)]);
      }
      // Without an intro both fields keep their defaults.
      if (o.intro_seconds > 0.0f) {
        objective.Is_Start_Activity = true;
        objective.Extra_Act_Off_Time = o.intro_seconds;
      }
      for (const survival::FleshAnimal& a : o.animals)
        MakeFleshAnimal(scene, object, map, a, ++index, rig, seed++);
      // Only the first objective of a level stays active. Each later one is switched off and
      // linked from the one before, so a chain of three is reached as 1, then 2, then 3.
      if (previous) {
        object.set_active(false);
        previous->isNextObjective = &object;
      }
      previous = &objective;
    }
    int shared = 0;
    // These hang on the level itself, not on an objective, so they stay in play while the
    // objectives change.
    for (const survival::SharedPanelAnimal& a : record->shared)
      MakeSharedPanelAnimal(scene, level, map, a, ++shared, sharedPanel, rig, seed++);
  }

  auto& clock = root.add_component<SurvivalClock>();
  clock.minutes = minutes;
  // The callback keeps a Ref and tests it, so a press after the clock has been destroyed does
  // nothing.
  eng::Ref<SurvivalClock> c = &clock;
  if (game.ObjectiveDialogue_Ok_Btn)
    game.ObjectiveDialogue_Ok_Btn->on_click.subscribe([c] {
      if (c) c->Accepted();
    });
  // Every animal of the objective on show is on the map once play begins.
  eng::Ref<SurvivalLevelsManager> m = &manager;
  // Unlike the clock this acts on every press, so the animals of later objectives get their marks
  // too. MakeFleshAnimal leaves those marks switched off.
  if (game.ObjectiveDialogue_Ok_Btn)
    game.ObjectiveDialogue_Ok_Btn->on_click.subscribe([m] {
      if (m) m->Enable_MiniMaps_All_Animals();
    });
}

// --- The selection ------------------------------------------------------------

const eng::MethodTable* SurvivalSelection::methods() const {
  // One table for all instances, made on the first call. Only Back can be found by name; Play
  // needs a level number and is called by the cards directly.
  static const eng::MethodTable table{{"Back", &SurvivalSelection::Back}};
  return &table;
}

int SurvivalSelection::Unlocked() const {
  const int stored = engine().prefs().get_int(PrefsKeys::SurvivalUnlocked, 1);
  // At least level 1 is open, even with nothing stored or a stored zero, and the number never goes
  // past the levels there are.
  return std::clamp(stored, 1, std::max(levelCount, 1));
}

void SurvivalSelection::Play(int level) {
  // The range is tested here as well as on the cards, for callers that don't come through a card.
  // The test against levelCount also stops level 1 when no levels were loaded, as Unlocked still
  // returns 1 then.
  if (level < 1 || level > levelCount || level > Unlocked()) return;
  auto& prefs = engine().prefs();
  // Written before the scene is loaded, because build_survival takes the level from this
  // preference and is not told it in any other way.
  prefs.set_int(PrefsKeys::SurvivalLevel, level);
  prefs.flush();
  // The overlay is put in place late in the build, so it is tested before use.
  if (loading) loading->set_active(true);
  engine().load_scene("Survival");
}

void SurvivalSelection::Back() {
  if (loading) loading->set_active(true);
  engine().load_scene("Home");
}

void build_survival_selection(eng::Scene& scene, const SurvivalOptions& options) {
  eng::Engine& engine = *scene.engine();
  auto& selection = screens::start_screen<SurvivalSelection>(scene, "SurvivalSelection");
  eng::Ref<SurvivalSelection> s = &selection;
  auto file = options.levels_file.empty() ? survival::default_survival_file() : options.levels_file;
  survival::LoadResult loaded = survival::load(file);
  for (const auto& e : loaded.errors) eng::log::error("survival levels: {}", e);
  // Has to be set before Unlocked is called further down: with a count of zero that would give 1
  // and lock every card but the first.
  selection.levelCount = static_cast<int>(loaded.levels.size());

  auto& canvas = screens::make_canvas(scene, "Canvas", 0);
  screens::gradient_backdrop(screens::fill(canvas, "Backdrop"), Color::from_rgba8(40, 52, 40),
                             Color::from_rgba8(120, 76, 36));
  screens::key_label(screens::box(canvas, "Title", {0.5f, 1.0f}, {0, -28}, {900, 70}),
                     "survival_title", 48, ui::TextAnchor::MiddleCenter, screens::kGold);
  screens::key_label(screens::box(canvas, "Text", {0.5f, 1.0f}, {0, -96}, {1000, 40}),
                     "survival_text", 26, ui::TextAnchor::MiddleCenter, screens::kMuted);
  screens::button(canvas, "BackButton", "button_back", {0.0f, 1.0f}, {24, -24}, {180, 72},
                  screens::call(s, &SurvivalSelection::Back));

  // The cards: six across, the first kind of each level's first objective
  // on its face; a locked one is dimmed and takes no press.
  constexpr int kColumns = 6;
  const glm::vec2 tile{170, 150};
  const float gap = 20.0f;
  // Division rounded up: 13 levels need (13 + 5) / 6 = 3 rows. With no levels one row is kept, so
  // the grid's height doesn't go negative.
  const int rows = std::max(1, (selection.levelCount + kColumns - 1) / kColumns);
  // Gaps lie only between tiles: six columns make 6 * 170 + 5 * 20 = 1120 wide, and three rows 3 *
  // 150 + 2 * 20 = 490 high.
  const glm::vec2 gridSize{kColumns * tile.x + (kColumns - 1) * gap,
                           rows * tile.y + (rows - 1) * gap};
  auto& grid = screens::box(canvas, "Grid", {0.5f, 0.5f}, {0, -40}, gridSize);
  const int unlocked = selection.Unlocked();
  for (int i = 0; i < selection.levelCount; ++i) {
    const int n = i + 1;
    // Column and row from the index, with y going down from the grid's top: i = 7 is column 1, row
    // 1, at (190, -170).
    const glm::vec2 at{(i % kColumns) * (tile.x + gap), -(i / kColumns) * (tile.y + gap)};
    // A level whose record was refused stays closed even if the player's progress has reached it.
    const bool open = n <= unlocked && loaded.levels[i].has_value();
    auto& card = screens::button(
        grid, "Level" + std::to_string(n), "", {0.0f, 1.0f}, at, tile,
        [s, n] {
          if (s) s->Play(n);
        },
        30, open ? Color::from_rgba8(58, 84, 52, 240) : Color::from_rgba8(40, 40, 40, 200));
    card.interactable = open;
    GameObject& face = card.game_object();
    // A refused level, or one whose first objective has no target, has no picture; its card then
    // shows only the number.
    if (auto sprite =
            loaded.levels[i] ? survival_card_picture(engine, *loaded.levels[i]) : nullptr) {
      auto& picture = screens::box(face, "Picture", {0.5f, 1.0f}, {0, -8}, {100, 86});
      auto& img = picture.add_component<ui::Image>();
      img.sprite = sprite;
      img.raycast_target = false;
      if (!open) img.color = Color::from_rgba8(90, 90, 90, 160);
      const size_t chain = loaded.levels[i]->objectives.size();
      // The length of the chain is shown only when there is more than one objective: three give
      // "x3".
      if (chain > 1)
        screens::label(screens::box(face, "Chain", {1.0f, 1.0f}, {-8, -8}, {60, 30}),
                       "x" + std::to_string(chain), 22, ui::TextAnchor::MiddleRight,
                       screens::kGold);
    }
    screens::label(screens::box(face, "Number", {0.5f, 0.0f}, {0, 8}, {150, 44}), std::to_string(n),
                   36, ui::TextAnchor::MiddleCenter, open ? Color::white : screens::kMuted);
  }
  // Created after the grid, so it comes later among the canvas's children than the cards it has to
  // cover.
  selection.loading = &screens::loading_overlay(canvas);
}

std::shared_ptr<const eng::ui::Sprite> survival_card_picture(eng::Engine& engine,
                                                             const survival::SurvivalLevel& level) {
  // Both lists are tested, because front() on an empty one is undefined.
  if (level.objectives.empty() || level.objectives.front().targets.empty()) return nullptr;
  // The first target in the file's order, which can differ from the kind SurvivalObjectiveIcon
  // picks for the same objective.
  const K first = level.objectives.front().targets.front().kind;
  // Named after the kind, so cards of levels that start with the same animal use one texture name.
  const std::string name = "survival.card." + std::to_string(static_cast<int>(first));
  auto icon = art::make_animal_icon(KindOf(first).art, 128);
  return screens::use_texture(
      engine, name, std::make_shared<eng::Texture>(icon.width, icon.height, icon.rgba, name));
}

int survival_level_count() {
  // The default file is read once, on the first call, and the number kept for the rest of the run;
  // later changes to the file are not seen. It is at least 1, even if nothing loads.
  static const int count = std::max(
      1, static_cast<int>(survival::load(survival::default_survival_file()).levels.size()));
  return count;
}

// --- For the scripted player -------------------------------------------------

eng::GameObject* survival_nearest_target(eng::Engine& engine, const glm::vec3& from) {
  auto* manager = engine.find_object_of_type<SurvivalLevelsManager>();
  Levels_Objectives* objective = manager ? manager->levels_objectives() : nullptr;
  // No target is given while there is no active objective, or once the current one is met.
  if (!objective || !objective->is_active_and_enabled() || objective->IsMet(*manager))
    return nullptr;
  GameObject* best = nullptr;
  float best_d = eng::kInfinity;
  // Searches only below the current objective, so animals of other objectives are left out.
  // Shared-panel animals are too, as they hang on the level and carry a different health part.
  for (auto* health : objective->game_object().get_components_in_children<Health_Bar_Decreas>()) {
    if (health->isDie || !health->game_object().active_in_hierarchy()) continue;
    const std::optional<SurvivalKind> kind =
        SurvivalLevelsManager::KindOfName(health->game_object().name());
    // Skips kinds the objective doesn't ask for and those already complete: with 3 of 3 zebras
    // down, a fourth zebra nearby is no target.
    if (!kind || !objective->IsFight(*kind) || manager->Kills(*kind) >= objective->Target(*kind))
      continue;
    const float d = glm::distance(from, survival_aim_point(health->game_object()));
    // The distance starts at infinity, so the first fitting animal is taken, and at equal distance
    // the earlier one stays.
    if (d < best_d) best_d = d, best = &health->game_object();
  }
  return best;
}

bool survival_animal_down(const eng::GameObject& animal) {
  auto* health = animal.get_component<Health_Bar_Decreas>();
  // An animal without this health part counts as down, so a caller waiting for its death doesn't
  // wait for ever.
  return !health || health->isDie;
}

glm::vec3 survival_aim_point(const eng::GameObject& animal) {
  // The collider's centre is stored in the animal's own axes, so it is turned before it is added:
  // a centre 0.5 ahead on z lies 0.5 behind on world z after a half turn. Scale is not applied.
  if (auto* box = animal.get_component<eng::BoxCollider>())
    return animal.transform().position() + animal.transform().rotation() * box->center();
  // With no collider, a point one unit above the animal's origin stands in for the middle of its
  // body.
  return animal.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace content
