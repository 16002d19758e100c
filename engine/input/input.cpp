/*
 * Turns one poll of the source per frame into the state the game's queries read. begin_frame()
 * sets the last frame aside, has the source fill a new one and shows it to the recorder, then
 * derives the touch list and the two key axes from it. Presses and releases come from comparing
 * the two kept frames, so begin_frame() must run once per frame.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

InputSource::~InputSource() = default;

Input::Input() = default;
Input::~Input() = default;

namespace {

float move_toward(float from, float to, float max_step) {
  if (std::abs(to - from) <= max_step) return to;
  return from + (to > from ? max_step : -max_step);
}

// Past the dead zone the stick is rescaled so it still reaches 1.
float apply_dead_zone(float v, float dead) {
  float a = std::abs(v);
  if (!(a > dead)) return 0.0f;  // also catches NaN
  // With a dead zone of 0.19, a reading of 0.595 gives 0.405 / 0.81 = 0.5. The min holds a stick
  // that reads past 1 to 1.
  return std::copysign(std::min((a - dead) / (1.0f - dead), 1.0f), v);
}

}  // namespace

void Input::set_source(std::unique_ptr<InputSource> source) {
  source_ = std::move(source);
  // The new source has not heard earlier lock requests, so it is told the current one here.
  if (source_) source_->request_cursor_lock(cursor_locked_);
}

// Installing the fresh script destroys the source that was there. The returned reference lasts
// only while that script stays installed.
ScriptedInput& Input::script() {
  if (auto* s = dynamic_cast<ScriptedInput*>(source_.get())) return *s;
  auto fresh = std::make_unique<ScriptedInput>();
  ScriptedInput& s = *fresh;
  set_source(std::move(fresh));
  return s;
}

void Input::set_cursor_locked(bool locked) {
  cursor_locked_ = locked;
  if (source_) source_->request_cursor_lock(locked);
}

void Input::begin_frame(float real_dt) {
  // Written as a negation so that NaN also becomes 0; the eased axes then hold still for the
  // frame.
  if (!(real_dt > 0.0f)) real_dt = 0.0f;

  std::swap(previous_, frame_);
  frame_ = InputFrame{};
  // Carried over because a source writes only what it knows; otherwise the pointer would jump to
  // the corner on a frame without a mouse report.
  frame_.mouse_position = previous_.mouse_position;
  frame_.cursor_locked = cursor_locked_;
  if (source_) source_->poll(frame_);
  // poll() may have changed the lock, so the source has the last word.
  cursor_locked_ = frame_.cursor_locked;
  if (recorder_) recorder_(frame_);

  update_touches();
  update_axis(horizontal_, real_dt);
  update_axis(vertical_, real_dt);
}

void Input::update_touches() {
  // Lifted last frame and reported as such: gone now.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });

  // Runs parallel to touches_: a new finger is pushed onto both, so one index serves both.
  std::vector<bool> seen(touches_.size(), false);
  for (const FingerReport& f : frame_.fingers) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.finger_id == f.finger_id; });
    if (it == touches_.end()) {
      touches_.push_back({f.finger_id, f.position, glm::vec2(0.0f),
                          f.canceled ? TouchPhase::Canceled : TouchPhase::Began});
      seen.push_back(true);
      continue;
    }
    size_t i = static_cast<size_t>(it - touches_.begin());
    if (seen[i]) continue;  // the same finger twice in one report: first wins
    seen[i] = true;
    it->delta = f.position - it->position;
    it->position = f.position;
    if (f.canceled)
      it->phase = TouchPhase::Canceled;
    else if (it->delta != glm::vec2(0.0f))
      it->phase = TouchPhase::Moved;
    else
      it->phase = TouchPhase::Stationary;
  }
  // Tracked fingers missing from the report have lifted and keep their last position. Canceled
  // ones were erased above, so they do not show up again as Ended.
  for (size_t i = 0; i < touches_.size(); ++i) {
    if (seen[i]) continue;
    touches_[i].phase = TouchPhase::Ended;
    touches_[i].delta = glm::vec2(0.0f);
  }
}

void Input::update_axis(KeyAxis& a, float dt) {
  auto held = [&](const Key(&keys)[2]) { return frame_.key(keys[0]) || frame_.key(keys[1]); };
  a.raw_keys = (held(a.positive) ? 1.0f : 0.0f) - (held(a.negative) ? 1.0f : 0.0f);
  a.stick_value = apply_dead_zone(frame_.pad.axes[index(a.stick)], kStickDeadZone);

  float target = a.raw_keys;
  if (target == 0.0f) {
    a.value = move_toward(a.value, 0.0f, kAxisGravity * dt);
    return;
  }
  // At 0.8 with the opposite key pressed and dt 0.1, the value drops to 0 and the next line takes
  // it to -0.3 in the same frame.
  if (a.value != 0.0f && (a.value > 0.0f) != (target > 0.0f)) a.value = 0.0f;  // snap
  a.value = move_toward(a.value, target, kAxisSensitivity * dt);
}

const Input::KeyAxis* Input::key_axis(std::string_view name) const {
  if (name == "Horizontal") return &horizontal_;
  if (name == "Vertical") return &vertical_;
  return nullptr;
}

bool Input::mouse_axis(std::string_view name, float& out) const {
  if (name == "Mouse X")
    out = frame_.mouse_delta.x * kMouseAxisPerPixel;
  else if (name == "Mouse Y")
    out = frame_.mouse_delta.y * kMouseAxisPerPixel;
  else if (name == "Mouse ScrollWheel")
    out = frame_.scroll_delta;
  else
    return false;
  return true;
}

// Keys and stick each drive the axis; the one pushed further wins.
float Input::axis(std::string_view name) const {
  if (const KeyAxis* a = key_axis(name))
    return std::abs(a->stick_value) > std::abs(a->value) ? a->stick_value : a->value;
  float v = 0.0f;
  // mouse_axis() leaves v alone for an unknown name, so the 0 stands.
  if (!mouse_axis(name, v)) warn_unknown(name);
  return v;
}

float Input::axis_raw(std::string_view name) const {
  if (const KeyAxis* a = key_axis(name)) return a->raw_keys != 0.0f ? a->raw_keys : a->stick_value;
  float v = 0.0f;
  if (!mouse_axis(name, v)) warn_unknown(name);
  return v;
}

void Input::warn_unknown(std::string_view name) const {
  if (warned_axes_.contains(name)) return;
  warned_axes_.emplace(name);
  log::warn("Input: no axis named \"{}\"; it reads 0", name);
}

bool Input::any_key_down() const {
  return (frame_.keys & ~previous_.keys).any() ||
         (frame_.mouse_buttons & ~previous_.mouse_buttons).any() ||
         (frame_.pad.buttons & ~previous_.pad.buttons).any();
}

bool Input::any_key() const {
  return frame_.keys.any() || frame_.mouse_buttons.any() || frame_.pad.buttons.any();
}

const Touch& Input::touch(int index) const {
  static const Touch kNone{};
  if (index < 0 || index >= touch_count()) return kNone;
  return touches_[static_cast<size_t>(index)];
}

}  // namespace eng
