/*
 * Fades an image by lowering its alpha a little each frame in a routine, then deactivates the
 * object. Play restarts a running fade but does not activate the object, which add_fade leaves
 * hidden, so the caller has to show it first.
 */
#include "content/scenes/fade.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/image.h"

namespace content {

const eng::MethodTable* ScreenFade::methods() const {
  static const eng::MethodTable table{{"Play", &ScreenFade::Play}};
  return &table;
}

void ScreenFade::Play() {
  stop_all_routines();
  start_routine(Fade());
}

eng::Routine ScreenFade::Fade() {
  auto* image = game_object().get_component<eng::ui::Image>();
  // With `seconds` at zero the loop is skipped, so nothing divides by it.
  for (float t = 0.0f; t < seconds; t += engine().time().delta_time()) {
    if (image) image->color.a = start_alpha * (1.0f - std::clamp(t / seconds, 0.0f, 1.0f));
    co_await eng::next_frame();
  }
  game_object().set_active(false);
}

ScreenFade& add_fade(eng::GameObject& object, float seconds) {
  auto& image = object.add_component<eng::ui::Image>();
  image.color = eng::Color{0.0f, 0.0f, 0.0f, 1.0f};
  image.raycast_target = false;
  auto& fade = object.add_component<ScreenFade>();
  fade.seconds = seconds;
  object.set_active(false);
  return fade;
}

}  // namespace content
