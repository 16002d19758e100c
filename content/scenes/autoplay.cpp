#include "content/scenes/autoplay.h"

#include <algorithm>
#include <cmath>

#include "content/scenes/levels.h"
#include "content/scenes/survival.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/toggle.h"
#include "game/ads/AdManager.h"
#include "game/ads/HouseAdScreen.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalNavigator.h"
#include "game/flow/CameraMovementController.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_look.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace content {

namespace {

// The scripted source, unless a real device drives the game.
eng::ScriptedInput* script(eng::Engine& engine) {
  // A missing source passes this test as well, so only a source of another type gives nullptr.
  // Callers take nullptr as "press nothing".
  eng::InputSource* source = engine.input().source();
  if (source && !dynamic_cast<eng::ScriptedInput*>(source)) return nullptr;
  return &engine.input().script();
}

// Null with no switcher, no weapon object or no WeaponBehavior on it, so callers must test the
// result.
const WeaponBehavior* CurrentWeapon(const kit::FirstPersonPlayer& player) {
  if (!player.weapons) return nullptr;
  eng::GameObject* o = player.weapons->CurrentWeaponObject();
  return o ? o->get_component<WeaponBehavior>() : nullptr;
}

// A safari animal or a survival one: whether it is down, where to aim.
bool Down(const eng::GameObject& target) {
  if (auto* animal = target.get_component<Animal>()) return animal->death();
  return survival_animal_down(target);
}

glm::vec3 AimPoint(const eng::GameObject& target) {
  if (auto* animal = target.get_component<Animal>()) return animal->centre();
  return survival_aim_point(target);
}

}  // namespace

// The match is exact and case-sensitive. Empty text means Complete, while an unknown word gives
// nullopt so the caller can tell it from a valid choice.
std::optional<AutoplayEnding> autoplay_ending_from_string(std::string_view text) {
  if (text == "complete" || text.empty()) return AutoplayEnding::Complete;
  if (text == "timeout") return AutoplayEnding::TimeOut;
  if (text == "fail") return AutoplayEnding::Fail;
  if (text == "death") return AutoplayEnding::Death;
  return std::nullopt;
}

void AutoHunter::update() {
  GameController* game = GameController::Instance;
  if (!game) return;
  if (AnimController::Instance && AnimController::Instance->isPlayingAnimation) {
    Opening();
    return;
  }
  double now = engine().time().time();
  if (!accepted_) {
    // The first hunt on a fresh install opens on the tutorial.
    if (game->Tutorial && game->Tutorial->active_in_hierarchy()) {
      if (shown_at_ < 0.0) shown_at_ = now;
      if (now - shown_at_ < accept_after) return;
      eng::log::info("autoplay: tutorial read");
      game->Toturial_Ok_Butten();
      shown_at_ = -1.0;
      return;
    }
    bool up = game->ObjectiveDialogue && game->ObjectiveDialogue->active_in_hierarchy();
    if (!up) return;
    if (shown_at_ < 0.0) shown_at_ = now;
    if (now - shown_at_ < accept_after) return;
    if (!game->ObjectiveDialogue_Ok_Btn || !game->ObjectiveDialogue_Ok_Btn->click()) return;
    accepted_ = true;
    accepted_at_ = now;
    shown_at_ = -1.0;
    eng::log::info("autoplay: objective accepted");
    next_step_ = now + give_up_after;
    return;
  }
  // A survival level's next objective asks for its own OK.
  if (game->ObjectiveDialogue && game->ObjectiveDialogue->active_in_hierarchy()) {
    if (shown_at_ < 0.0) shown_at_ = now;
    if (now - shown_at_ >= accept_after && game->ObjectiveDialogue_Ok_Btn &&
        game->ObjectiveDialogue_Ok_Btn->click()) {
      eng::log::info("autoplay: next objective accepted");
      shown_at_ = -1.0;
    }
  }
  switch (ending) {
    case AutoplayEnding::Complete:
      if (driving_.Step(engine())) return;
      Hunt();
      break;
    case AutoplayEnding::TimeOut:
      break;  // waits for the clock
    case AutoplayEnding::Fail:
      if (now < next_step_) return;
      eng::log::info("autoplay: giving up");
      game->LevelFailed();
      next_step_ = 1e300;
      break;
    case AutoplayEnding::Death:
      // Nothing is faked: it stands where the level put it and lets the
      // animals come for it.
      if (now < next_step_) return;
      eng::log::info("autoplay: standing still for the animals");
      next_step_ = 1e300;
      break;
  }
}

// Odd levels skip their opening, a tap on the screen a second into each
// shot; even levels watch it to its end.
void AutoHunter::Opening() {
  auto* in = script(engine());
  const CameraMovementController* opening = CameraMovementController::Instance;
  if (!in || !opening) return;
  if (tapping_) {
    in->touch_up(0);
    tapping_ = false;
    return;
  }
  if (engine().prefs().get_int(PrefsKeys::Level, 1) % 2 == 0) return;
  const int shot = opening->currentCameraPositionIndex();
  if (!opening->shotBegun() || shot == tapped_shot_) {
    shot_seen_at_ = -1.0;
    return;
  }
  const double now = engine().time().unscaled_time();
  if (shot_seen_at_ < 0.0) shot_seen_at_ = now;
  if (now - shot_seen_at_ < 1.0) return;
  eng::log::info("autoplay: skipping shot {} of the opening", shot + 1);
  in->touch_down(0, skip_at);
  tapping_ = true;
  tapped_shot_ = shot;
  shot_seen_at_ = -1.0;
}

eng::GameObject* AutoHunter::NearestTarget(const glm::vec3& from) const {
  SafariController* safari = SafariController::Instance;
  if (!safari) return survival_nearest_target(engine(), from);
  if (!safari->selectedLevelInfo) return nullptr;
  eng::GameObject* best = nullptr;
  float best_d = eng::kInfinity;
  for (const auto& spawned : safari->spawnedAnimals()) {
    auto* animal = spawned ? spawned->get_component<Animal>() : nullptr;
    if (!animal || animal->death() || !spawned->active_in_hierarchy()) continue;
    bool wanted = false;
    for (const auto& t : safari->selectedLevelInfo->animalsToKill)
      wanted = wanted || (t.animalType == animal->animalName && t.countOfAnimalsToKill > 0);
    if (!wanted) continue;
    float d = glm::distance(from, animal->centre());
    if (d < best_d) best_d = d, best = spawned.get();
  }
  return best;
}

bool AutoHunter::ClearLine(const glm::vec3& from, eng::GameObject& target,
                           const glm::vec3& at) const {
  auto* physics = engine().find_service<eng::PhysicsWorld>();
  if (!physics) return false;
  glm::vec3 d = at - from;
  for (const auto& hit : physics->raycast_all(from, d, glm::length(d) + 2.0f, eng::kAllLayers,
                                              eng::QueryTriggers::Ignore)) {
    if (!hit.game_object) continue;
    // A survival animal stands inside its level's object.
    if (hit.root == &target || hit.game_object == &target) return true;
    if (hit.root && hit.root->compare_tag("Player")) continue;
    if (hit.game_object->root().get_component<kit::FirstPersonPlayer>() ||
        hit.game_object->get_component_in_parent<kit::FirstPersonPlayer>())
      continue;
    return false;
  }
  return false;
}

// Sends the key only on a change. With no scripted input walking_ keeps its old value, so a later
// call tries again.
void AutoHunter::Walk(bool on) {
  if (on == walking_) return;
  auto* in = script(engine());
  if (!in) return;
  walking_ = on;
  if (on)
    in->press(eng::Key::W);
  else
    in->release(eng::Key::W);
}

// pulls_ goes up only when the trigger goes from released to pressed; holding it over several
// calls counts once.
void AutoHunter::Trigger(bool on) {
  auto* in = script(engine());
  if (!in) return;
  if (on && !trigger_) ++pulls_;
  trigger_ = on;
  in->set_pad_axis(eng::PadAxis::RightTrigger, on ? 1.0f : 0.0f);
}

void AutoHunter::Strafe(int side) {
  if (side == strafing_) return;
  auto* in = script(engine());
  if (!in) return;
  if (strafing_) in->release(strafing_ < 0 ? eng::Key::A : eng::Key::D);
  if (side) in->press(side < 0 ? eng::Key::A : eng::Key::D);
  strafing_ = side;
}

void AutoHunter::WalkTo(kit::FirstPersonPlayer& player, const glm::vec3& eye,
                        const glm::vec3& goal) {
  const double now = engine().time().time();
  const glm::vec3 feet = player.transform().position();
  auto flat = [](glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); };
  // No headway for a while (a vehicle or an animal stands where the path
  // runs, which the mesh does not know): a few steps aside, then a new path.
  if (headway_at_ < 0.0 || flat(feet, headway_from_) > 1.0f) {
    headway_from_ = feet;
    headway_at_ = now;
  } else if (now - headway_at_ > 1.5 && now >= aside_until_) {
    aside_ = aside_ > 0 ? -1 : 1;
    aside_until_ = now + 0.6;
    headway_at_ = now;
    routed_at_ = -1.0;
  }
  Strafe(now < aside_until_ ? aside_ : 0);
  // A path for where the animal is now, planned again as it moves.
  auto* nav = engine().find_service<eng::Navigation>();
  if (nav && nav->has_mesh() &&
      (routed_at_ < 0.0 || now - routed_at_ > 1.0 || flat(goal, routed_to_) > 2.0f)) {
    routed_at_ = now;
    routed_to_ = goal;
    route_.clear();
    corner_ = 0;
    auto from = nav->sample_position(feet, 3.0f, eng::nav_area_mask("Default"));
    auto to = nav->sample_position(goal, 6.0f, eng::nav_area_mask("Default"));
    if (from && to)
      route_ = nav->find_path(from->position, to->position, eng::nav_area_mask("Default"));
  }
  while (corner_ < route_.size() && flat(feet, route_[corner_]) < 0.75f) ++corner_;
  glm::vec3 next = corner_ < route_.size() ? route_[corner_] : goal;
  // Eyes level with where they will be at the corner: the view follows the
  // ground up and down.
  next.y += eye.y - feet.y;
  LookAt(player, eye, next);
  Walk(true);
}

// Finds the nearest living harmful animal that is a threat now, or null. Hunt() asks this before
// it looks for prey, so defence comes first.
Animal* AutoHunter::NearestAttacker(const glm::vec3& from) const {
  Animal* best = nullptr;
  float best_d = eng::kInfinity;
  for (kit::Animal* live : kit::Animal::live()) {
    auto* animal = dynamic_cast<Animal*>(live);
    if (!animal || animal->death() || animal->animalNature != AnimalNature::Harmful ||
        !animal->game_object().active_in_hierarchy())
      continue;
    const float d = glm::distance(from, animal->centre());
    auto* legs = animal->game_object().get_component<AnimalNavigator>();
    // A chasing animal counts only within alert_range; one already attacking counts at any
    // distance, even without an AnimalNavigator.
    const bool charging = legs && legs->chasing() && d < alert_range;
    if (!charging && !animal->attack()) continue;
    if (d < best_d) best_d = d, best = animal;
  }
  return best;
}

// The order of `names` is the order of preference, ahead of slot order: for names {A, B} with B in
// slot 0 and A in slot 2, both owned, it returns 2. Gives -1 when none is owned.
int AutoHunter::SlotOf(const kit::FirstPersonPlayer& player,
                       const std::vector<std::string>& names) const {
  if (!player.weapons) return -1;
  const auto all = player.weapons->weapons();
  for (const std::string& name : names)
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      if (auto* w = all[i]->get_component<WeaponBehavior>();
          w && w->haveWeapon && w->weaponName == name)
        return i;
  return -1;
}

// True once the wanted weapon is in hand and ready. False means "not yet": the caller must hold
// fire and call again next frame.
bool AutoHunter::Draw(kit::FirstPersonPlayer& player, int slot) {
  kit::FpsWeaponSwitcher* switcher = player.weapons.get();
  if (!switcher || slot < 0) return true;  // nothing to change to: what is in hand
  // Tested before currentWeapon, so a weapon still being changed is not taken as ready.
  if (switcher->switching) return false;
  if (switcher->currentWeapon == slot) return true;
  auto* in = script(engine());
  const double now = engine().time().time();
  // One request at a time: the switch starts on the frame that sees it.
  if (!in || (asked_at_ >= 0.0 && now - asked_at_ < 0.25)) return false;
  asked_at_ = now;
  // Slot 0 is Digit1 and slot 8 is Digit9, which needs the digit keys to be consecutive in the
  // enum. Higher slots use Tab, tapped again at least 0.25 s apart until currentWeapon matches.
  if (slot < 9)
    in->tap(static_cast<eng::Key>(static_cast<int>(eng::Key::Digit1) + slot));
  else
    in->tap(eng::Key::Tab);
  return false;
}

// Turns the view straight at a point and returns the full 3D distance to it. Yaw 0 faces +z and 90
// faces +x; pitch is positive upwards. An offset of (3, 4, 0) gives yaw 90, pitch about 53 and
// distance 5. The caller must have checked player.look.
float AutoHunter::LookAt(kit::FirstPersonPlayer& player, const glm::vec3& eye,
                         const glm::vec3& at) {
  const glm::vec3 to = at - eye;
  const float flat = glm::length(glm::vec2(to.x, to.z));
  const float yaw = std::atan2(to.x, to.z) * eng::kRad2Deg;
  const float pitch = std::atan2(to.y, flat) * eng::kRad2Deg;
  player.look->set_angles(yaw, pitch);
  return glm::length(to);
}

// The shot count is the running total of the weapon in hand at this moment, not the shots spent on
// this animal.
void AutoHunter::ReportDown(const kit::FirstPersonPlayer& player, const std::string& name) {
  const WeaponBehavior* gun = CurrentWeapon(player);
  eng::log::info("autoplay: {} down ({} shots of the {} so far)", name, gun ? gun->shotsFired() : 0,
                 gun ? gun->weaponName : "weapon");
}

void AutoHunter::ReportAllDown() const {
  SafariController* safari = SafariController::Instance;
  const double used = engine().time().time() - accepted_at_;
  const double clock =
      safari && safari->selectedLevelInfo ? 60.0 * safari->selectedLevelInfo->timeInMinutes : 0.0;
  eng::log::info("autoplay: every target down {:.1f} s into the hunt ({:.0f} % of the clock)", used,
                 clock > 0.0 ? 100.0 * used / clock : 0.0);
}

void AutoHunter::Defend(kit::FirstPersonPlayer& player, const glm::vec3& eye, Animal& attacker) {
  if (&attacker.game_object() != attacker_.get()) {
    attacker_ = &attacker.game_object();
    attacker_name_ = attacker.game_object().name();
    eng::log::info("autoplay: the {} comes at the hunter ({:.0f} m): dealing with it first",
                   attacker_name_, glm::distance(eye, attacker.centre()));
  }
  Walk(false);
  Strafe(0);
  headway_at_ = -1.0;  // standing to fight is no lack of headway
  const glm::vec3 aim = attacker.centre();
  const float distance = LookAt(player, eye, aim);
  // The shotgun up close, the rifle further out; in between, what is in hand.
  const int rifle = SlotOf(player, rifles);
  const int close = SlotOf(player, {shotgun});
  const int current = player.weapons ? player.weapons->currentWeapon : -1;
  int want = rifle >= 0 ? rifle : close;
  if (close >= 0 && distance < close_range) want = close;
  if (distance < close_range + 4.0f && (current == rifle || current == close) && current >= 0)
    want = current;
  if (!Draw(player, want >= 0 ? want : hunting_slot_)) {
    Trigger(false);
    return;
  }
  // A hit makes the animal reel for a moment, and shots in that moment do
  // nothing: it fires again once the animal has taken the blow.
  const bool clear = ClearLine(eye, attacker.game_object(), aim);
  Trigger(clear && !attacker.taking_damage() && !trigger_);
}

void AutoHunter::Hunt() {
  auto* player = engine().find_object_of_type<kit::FirstPersonPlayer>();
  if (!player || !player->is_active_and_enabled() || !player->look || !player->mainCamera) {
    Walk(false);
    Strafe(0);
    Trigger(false);
    return;
  }
  if (hunting_slot_ < 0 && player->weapons && !player->weapons->switching)
    hunting_slot_ = player->weapons->currentWeapon;
  const glm::vec3 eye = player->mainCamera->transform().position();
  // The animal that came for it last frame: did it fall?
  if (attacker_ && attacker_->get_component<Animal>()->death()) {
    ReportDown(*player, attacker_name_);
    if (attacker_.get() == target_.get()) target_ = nullptr, was_hunting_ = false;
    attacker_ = nullptr;
  }
  if (Animal* attacker = NearestAttacker(eye)) {
    Defend(*player, eye, *attacker);
    return;
  }
  attacker_ = nullptr;
  // The animal hunted last frame: did it fall?
  if (target_) down_ = Down(*target_);
  eng::GameObject* target = NearestTarget(eye);
  if (target != target_.get()) {
    if (was_hunting_ && down_) ReportDown(*player, hunted_);
    was_hunting_ = target != nullptr;
    target_ = target;
    if (target) hunted_ = target->name();
    if (target) eng::log::info("autoplay: hunting the {}", target->name());
  }
  if (!target) {
    if (!all_down_) {
      all_down_ = true;
      ReportAllDown();
    }
    Walk(false);
    Strafe(0);
    Trigger(false);
    return;
  }
  // Back to the hunting weapon before anything else.
  if (!Draw(*player, hunting_slot_)) {
    Walk(false);
    Strafe(0);
    Trigger(false);
    return;
  }
  down_ = false;
  const glm::vec3 aim = AimPoint(*target);
  const float distance = glm::distance(eye, aim);
  const bool clear = distance < engage_range && ClearLine(eye, *target, aim);
  if (!clear) {
    Trigger(false);
    WalkTo(*player, eye, target->transform().position());
    return;
  }
  // In reach with a clear line: it stands and shoots (a walking shot
  // spreads wider, and a fearful animal bolts from a hunter walking up).
  Walk(false);
  Strafe(0);
  headway_at_ = -1.0;
  LookAt(*player, eye, aim);
  // A pull every other frame: a semi-automatic weapon needs the trigger let
  // go between shots, an automatic one keeps to its rate regardless.
  Trigger(!trigger_);
}

}  // namespace content

namespace content {

// The walker has to outlive each scene it leaves, or nothing would press the next button.
void FlowWalker::awake() {
  engine().keep_across_loads(game_object());
}

void FlowWalker::update() {
  if (lift_) {  // the finger of last frame's tap
    lift_ = false;
    if (eng::ScriptedInput* finger = script(engine())) finger->touch_up(kTapFinger);
  }
  if (finished_) return;
  const std::string& name = engine().active_scene().name();
  double now = engine().time().unscaled_time();
  if (name != scene_) {
    scene_ = name;
    entered_ = now;
    acted_ = false;
    act_at_ = 0.0;
    chose_ = false;
    pages_ = 0;
    if (name == "GamePlay" || name == "Survival") {
      ++hunts_;
      if (hunts_ == 1) engine().create("AutoHunter").add_component<AutoHunter>().ending = ending;
    }
  }
  if (SeeToHouseAd(now)) return;
  if (now - entered_ < dwell || now < act_at_) return;
  if (name == "GamePlay" || name == "Survival") {
    if (hunts_ > 1 && name == "Survival")
      Finish(true, fmt::format("survival level {} begins",
                               engine().prefs().get_int(PrefsKeys::SurvivalLevel, 1)));
    else if (hunts_ > 1)
      Finish(true, fmt::format("level {} begins", engine().prefs().get_int(PrefsKeys::Level)));
    return;
  }
  if (!acted_) {
    acted_ = true;
    Act(name);
  } else if (now - entered_ > stuck_after) {
    Finish(false, fmt::format("stuck on {}", name));
  }
}

bool FlowWalker::SeeToHouseAd(double now) {
  HouseAdScreen* ads = admanager::instance ? admanager::instance->houseAds.get() : nullptr;
  eng::ScriptedInput* in = script(engine());
  if (ad_finger_down_) {  // the close button pressed last frame: lifted now
    ad_finger_down_ = false;
    if (in) in->touch_up(kAdFinger);
    return true;
  }
  if (!ads || !ads->presenting()) {
    if (ad_seen_at_ >= 0.0) {
      ad_seen_at_ = -1.0;
      entered_ = now;  // the screen under it gets its dwell again
    }
    return false;
  }
  if (ad_seen_at_ < 0.0) {
    ad_seen_at_ = now;
    eng::log::info("autoplay: a house ad is up ({})", ads->current().network);
  }
  const bool rewarded = ads->current().format == kit::ads::AdFormat::Rewarded;
  if (rewarded ? ads->remaining() > 0.0 : now - ad_seen_at_ < dwell) return true;
  eng::ui::Button* close = ads->closeButton.get();
  if (!close) return true;
  // A finger on the close button where it is drawn, as a player's.
  const eng::ui::LayoutNode* node = nullptr;
  glm::vec2 screen{1280.0f, 720.0f};
  if (auto* events = engine().find_object_of_type<eng::ui::EventSystem>())
    screen = events->screen_size;
  const auto layouts = eng::ui::layout_canvases(engine(), screen);
  for (const auto& layout : layouts)
    if ((node = layout.find(close->game_object()))) break;
  eng::log::info("autoplay: closing the house ad");
  if (in && node) {
    in->touch_down(kAdFinger, node->output_bounds().center());
    ad_finger_down_ = true;
  } else {
    close->click();  // a real device drives the game: the button itself
  }
  return true;
}

bool FlowWalker::Press(std::string_view object_name) {
  eng::GameObject* o = engine().find(object_name);
  auto* button = o ? o->get_component<eng::ui::Button>() : nullptr;
  auto* toggle = o ? o->get_component<eng::ui::Toggle>() : nullptr;
  if (!(button ? button->click() : toggle && toggle->click())) {
    eng::log::error("autoplay: cannot press {}", object_name);
    return false;
  }
  eng::log::info("autoplay: pressed {}", object_name);
  return true;
}

bool FlowWalker::Tap(std::string_view object_name) {
  eng::ScriptedInput* finger = script(engine());
  auto* events = engine().find_object_of_type<eng::ui::EventSystem>();
  eng::GameObject* o = engine().find(object_name);
  if (finger && events && o)
    for (const auto& layout : eng::ui::layout_canvases(engine(), events->screen_size))
      if (const eng::ui::LayoutNode* node = layout.find(*o)) {
        finger->touch_down(kTapFinger, node->rect.center());
        lift_ = true;
        eng::log::info("autoplay: tapped {}", object_name);
        return true;
      }
  // A real device drives the game, or the button is not drawn: as a script.
  return Press(object_name);
}

void FlowWalker::Act(const std::string& scene) {
  if (scene == "StartUp" || scene == "Splash") {
    if (scene == "Splash") engine().load_scene("Home");
    // The start-up screen moves on by itself once its rate-us question (if
    // it asks) is answered.
    if (scene == "StartUp" && engine().find("RateUsDialog")) Press("No");
    acted_ = false;
    return;
  }
  if (scene == "Home" || scene == "MAinMenu") {
    Press("PlayButton");
  } else if (scene == "LevelSelection2") {
    // The newest open level, turning pages until its card shows. After a
    // win's Next the screen opens on it, already chosen.
    int level = std::max(1, engine().prefs().get_int(PrefsKeys::unlocking_no_pref));
    std::string card = "Level" + std::to_string(level);
    eng::GameObject* o = engine().find(card);
    auto* toggle = o ? o->get_component<eng::ui::Toggle>() : nullptr;
    if (!o && pages_ < 3) {
      ++pages_;
      Tap("BottomButton");
      ActAgain();
      return;
    }
    if (toggle && !toggle->is_on() && !chose_) {
      chose_ = true;
      Tap(card);
      ActAgain();
      return;
    }
    const int chosen = engine().prefs().get_int(PrefsKeys::Level);
    if (chose_)
      eng::log::info("autoplay: chose level {} (Level {})", level, chosen);
    else
      eng::log::info("autoplay: the level selection opened on level {} (Level {})", level, chosen);
    Tap("NextButton");
  } else if (scene == "CarChooseScene") {
    // The weapon the screen opens on is one the player owns: play it.
    Tap("PlayButton");
  } else if (scene == "SurvivalSelection") {
    // The newest open survival level.
    if (auto* selection = engine().find_object_of_type<SurvivalSelection>()) {
      const int level = selection->Unlocked();
      eng::log::info("autoplay: chose survival level {}", level);
      Press("Level" + std::to_string(level));
    }
  } else if (scene == "Garage") {
    // The vehicle the garage opens on is one the player owns: on with it.
    Tap("PlayButton");
  } else if (scene == "Levels") {
    // The newest open hunt of the tab the screen opened on.
    auto* screen = engine().find_object_of_type<LevelsScreen>();
    if (!screen) {
      Finish(false, "no Levels screen on Levels");
      return;
    }
    const bool career = screen->mode() == LevelsMode::Career;
    const int level = career ? MissionSelection::OpenLevels(engine().prefs())
                             : (screen->survival ? screen->survival->Unlocked() : 1);
    eng::log::info("autoplay: chose {} level {} on Levels", career ? "career" : "free", level);
    Tap((career ? "Level" : "FreeLevel") + std::to_string(level));
  } else if (scene == "LevelComplet") {
    if (engine().find("RateDialog")) {
      Tap("NoButton");
      ActAgain();
      return;
    }
    bool won = engine().prefs().get_string(PrefsKeys::LevelEnd) == PrefsKeys::LevelEndComplete;
    Tap(won ? "NextButton" : "RefreshButton");
  } else {
    Finish(false, fmt::format("no way on from {}", scene));
  }
}

void FlowWalker::ActAgain() {
  acted_ = false;
  act_at_ = engine().time().unscaled_time() + kStepGap;
}

// Ends the run for good: update() returns at once from now on, and failed_ keeps the outcome.
void FlowWalker::Finish(bool ok, std::string why) {
  finished_ = true;
  failed_ = !ok;
  if (ok)
    eng::log::info("autoplay: {}", why);
  else
    eng::log::error("autoplay: {}", why);
}

}  // namespace content
