// The ears of the scene: sounds are heard from this object's position and
// orientation (+X is the right ear). Disable it to hand over to another
// listener (the first-person camera's, the vehicle camera's).
#pragma once

#include "engine/core/component.h"

namespace eng {

class AudioSystem;

class AudioListener : public Component {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) : Component(other) {}

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class AudioSystem;
  AudioSystem* system_ = nullptr;
};

}  // namespace eng
