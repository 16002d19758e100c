// The full-screen black of the opening sequence: fades an image in to
// black and out to clear. Fades run on real time, as the shots they
// separate do: a level opened while the game is slowed still fades.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"

namespace eng::ui {
class Image;
}

class BlackOutHandler : public eng::Component {
 public:
  static BlackOutHandler* Instance;

  eng::Ref<eng::ui::Image> blackOutImage;
  eng::Color FadeInColor{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Color FadeOutColor{0.0f, 0.0f, 0.0f, 0.0f};

  // To black (showing the image's object) over `time` seconds.
  virtual void Fade_In(float time);
  // To clear over `time` seconds; the object stays shown.
  virtual void Fade_Out(float time);

  bool fading() const { return duration_ >= 0.0f; }

 protected:
  void awake() override;
  void update() override;
  void on_destroy() override;

 private:
  void FadeTo(eng::Color target, float time);

  eng::Color from_{}, to_{};
  float elapsed_ = 0.0f;
  float duration_ = -1.0f;  // below 0: no fade running
};
