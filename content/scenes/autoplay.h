// A scripted player for tests and demos: it accepts the objective (after
// the tutorial, the first time), then plays toward the ending it was asked
// for. For a completed hunt it hunts
// for real: in first person it picks the nearest live animal the level
// still wants and walks (W) to it along the navigation mesh's path, as the
// animals do, facing each corner in turn so trees, rocks and water are
// walked round, not pressed against; once the animal is in reach with a
// clear line it stops, aims at the middle of its body and pulls the
// trigger (the pad's right trigger) with whatever weapon the level put in
// its hands, until every target is down. Nothing is killed any other way.
// Held up on the way (a vehicle or an animal where the path runs), it steps
// aside and asks for a new path.
//
// It defends itself like a sensible player: when a harmful animal comes for
// it (chasing it within `alert_range`, or striking it), it stops, turns to
// the nearest such attacker and draws a fast weapon through the number keys
// (an automatic rifle, the shotgun once the animal is within `close_range`),
// fires whenever the animal is not reeling from the last hit, and once no
// attacker is left draws the hunting weapon again for its targets.
//
// A level that opens on its camera sequence: on an even level it watches
// the sequence to its end, on an odd one it taps each shot away a second
// after it begins (through the skip surface, as a player's finger does).
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/scenes/autoplay_driving.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class Animal;
namespace kit {
class FirstPersonPlayer;
}
namespace eng {
class GameObject;
}

namespace content {

enum class AutoplayEnding { Complete, TimeOut, Fail, Death };

std::optional<AutoplayEnding> autoplay_ending_from_string(std::string_view text);

class AutoHunter : public eng::Component {
 public:
  AutoplayEnding ending = AutoplayEnding::Complete;
  float accept_after = 1.0f;   // seconds the objective stays up before OK
  float give_up_after = 3.0f;  // before a failure or a death
  float engage_range = 45.0f;  // metres: closer than this, with a clear line, it shoots
  float alert_range = 35.0f;   // metres: a charging animal closer than this is dealt with
  float close_range = 8.0f;    // metres: the shotgun's (the rifle again beyond 12)
  // Where it taps to skip a shot of the opening (screen pixels).
  glm::vec2 skip_at{640.0f, 360.0f};
  // Weapons for an attacker, by name, the first one owned taken.
  std::vector<std::string> rifles{"m4", "ak47", "m19", "mp5"};
  std::string shotgun = "shotgun";

  // Shots the hunter has pulled the trigger for (for the log and tests).
  int trigger_pulls() const { return pulls_; }

 protected:
  void update() override;

 private:
  void Hunt();
  void Opening();
  eng::GameObject* NearestTarget(const glm::vec3& from) const;
  Animal* NearestAttacker(const glm::vec3& from) const;
  void Defend(kit::FirstPersonPlayer& player, const glm::vec3& eye, Animal& attacker);
  // Turns the view to `at`; the distance to it.
  float LookAt(kit::FirstPersonPlayer& player, const glm::vec3& eye, const glm::vec3& at);
  // Asks for the weapon in `slot` as a player does (its number key, the
  // next-weapon key beyond 9); true once it is drawn and ready.
  bool Draw(kit::FirstPersonPlayer& player, int slot);
  int SlotOf(const kit::FirstPersonPlayer& player, const std::vector<std::string>& names) const;
  void ReportDown(const kit::FirstPersonPlayer& player, const std::string& name);
  // Once, when the level wants nothing more: how much of its clock it took.
  void ReportAllDown() const;
  bool ClearLine(const glm::vec3& from, eng::GameObject& target, const glm::vec3& at) const;
  void Walk(bool on);
  void Trigger(bool on);
  // Walks one frame toward `goal` by the navigation mesh (straight at it
  // where there is no mesh or no path).
  void WalkTo(kit::FirstPersonPlayer& player, const glm::vec3& eye, const glm::vec3& goal);
  void Strafe(int side);  // -1 left, 1 right, 0 neither

  DrivingLeg driving_;  // on level 1, before the hunt
  bool accepted_ = false;
  double accepted_at_ = 0.0;
  bool all_down_ = false;
  double shown_at_ = -1.0;
  double next_step_ = 0.0;
  bool walking_ = false, trigger_ = false, was_hunting_ = false, down_ = false;
  std::string hunted_;
  int pulls_ = 0;
  // The opening: the shot last tapped away, when the one in hand was first
  // seen (real time), and a finger still down.
  int tapped_shot_ = -1;
  double shot_seen_at_ = -1.0;
  bool tapping_ = false;
  eng::Ref<eng::GameObject> target_;
  eng::Ref<eng::GameObject> attacker_;
  std::string attacker_name_;
  int hunting_slot_ = -1;  // the weapon the level put in its hands
  // The walk: the path's corners, the one walked to, when and for where it
  // was planned, and the last place it made headway from.
  std::vector<glm::vec3> route_;
  size_t corner_ = 0;
  double routed_at_ = -1.0;
  glm::vec3 routed_to_{0.0f};
  glm::vec3 headway_from_{0.0f};
  double headway_at_ = -1.0;
  double aside_until_ = -1.0;
  int aside_ = 0, strafing_ = 0;
  double asked_at_ = -1.0;
};

// A scripted player for the whole game, from the start-up screen on: it
// presses Play on the main menu, chooses the newest open level and goes on
// through the showroom screens into the hunt, which an AutoHunter plays to
// `ending`; on the results it goes on with Next after a win (Retry after a
// loss) into the next hunt, where the walk ends. On "Levels" it plays the
// newest open hunt of the tab shown. On the level choices and the results it
// taps through the input where the screen is drawn, one tap at a time. It keeps itself across
// scene loads. A house ad over a screen is closed first, by a finger on its
// close button (a rewarded video once it has played to its end, so that its
// reward is earned), and the screen under it waits its dwell again.
class FlowWalker : public eng::Component {
 public:
  AutoplayEnding ending = AutoplayEnding::Complete;
  float dwell = 0.5f;  // seconds on each screen before it presses on
  // Longest stay on one screen (outside a hunt) before it gives up.
  float stuck_after = 30.0f;

  bool finished() const { return finished_; }
  bool failed() const { return failed_; }

 protected:
  void awake() override;
  void update() override;

 private:
  bool Press(std::string_view object_name);
  // True while a house ad is up (and being seen to).
  bool SeeToHouseAd(double now);
  // A finger on the middle of the object where it is drawn, lifted on the
  // next frame: pressed the way a player presses it, through the input and
  // the event system (as Press where a real device drives the game).
  bool Tap(std::string_view object_name);
  void Act(const std::string& scene);
  // One step of a screen done (a tap): the next after a short pause, once
  // the tap has been taken.
  void ActAgain();
  void Finish(bool ok, std::string why);

  std::string scene_;
  double entered_ = 0.0;
  bool acted_ = false;
  double act_at_ = 0.0;
  static constexpr double kStepGap = 0.25;  // seconds between two taps on one screen
  bool chose_ = false;                      // the level selection: a level card tapped
  int pages_ = 0;                           // the level selection: pages turned
  int hunts_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  static constexpr int kAdFinger = 41;  // the finger it closes house ads with
  double ad_seen_at_ = -1.0;
  bool ad_finger_down_ = false;
  static constexpr int kTapFinger = 9;
  bool lift_ = false;  // a tapping finger to lift
};

}  // namespace content
