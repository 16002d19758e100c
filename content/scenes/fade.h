// A full-screen fade: an image that clears from its colour to nothing over
// `seconds` of game time when told "Play" (the level controller does when
// play begins), then hides its object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace content {

class ScreenFade : public eng::Component {
 public:
  float seconds = 1.0f;
  float start_alpha = 1.0f;

  void Play();
  const eng::MethodTable* methods() const override;

 private:
  eng::Routine Fade();
};

// Puts a black full-screen image and a ScreenFade on `object`, hidden.
ScreenFade& add_fade(eng::GameObject& object, float seconds);

}  // namespace content
