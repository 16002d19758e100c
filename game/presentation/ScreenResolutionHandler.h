// Fits every interface canvas to wide screens: laid out for 3:2 and
// narrower, a canvas on a wider screen follows its height more the wider
// the screen is, so side controls do not drift off the edges.
//
// The screen is the renderer's frame (the window, or the screenshot), or
// the event system's screen size when nothing is drawn. The rule runs when
// the handler is created and again whenever the screen's shape changes (a
// desktop window resized or made fullscreen); on a screen of 3:2 or
// narrower each canvas keeps the match the scene gave it.
#pragma once

#include <glm/glm.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace eng::ui {
class CanvasScaler;
}

class ScreenResolutionHandler : public eng::Component {
 public:
  static ScreenResolutionHandler* Instance;

  // The width-or-height match for a screen of this aspect (width / height),
  // or none to leave canvases as they are: 1 from 2:1 up, 0.8 above 1.7,
  // 0 above the reference, none at or below it.
  static std::optional<float> MatchFor(float aspect, float referenceAspectRatio = 1.5f);

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  glm::vec2 ScreenSize() const;
  void Apply(glm::vec2 screen);

  float referenceAspectRatio = 1.5f;
  glm::vec2 appliedFor{0.0f};
  // Found once: looking it up walks every object, and this asks each frame.
  mutable eng::Ref<eng::ui::EventSystem> events;
  // Each canvas's own match, to go back to on a narrow screen.
  std::vector<std::pair<eng::Ref<eng::ui::CanvasScaler>, float>> sceneMatches;
};
