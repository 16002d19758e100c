// The kit's riding figure: the player's body when it can sit on an animal.
// Only whether it is mounted is kept so far.
#pragma once

#include "engine/core/component.h"

namespace kit {

class Rider : public eng::Component {
 public:
  bool mounted() const { return mounted_; }
  void set_mounted(bool on) { mounted_ = on; }
  void togglePlayerMounted() { mounted_ = !mounted_; }

 private:
  bool mounted_ = false;
};

}  // namespace kit
