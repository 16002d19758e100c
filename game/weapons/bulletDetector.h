// Holds the scene's bullet-camera preset and binds it to the action camera
// once, before its first frame. TimeReset and Inetialize are for scene
// events.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/weapons/follow.h"

namespace kit {
class ActionCamera;
}
class TimeManager;

class bulletDetector : public eng::Component {
 public:
  static bulletDetector* instance;

  std::shared_ptr<follow> ActionPresets = std::make_shared<follow>();
  eng::Ref<TimeManager> time;
  eng::Ref<kit::ActionCamera> actionCamera;

  // Slow motion at full speed, climbing over a tenth of a second.
  void TimeReset();
  void Inetialize();

 protected:
  void start() override;
  void on_destroy() override;
};
