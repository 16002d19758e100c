// A scripted player for tests and demos: it accepts the objective (after
// the tutorial, the first time), then plays toward the ending it was asked
// for. Until the weapons are in, a
// completed hunt reports its kills through the animals' death entry, one
// target every `kill_interval` seconds of game time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace content {

enum class AutoplayEnding { Complete, TimeOut, Fail, Death };

std::optional<AutoplayEnding> autoplay_ending_from_string(std::string_view text);

class AutoHunter : public eng::Component {
 public:
  AutoplayEnding ending = AutoplayEnding::Complete;
  float accept_after = 1.0f;   // seconds the objective stays up before OK
  float kill_interval = 1.5f;  // between reported kills
  float give_up_after = 3.0f;  // before a failure or a death

 protected:
  void update() override;

 private:
  void KillNextTarget();
  bool accepted_ = false;
  double shown_at_ = -1.0;
  double next_step_ = 0.0;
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
