// A scripted player for tests and demos: it accepts the objective (after
// the tutorial, the first time), then plays toward the ending it was asked
// for. For a completed hunt it hunts
// for real: in first person it turns toward the nearest live animal the
// level still wants, walks (W) until the animal is in reach with a clear
// line, then aims at the middle of its body and pulls the trigger (the
// pad's right trigger) with whatever weapon the level put in its hands,
// until every target is down. Nothing is killed any other way.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"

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
  float close_enough = 12.0f;  // metres: it stops walking

  // Shots the hunter has pulled the trigger for (for the log and tests).
  int trigger_pulls() const { return pulls_; }

 protected:
  void update() override;

 private:
  void Hunt();
  eng::GameObject* NearestTarget(const glm::vec3& from) const;
  bool ClearLine(const glm::vec3& from, eng::GameObject& target, const glm::vec3& at) const;
  void Walk(bool on);
  void Trigger(bool on);

  bool accepted_ = false;
  double shown_at_ = -1.0;
  double next_step_ = 0.0;
  bool walking_ = false, trigger_ = false, was_hunting_ = false, down_ = false;
  std::string hunted_;
  int pulls_ = 0;
  eng::Ref<eng::GameObject> target_;
};

// A scripted player for the whole game, from the start-up screen on: it
// presses Play on the main menu, chooses the newest open level and goes on
// through the showroom screens into the hunt, which an AutoHunter plays to
// `ending`; on the results it goes on with Next after a win (Retry after a
// loss) into the next hunt, where the walk ends. It keeps itself across
// scene loads.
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
  void Act(const std::string& scene);
  void Finish(bool ok, std::string why);

  std::string scene_;
  double entered_ = 0.0;
  bool acted_ = false;
  int hunts_ = 0;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace content
