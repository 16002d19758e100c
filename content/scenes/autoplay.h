// A scripted player for tests and demos: it accepts the objective, then
// plays toward the ending it was asked for. Until the weapons are in, a
// completed hunt reports its kills through the animals' death entry, one
// target every `kill_interval` seconds of game time.
#pragma once

#include <optional>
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

}  // namespace content
