#include "content/scenes/opening_sequences.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "content/art/animals.h"
#include "content/art/hunter.h"
#include "content/art/puppet.h"
#include "content/levels/level_table.h"
#include "content/levels/start_ground.h"
#include "content/maps/savanna.h"
#include "content/scenes/screen_ui.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/AnimalKinds.h"
#include "game/flow/BlackOutHandler.h"
#include "game/flow/CameraMovementController.h"
#include "game/flow/PlayerStartAnimatorHandler.h"
#include "game/flow/SafariController.h"
#include "game/presentation/LocalizedText.h"

namespace content {
namespace {

using eng::GameObject;

// --- What is shown in this run ---------------------------------------------

// The levels whose opening has played since the game started: kept on an
// object that outlives the scene, so a retry does not sit through it again.
class OpeningsShown : public eng::Component {
 public:
  std::vector<int> levels;
};

OpeningsShown* Shown(eng::Engine& engine, bool make) {
  for (const auto& o : engine.persistent_scene().objects())
    if (!o->destroyed() && o->name() == "OpeningsShown")
      if (auto* shown = o->get_component<OpeningsShown>()) return shown;
  if (!make) return nullptr;
  return &engine.persistent_scene().create("OpeningsShown").add_component<OpeningsShown>();
}

// --- Skipping ----------------------------------------------------------------

// Any key or pad button skips the shot in hand; taps and clicks land on the
// skip surface's button (a mouse button is left to it, so one click is one
// skip, not two).
class OpeningSkipKeys : public eng::Component {
 protected:
  void update() override {
    AnimController* anim = AnimController::Instance;
    if (!anim || !anim->isPlayingAnimation) return;
    const eng::Input& in = engine().input();
    bool pressed = false;
    for (size_t k = 0; k < eng::kKeyCount && !pressed; ++k)
      pressed = in.key_down(static_cast<eng::Key>(k));
    for (size_t b = 0; b < eng::kPadButtonCount && !pressed; ++b)
      pressed = in.pad_button_down(static_cast<eng::PadButton>(b));
    if (pressed) anim->SkipCurrentAnimation();
  }
};

// --- The figures -------------------------------------------------------------

// Plays a figure's action once its controller enters the action's state:
// sets what its puppet reads (an animal's "walk", "idle", "attack" and
// "speed", a hunter's "Forward") and walks it over the ground on the
// figure's own clock.
class FigureAction : public eng::StateMachineBehaviour {
 public:
  FigureAction(PlayerAnimationState action, const SavannaMap* map) : action_(action), map_(map) {}

  void on_state_enter(eng::Animator& a, const eng::StateInfo&, int) override {
    GameObject& o = a.game_object();
    auto* animal = o.get_component<art::AnimalPuppet>();
    moving_ = action_ == PlayerAnimationState::Walk || action_ == PlayerAnimationState::MoveBack;
    if (action_ == PlayerAnimationState::MoveBack) {
      // Backing off is turning round and going: the gaits only walk forward.
      o.transform().set_rotation(o.transform().rotation() * eng::angle_axis(180.0f, eng::kVecUp));
    }
    pace_ = 0.0f;
    if (moving_) {
      if (animal)
        pace_ = action_ == PlayerAnimationState::MoveBack ? animal->easy_pace() * 1.6f
                                                          : animal->easy_pace();
      else
        pace_ = art::human_speed(0.5f);
    }
    const bool attack = action_ == PlayerAnimationState::Attack;
    a.set_bool("walk", moving_);
    a.set_bool("idle", !moving_ && !attack);
    a.set_bool("attack", attack && animal);
    a.set_float("speed", pace_);
    a.set_float("Forward", moving_ ? (pace_ > 2.0f ? 1.0f : 0.5f) : 0.0f);
  }

  void on_state_update(eng::Animator& a, const eng::StateInfo&, int) override {
    if (!moving_) return;
    eng::Transform& t = a.transform();
    glm::vec3 p = t.position() + t.forward() * (pace_ * a.engine().time().delta_time());
    if (map_) p.y = map_->height_at(p.x, p.z);
    t.set_position(p);
  }

 private:
  PlayerAnimationState action_;
  const SavannaMap* map_;
  bool moving_ = false;
  float pace_ = 0.0f;
};

std::shared_ptr<const eng::AnimatorController> FigureController(const SavannaMap* map) {
  auto c = std::make_shared<eng::AnimatorController>();
  c->add_parameter("ActionIndex", eng::ParamType::Int);
  c->add_parameter("Action", eng::ParamType::Trigger);
  auto& base = c->layer(0);
  struct Named {
    PlayerAnimationState action;
    const char* name;
  };
  const Named states[] = {{PlayerAnimationState::NoAnimation, "NoAnimation"},
                          {PlayerAnimationState::Walk, "Walk"},
                          {PlayerAnimationState::MoveBack, "MoveBack"},
                          {PlayerAnimationState::Attack, "Attack"},
                          {PlayerAnimationState::Idle, "Idle"}};
  for (const Named& s : states)
    base.add_state(s.name, 1.0f).add_behaviour<FigureAction>(s.action, map);
  for (const Named& s : states)
    base.add_any_state_transition(s.name).trigger("Action").equals("ActionIndex",
                                                                   static_cast<int>(s.action));
  return c;
}

// --- The ground --------------------------------------------------------------

glm::vec2 Flat(glm::vec3 v) {
  return {v.x, v.z};
}
float Yaw(glm::vec2 d) {
  return std::atan2(d.x, d.y) * eng::kRad2Deg;
}
glm::vec2 Heading(float yaw) {
  return {std::sin(yaw * eng::kDeg2Rad), std::cos(yaw * eng::kDeg2Rad)};
}

// Distance from `p` to the segment a-b, and where along it (0..1) it is nearest.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b, float* along) {
  const glm::vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float s = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  *along = s;
  return glm::distance(p, a + ab * s);
}

// Whether the savanna lets a camera at `eye` see `at`: the ground, the trees
// (crowns included), the rocks and the outcrops all keep out of the line.
bool ClearView(const SavannaMap& map, glm::vec3 eye, glm::vec3 at) {
  if (!map.inside(eye.x, eye.z, 8.0f) || map.in_water(eye.x, eye.z)) return false;
  for (int k = 0; k <= 20; ++k) {
    const glm::vec3 p = glm::mix(eye, at, k / 20.0f);
    if (p.y < map.height_at(p.x, p.z) + 0.35f) return false;
  }
  const glm::vec2 a = Flat(eye), b = Flat(at);
  // What stands right by the figures (a bush at a hunter's side) is part of
  // the picture, not in its way.
  const float length = glm::distance(a, b);
  auto by_subject = [&](float s) { return (1.0f - s) * length < 1.5f; };
  for (const SavannaTree& t : map.trees()) {
    // Each kind's solid parts as heights above its foot and reaches round
    // it (see make_tree): the trunk, and the crown it carries.
    float s;
    const float reach = 3.5f * t.scale;
    const float d = SegmentDistance(t.position, a, b, &s);
    if (d > reach || by_subject(s)) continue;
    const glm::vec3 p = glm::mix(eye, at, s);
    const float y = (p.y - map.height_at(t.position.x, t.position.y)) / t.scale;
    bool hit = false;
    switch (t.kind) {
      case SavannaTreeKind::Bush:
        hit = d < 1.9f * t.scale && y < 2.0f;
        break;
      case SavannaTreeKind::Acacia:
        hit = (d < 1.1f * t.scale && y < 4.0f) || (y > 3.0f && y < 4.9f);
        break;
      case SavannaTreeKind::Leafy:
        hit = (d < 1.1f * t.scale && y < 4.0f) || (y > 1.8f && y < 6.9f);
        break;
    }
    if (hit) return false;
  }
  for (const SavannaRock& r : map.rocks()) {
    float s;
    if (SegmentDistance(Flat(r.position), a, b, &s) > std::max(r.size.x, r.size.z) + 0.6f ||
        by_subject(s))
      continue;
    if (glm::mix(eye, at, s).y - r.position.y < r.size.y + 0.4f) return false;
  }
  for (const SavannaKopje& k : map.kopjes()) {
    float s;
    if (SegmentDistance(k.center, a, b, &s) < k.radius + k.wall + 2.0f) return false;
  }
  return true;
}

struct CameraPose {
  glm::vec3 eye{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float azimuth = 0.0f;  // degrees, the direction from what it looks at to the eye
};

CameraPose LookFrom(glm::vec3 eye, glm::vec3 at, float azimuth) {
  return {eye, eng::look_rotation(at - eye), azimuth};
}

// A camera `distance` metres from `at` toward `azimuth` and `height` above the
// ground there; turned round `at` (and then brought closer) until nothing
// stands in the way. High above everything when no angle is clear.
CameraPose Frame(const SavannaMap& map, glm::vec3 at, float azimuth, float distance, float height) {
  const float turns[] = {0, 20, -20, 40, -40, 60, -60, 90, -90, 120, -120, 150, -150, 180};
  for (float lift : {0.0f, 1.5f, 3.5f})
    for (float scale : {1.0f, 0.75f, 0.55f})
      for (float turn : turns) {
        const float az = azimuth + turn;
        const glm::vec2 p = Flat(at) + Heading(az) * (distance * scale);
        const glm::vec3 eye{p.x, std::max(map.height_at(p.x, p.y), at.y - 1.0f) + height + lift,
                            p.y};
        if (ClearView(map, eye, at)) return LookFrom(eye, at, az);
      }
  const glm::vec2 p = Flat(at) + Heading(azimuth) * distance;
  return LookFrom({p.x, map.height_at(p.x, p.y) + height + 10.0f, p.y}, at, azimuth);
}

// The level's start and the way to its prey, in which every shot is laid out.
struct Stage {
  const SavannaMap& map;
  glm::vec2 origin;
  glm::vec2 ahead;  // toward the prey
  glm::vec2 right;

  // A point `forward` metres ahead and `side` to the right, moved to clear
  // ground when it lands in a tree, a rock or the water.
  glm::vec2 at(float forward, float side) const {
    return levels::nearest_clear_ground(map, origin + ahead * forward + right * side, 1.2f, 12.0f);
  }
  glm::vec3 ground(glm::vec2 p) const { return map.ground(p.x, p.y); }
  float azimuth(glm::vec2 d) const { return Yaw(d); }
};

// --- Building blocks ---------------------------------------------------------

struct Builder {
  eng::Scene& scene;
  const Stage& stage;
  std::shared_ptr<const eng::AnimatorController> controller;
  uint32_t seed = 300;

  PlayerStartAnimatorHandler& Figure(GameObject& parent, const std::string& name, glm::vec2 at,
                                     glm::vec2 facing, PlayerAnimationState action,
                                     std::optional<art::AnimalKind> kind) {
    auto& o = scene.create(name, &parent);
    o.transform().set_pose(stage.ground(at), eng::quat_from_euler({0.0f, Yaw(facing), 0.0f}));
    auto& animator = o.add_component<eng::Animator>(controller);
    for (const char* b : {"walk", "idle", "attack", "getHit"})
      animator.add_parameter(b, eng::ParamType::Bool);
    animator.add_parameter("speed", eng::ParamType::Float);
    animator.add_parameter("death", eng::ParamType::Trigger);
    animator.add_parameter("Forward", eng::ParamType::Float);
    animator.add_parameter("Grounded", eng::ParamType::Bool, 1.0f);
    animator.add_parameter("die", eng::ParamType::Trigger);
    animator.set_bool("idle", true);
    if (kind) {
      o.add_component<art::AnimalPuppet>(*kind, seed++).cull = false;
    } else {
      o.add_component<art::HumanPuppet>(seed++).cull = false;
    }
    auto& figure = o.add_component<PlayerStartAnimatorHandler>();
    figure.playerAnimationState = action;
    return figure;
  }

  GameObject& Marker(GameObject& parent, const std::string& name, const CameraPose& pose) {
    auto& o = scene.create(name, &parent);
    o.transform().set_pose(pose.eye, pose.rotation);
    return o;
  }

  // A shot of `seconds` with its figures, the camera easing from `from` to `to`.
  CameraPosition& Shot(StartAnimation& sequence, GameObject& parent, const std::string& name,
                       float seconds, bool blackOut, bool hidePrevious,
                       std::vector<PlayerStartAnimatorHandler*> figures, const CameraPose& from,
                       const CameraPose& to) {
    CameraPosition& shot = sequence.startCameraPositionQueue.emplace_back();
    shot.descriptionText = name;
    shot.timeForNextCameraAnimation = seconds;
    // The camera's move spans the shot at sixty frames a second.
    shot.interpolarValueFactor = 1.0f / (60.0f * seconds);
    shot.showBlackOut = blackOut;
    shot.hidePreviousAnimationObjects = hidePrevious;
    for (auto* f : figures) shot.VisiblePlayerAnimators.emplace_back(f);
    shot.cameraStartPosition = &Marker(parent, name + "Start", from);
    shot.cameraTargetPosition = &Marker(parent, name + "Target", to);
    return shot;
  }
};

// Chest height of a figure standing at `p`.
glm::vec3 Chest(const Stage& st, glm::vec2 p, float up = 1.1f) {
  return st.ground(p) + glm::vec3(0.0f, up, 0.0f);
}

glm::vec2 Middle(std::initializer_list<glm::vec2> points) {
  glm::vec2 sum{0.0f};
  for (glm::vec2 p : points) sum += p;
  return sum / static_cast<float>(points.size());
}

float EasyPace(art::AnimalKind kind) {
  return art::AnimalPuppet(kind, 1).easy_pace();
}

// How much further back a camera stands for this kind than for a gazelle
// (an elephant fills the frame from three times as far).
float Bulk(art::AnimalKind kind) {
  const float gazelle = art::AnimalPuppet(art::AnimalKind::Gazelle, 1).model()->radius;
  const float r = art::AnimalPuppet(kind, 1).model()->radius;
  return gazelle > 0.0f ? std::clamp(r / gazelle, 1.0f, 3.0f) : 1.0f;
}

// Behind a standing hunter and over his shoulder (`side` 1 right, -1 left),
// toward what he watches, easing in a little: further back and higher when
// something stands in the line; from his side when nothing behind is clear.
std::pair<CameraPose, CameraPose> OverTheShoulder(const Stage& st, glm::vec2 stand, glm::vec3 look,
                                                  float side) {
  const glm::vec2 toward = glm::normalize(Flat(look) - stand);
  const glm::vec2 across{toward.y, -toward.x};
  const glm::vec3 him = Chest(st, stand, 0.9f);
  // Uphill the view would tilt up and leave him below the picture: it aims
  // lower, a third of the way down from what he watches to him.
  const glm::vec3 aim{look.x, std::min(look.y, glm::mix(him.y, look.y, 0.35f)), look.z};
  for (float back : {3.4f, 4.5f, 6.0f}) {
    const float up = 1.65f + (back - 3.4f) * 0.3f;
    const glm::vec3 from =
        st.ground(stand - toward * back + across * (side * 0.9f)) + glm::vec3(0, up, 0);
    const glm::vec3 to =
        st.ground(stand - toward * (back - 0.6f) + across * (side * 0.75f)) + glm::vec3(0, up, 0);
    if (ClearView(st.map, from, look) && ClearView(st.map, to, look) &&
        ClearView(st.map, from, him))
      return {LookFrom(from, aim, 0.0f), LookFrom(to, aim, 0.0f)};
  }
  const CameraPose a = Frame(st.map, him, st.azimuth(across * side - toward * 0.5f), 4.5f, 1.6f);
  return {a, Frame(st.map, him, a.azimuth + 8.0f * side, 3.8f, 1.5f)};
}

// The kind the level hunts first, as the art draws it.
AnimalName PreyOf(const levels::LevelRecord& level) {
  if (!level.animals_to_kill.empty() && art::art_kind_for(level.animals_to_kill.front().animal))
    return level.animals_to_kill.front().animal;
  return AnimalName::Gazelle;
}

bool IsHarmful(AnimalName name) {
  for (const AnimalKindInfo& k : AnimalKinds())
    if (k.name == name) return k.nature == AnimalNature::Harmful;
  return false;
}

// The first shot begins as the scene comes up, without a black-out; its
// figures start moving on the first frame.
constexpr float kLead = 0.0f;

// --- The three sequences -----------------------------------------------------

void BuildTrek(Builder& b, StartAnimation& seq, GameObject& root, art::AnimalKind prey) {
  const Stage& st = b.stage;
  const glm::vec2 h1 = st.at(0.0f, -0.7f), h2 = st.at(-1.3f, 0.8f);
  auto& first = b.Figure(root, "Hunter1", h1, st.ahead, PlayerAnimationState::Walk, std::nullopt);
  auto& second = b.Figure(root, "Hunter2", h2, st.ahead, PlayerAnimationState::Walk, std::nullopt);
  const float v = art::human_speed(0.5f);
  auto walked = [&](float t) { return Middle({h1, h2}) + st.ahead * (v * t); };
  const float ahead_az = st.azimuth(st.ahead + st.right * 0.6f);
  const float end1 = kLead + 4.0f, end2 = end1 + 3.5f;
  const CameraPose a0 = Frame(st.map, Chest(st, walked(kLead + 1.0f), 1.2f), ahead_az, 11.0f, 2.6f);
  const CameraPose a1 =
      Frame(st.map, Chest(st, walked(end1), 1.1f), a0.azimuth + 15.0f, 7.0f, 1.7f);
  b.Shot(seq, root, "SettingOut", 4.0f, false, false, {&first, &second}, a0, a1);
  const float side_az = st.azimuth(st.right);
  const CameraPose b0 = Frame(st.map, Chest(st, walked(end1 + 0.5f)), side_az, 6.0f, 1.4f);
  const CameraPose b1 = Frame(st.map, Chest(st, walked(end2)), b0.azimuth - 12.0f, 5.5f, 1.3f);
  b.Shot(seq, root, "Alongside", 3.5f, false, false, {&first, &second}, b0, b1);
  std::vector<PlayerStartAnimatorHandler*> herd;
  const glm::vec2 spots[] = {st.at(24.0f, 0.0f), st.at(26.5f, 2.6f), st.at(23.0f, -2.8f)};
  for (int i = 0; i < 3; ++i)
    herd.push_back(&b.Figure(root, "Prey" + std::to_string(i + 1), spots[i],
                             Heading(st.azimuth(st.right) + 50.0f * (i - 1)),
                             PlayerAnimationState::Idle, prey));
  const glm::vec3 grazing = Chest(st, Middle({spots[0], spots[1], spots[2]}), 0.9f);
  const CameraPose c0 =
      Frame(st.map, grazing, st.azimuth(-st.ahead + st.right * 0.3f), 14.0f, 1.5f);
  const CameraPose c1 = Frame(st.map, grazing, c0.azimuth - 10.0f, 9.0f, 1.1f);
  b.Shot(seq, root, "Grazing", 4.0f, true, true, herd, c0, c1);
}

void BuildCharge(Builder& b, StartAnimation& seq, GameObject& root, art::AnimalKind prey,
                 bool harmful) {
  const Stage& st = b.stage;
  const glm::vec2 from = st.at(20.0f, 0.0f);
  auto& coming = b.Figure(root, "Prey", from, -st.ahead, PlayerAnimationState::Walk, prey);
  const float v = EasyPace(prey), bulk = Bulk(prey);
  auto walked = [&](float t) { return from - st.ahead * (v * t); };
  const float end1 = kLead + 3.5f;
  const CameraPose a0 = Frame(st.map, Chest(st, walked(kLead + 1.0f), 0.8f * bulk),
                              st.azimuth(-st.ahead + st.right * 0.5f), 4.0f + 2.5f * bulk, 0.8f);
  const CameraPose a1 = Frame(st.map, Chest(st, walked(end1), 0.8f * bulk), a0.azimuth + 10.0f,
                              3.0f + 2.0f * bulk, 0.7f);
  b.Shot(seq, root, "Approach", 3.5f, false, false, {&coming}, a0, a1);

  const glm::vec2 stand = st.at(3.0f, 0.0f);
  auto& hunter =
      b.Figure(root, "Hunter", stand, st.ahead, PlayerAnimationState::Idle, std::nullopt);
  // Over his right shoulder, toward the animal.
  const auto [b0, b1] =
      OverTheShoulder(st, stand, Chest(st, walked(end1 + 1.5f), 0.8f * bulk), 1.0f);
  b.Shot(seq, root, "StandingGround", 3.0f, false, false, {&hunter}, b0, b1);

  // The clash, side on: the animal a few strides from the hunter (it had
  // come on that far), the hunter backing off.
  const glm::vec2 strike =
      levels::nearest_clear_ground(st.map, stand + st.ahead * (3.0f + 1.5f * bulk), 1.2f, 6.0f);
  auto& striking =
      b.Figure(root, "PreyStrikes", strike, -st.ahead,
               harmful ? PlayerAnimationState::Attack : PlayerAnimationState::MoveBack, prey);
  auto& backing =
      b.Figure(root, "HunterBacks", stand, st.ahead, PlayerAnimationState::MoveBack, std::nullopt);
  // Framed on where they stand as it begins and where they will be as it ends.
  constexpr float kClash = 3.0f;
  const glm::vec2 hunterEnd = stand - st.ahead * (art::human_speed(0.5f) * kClash);
  const glm::vec2 preyEnd = harmful ? strike : strike + st.ahead * (EasyPace(prey) * 1.6f * kClash);
  const float gap = glm::distance(strike, stand), endGap = glm::distance(preyEnd, hunterEnd);
  const CameraPose c0 = Frame(st.map, Chest(st, Middle({strike, stand}), 1.0f),
                              st.azimuth(st.right), 4.0f + gap, 1.8f);
  const CameraPose c1 = Frame(st.map, Chest(st, Middle({preyEnd, hunterEnd}), 1.0f),
                              c0.azimuth + 12.0f, 3.5f + 1.1f * endGap, 2.0f);
  b.Shot(seq, root, "Clash", kClash, false, true, {&striking, &backing}, c0, c1);
}

void BuildHerd(Builder& b, StartAnimation& seq, GameObject& root, art::AnimalKind herdKind,
               art::AnimalKind prey) {
  const Stage& st = b.stage;
  std::vector<PlayerStartAnimatorHandler*> herd;
  const glm::vec2 starts[] = {st.at(22.0f, -7.0f), st.at(24.5f, -9.0f), st.at(20.5f, -10.0f),
                              st.at(23.0f, -12.5f)};
  for (int i = 0; i < 4; ++i)
    herd.push_back(&b.Figure(root, "Herd" + std::to_string(i + 1), starts[i], st.right,
                             PlayerAnimationState::Walk, herdKind));
  const float v = EasyPace(herdKind);
  auto crossed = [&](float t) {
    return Middle({starts[0], starts[1], starts[2], starts[3]}) + st.right * (v * t);
  };
  const float end1 = kLead + 4.0f;
  const CameraPose a0 =
      Frame(st.map, Chest(st, crossed(kLead + 1.5f), 1.0f), st.azimuth(-st.ahead), 18.0f, 4.0f);
  const CameraPose a1 =
      Frame(st.map, Chest(st, crossed(end1), 1.0f), a0.azimuth + 10.0f, 14.0f, 3.0f);
  b.Shot(seq, root, "Crossing", 4.0f, false, false, herd, a0, a1);

  const glm::vec2 stand = st.at(2.0f, 0.5f);
  auto& hunter =
      b.Figure(root, "Hunter", stand, st.ahead, PlayerAnimationState::Idle, std::nullopt);
  const auto [b0, b1] = OverTheShoulder(st, stand, Chest(st, crossed(end1 + 1.5f), 1.0f), -1.0f);
  // The hunter is the shot's figure; the herd walks on beyond him.
  b.Shot(seq, root, "Watching", 3.0f, false, false, {&hunter}, b0, b1);

  std::vector<PlayerStartAnimatorHandler*> close;
  const glm::vec2 spots[] = {st.at(26.0f, 4.0f), st.at(28.0f, 6.0f)};
  for (int i = 0; i < 2; ++i)
    close.push_back(&b.Figure(root, "Prey" + std::to_string(i + 1), spots[i],
                              Heading(st.azimuth(-st.right) + 35.0f * i),
                              PlayerAnimationState::Idle, prey));
  const glm::vec3 at = Chest(st, Middle({spots[0], spots[1]}), 0.9f);
  const CameraPose c0 = Frame(st.map, at, st.azimuth(-st.ahead - st.right * 0.4f), 10.0f, 1.3f);
  const CameraPose c1 = Frame(st.map, at, c0.azimuth + 8.0f, 6.5f, 1.0f);
  b.Shot(seq, root, "CloseUp", 3.5f, true, true, close, c0, c1);
}

// The black-out and the skip surface, over everything but the loading screen.
void BuildScreen(eng::Scene& scene, AnimController& anim) {
  auto& canvas = screens::make_canvas(scene, "OpeningCanvas", 20);
  auto& black = screens::fill(canvas, "BlackOut");
  auto& image = black.add_component<eng::ui::Image>();
  image.color = eng::Color{0.0f, 0.0f, 0.0f, 0.0f};
  image.raycast_target = false;
  auto& handler = canvas.add_component<BlackOutHandler>();
  handler.blackOutImage = &image;

  auto& skip = screens::fill(canvas, "SkipOpening");
  auto& surface = skip.add_component<eng::ui::Image>();
  surface.color = eng::Color{0.0f, 0.0f, 0.0f, 0.0f};
  skip.add_component<eng::ui::Button>().on_click.subscribe([] {
    if (AnimController::Instance) AnimController::Instance->SkipCurrentAnimation();
  });
  auto& hint = screens::box(skip, "Hint", {1.0f, 0.0f}, {-40, 36}, {420, 50});
  auto& text = screens::label(hint, "", 26, eng::ui::TextAnchor::MiddleRight,
                              eng::Color{1.0f, 1.0f, 1.0f, 0.85f});
  text.raycast_target = false;
  hint.add_component<LocalizedText>().key = "hunt_skip_opening";
  canvas.add_component<OpeningSkipKeys>();
  canvas.set_active(false);
  anim.objectsToEnableWhileAnimation.emplace_back(&canvas);
}

}  // namespace

bool opening_shown(eng::Engine& engine, int level) {
  const OpeningsShown* shown = Shown(engine, false);
  return shown &&
         std::find(shown->levels.begin(), shown->levels.end(), level) != shown->levels.end();
}

void mark_opening_shown(eng::Engine& engine, int level) {
  if (!opening_shown(engine, level)) Shown(engine, true)->levels.push_back(level);
}

CameraMovementController* add_opening_sequences(eng::Scene& scene, AnimController& anim,
                                                const OpeningSetup& setup) {
  eng::Engine& engine = *scene.engine();
  anim.playAnimation = false;
  if (!setup.map || !setup.level || opening_shown(engine, setup.level->level)) return nullptr;
  mark_opening_shown(engine, setup.level->level);
  anim.playAnimation = true;
  for (GameObject* o : setup.hideWhilePlaying)
    if (o) anim.objectsToDisableWhileAnimation.emplace_back(o);

  const SavannaMap& map = *setup.map;
  const levels::LevelRecord& level = *setup.level;
  const levels::Placement start = levels::clear_start(map, level.player_start);
  const glm::vec2 origin{start.x, start.z};
  glm::vec2 ahead = Heading(start.yaw);
  if (!level.target_spawns.empty()) {
    const glm::vec2 to{level.target_spawns.front().at.x - origin.x,
                       level.target_spawns.front().at.z - origin.y};
    if (glm::length(to) > 5.0f) ahead = glm::normalize(to);
  }
  const Stage stage{map, origin, ahead, {ahead.y, -ahead.x}};
  const AnimalName preyName = PreyOf(level);
  const art::AnimalKind prey = *art::art_kind_for(preyName);
  const art::AnimalKind herd =
      prey == art::AnimalKind::Zebra ? art::AnimalKind::Gazelle : art::AnimalKind::Zebra;

  auto& holder = scene.create("OpeningSequences");
  auto& controller = holder.add_component<CameraMovementController>();
  controller.mainCamera = setup.mainCamera;
  Builder b{scene, stage, FigureController(&map)};
  for (std::string_view name : kOpeningNames) {
    auto& root = scene.create("Opening" + std::string(name), &holder);
    StartAnimation& seq = controller.startAnimationQueue.emplace_back();
    seq.animationsParent = &root;
    auto& camera = scene.create("OpeningCamera", &root).add_component<eng::Camera>();
    camera.field_of_view = 50.0f;
    camera.near_clip = 0.1f;
    camera.far_clip = 900.0f;
    seq.animationCamera = &camera;
    if (name == "Trek") BuildTrek(b, seq, root, prey);
    if (name == "Charge") BuildCharge(b, seq, root, prey, IsHarmful(preyName));
    if (name == "Herd") BuildHerd(b, seq, root, herd, prey);
    // The camera opens on the first shot's start, behind the black.
    const CameraPosition& first = seq.startCameraPositionQueue.front();
    camera.transform().set_pose(first.cameraStartPosition->transform().position(),
                                first.cameraStartPosition->transform().rotation());
  }
  BuildScreen(scene, anim);
  return &controller;
}

}  // namespace content
