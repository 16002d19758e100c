// The parameters of the player's animation controller, by hash: "Damaged"
// and "Death", worked out once for code that fires them often.
#pragma once

#include <cstdint>

namespace eng {
class Animator;
}

class PlayerAnimTag {
 public:
  static const int Damaged;
  static const int Death;

  // Sets the trigger whose name hashes to `hash`; false when `animator` has
  // no such parameter.
  static bool SetTrigger(eng::Animator& animator, int hash);
};
