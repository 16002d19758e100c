/*
 * Turns or moves an object over a stretch of game time. look_at and move_to read the starting pose
 * when they are called, then hand run a lambda that blends from it to the goal. The run coroutine
 * feeds that lambda eased progress from apply each frame, and every step checks the target again
 * because it can vanish between frames.
 */
#include "kits/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace kit::tween {

namespace {

// Runs `step(eased progress)` once per frame until the duration has passed
// in game time; the last call always gets exactly 1.
template <class Step>
eng::Routine run(eng::Ref<eng::GameObject> target, float duration, Ease ease, Step step) {
  if (!target) co_return;
  eng::Engine* engine = target->engine();
  // Written as a negated test so that a NaN duration, like zero or a negative one, jumps straight
  // to the goal.
  if (!engine || !(duration > 0.0f)) {
    step(1.0f);
    co_return;
  }
  const double start = engine->time().time();
  for (;;) {
    if (!target) co_return;
    // Measured from the start, not summed, so rounding does not build up: 0.5 s into 2 s gives
    // 0.25.
    float t = static_cast<float>((engine->time().time() - start) / duration);
    if (t >= 1.0f) break;
    step(apply(ease, t));
    co_await eng::next_frame();
  }
  step(1.0f);
}

}  // namespace

float apply(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InOutSine: return 0.5f - 0.5f * std::cos(t * eng::kPi);
  }
  return t;
}

eng::Routine look_at(eng::Ref<eng::GameObject> target, glm::vec3 point, float duration, Ease ease) {
  if (!target) return {};
  eng::Transform& tr = target->transform();
  glm::quat from = tr.rotation();
  glm::vec3 dir = point - tr.position();
  // A point on top of the object gives no direction to face, so the current rotation becomes the
  // goal.
  glm::quat to = glm::dot(dir, dir) > 1e-12f ? eng::look_rotation(dir) : from;
  return run(target, duration, ease, [target, from, to](float t) {
    if (target) target->transform().set_rotation(eng::slerp(from, to, t));
  });
}

eng::Routine move_to(eng::Ref<eng::GameObject> target, glm::vec3 point, float duration, Ease ease) {
  if (!target) return {};
  glm::vec3 from = target->transform().position();
  return run(target, duration, ease, [target, from, point](float t) {
    if (target) target->transform().set_position(glm::mix(from, point, t));
  });
}

}  // namespace kit::tween
