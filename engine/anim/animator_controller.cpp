/*
 * Builds the state graph that Animators read: parameters, layers, states and transitions, with
 * numbers cleaned up as they come in. Names are resolved to state indices when a transition is
 * added, so both states must be added before it. Bad names are logged rather than thrown, and the
 * caller still gets a usable object back, which keeps chained builder calls working. States and
 * layers live behind unique_ptr, so references to them survive later additions.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"

namespace eng {

namespace {
// Replaces infinities as well as NaN, so the builder calls below never store either.
float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}
}  // namespace

// --- AnimatorTransition ------------------------------------------------------

AnimatorTransition& AnimatorTransition::when(std::string_view parameter,
                                             AnimatorCondition::Mode mode, float threshold) {
  conditions.push_back({std::string(parameter), mode, finite_or(threshold, 0.0f)});
  return *this;
}

// Calling this at all sets the optional, so an exit time of 0 still differs from having none.
AnimatorTransition& AnimatorTransition::with_exit_time(float normalized) {
  exit_time = std::max(0.0f, finite_or(normalized, 0.0f));
  return *this;
}

AnimatorTransition& AnimatorTransition::with_duration(float seconds) {
  duration = std::max(0.0f, finite_or(seconds, 0.0f));
  return *this;
}

AnimatorTransition& AnimatorTransition::with_offset(float normalized) {
  offset = finite_or(normalized, 0.0f);
  return *this;
}

// --- AnimatorState -----------------------------------------------------------

AnimatorState::AnimatorState(std::string name, int index, float length, bool loop_)
    : loop(loop_), name_(std::move(name)), hash_(Animator::hash(name_)), index_(index) {
  set_length(length);
}

AnimatorState& AnimatorState::set_length(float seconds) {
  // NaN and infinity fall back to the minimum too, so dividing by the length is never a division
  // by zero.
  length_ = (std::isfinite(seconds) && seconds > kMinStateLength) ? seconds : kMinStateLength;
  return *this;
}

AnimatorState& AnimatorState::set_motion(std::shared_ptr<const AnimationClip> clip) {
  motion_ = std::move(clip);
  // A null or zero-length clip leaves the earlier length in place. Otherwise the clip's length
  // replaces it, so a custom length has to be set after the motion.
  if (motion_ && motion_->length() > 0.0f) set_length(motion_->length());
  return *this;
}

// --- AnimatorLayer -----------------------------------------------------------

AnimatorState& AnimatorLayer::add_state(std::string_view name, float length, bool loop) {
  // The existing state keeps its own length and loop flag; the arguments of the second call are
  // dropped.
  if (AnimatorState* existing = find_state(name)) {
    log::warn("animator layer '{}': state '{}' added twice; keeping the first", name_, name);
    return *existing;
  }
  // The index is the size before the push, so it equals the state's position in states_, which the
  // lookups rely on.
  states_.push_back(std::make_unique<AnimatorState>(
      std::string(name), static_cast<int>(states_.size()), length, loop));
  return *states_.back();
}

int AnimatorLayer::state_index(std::string_view name) const {
  const uint32_t h = Animator::hash(name);
  for (const auto& s : states_)
    if (s->name_hash() == h && s->name() == name) return s->index();
  return -1;
}

const AnimatorState* AnimatorLayer::find_state(std::string_view name) const {
  int i = state_index(name);
  return i < 0 ? nullptr : states_[static_cast<size_t>(i)].get();
}

AnimatorState* AnimatorLayer::find_state(std::string_view name) {
  int i = state_index(name);
  return i < 0 ? nullptr : states_[static_cast<size_t>(i)].get();
}

void AnimatorLayer::set_default_state(std::string_view name) {
  int i = state_index(name);
  if (i < 0) {
    log::warn("animator layer '{}': no state '{}' to make the default", name_, name);
    return;
  }
  default_state_ = i;
}

AnimatorTransition& AnimatorLayer::add_transition(std::string_view from, std::string_view to) {
  AnimatorState* source = find_state(from);
  int destination = state_index(to);
  if (!source || destination < 0) {
    log::error("animator layer '{}': transition {} -> {} names a missing state; it is never taken",
               name_, from, to);
    // Reset on each bad call so edits from an earlier one don't carry over. Its destination stays
    // -1.
    orphan_ = AnimatorTransition{};
    return orphan_;
  }
  // The returned reference points into the source state's vector, so finish configuring it before
  // adding another transition from the same state.
  auto& t = source->transitions_.emplace_back();
  t.source = source->index();
  t.destination = destination;
  return t;
}

AnimatorTransition& AnimatorLayer::add_any_state_transition(std::string_view to) {
  int destination = state_index(to);
  if (destination < 0) {
    log::error("animator layer '{}': any-state transition to missing state '{}'; it is never taken",
               name_, to);
    orphan_ = AnimatorTransition{};
    return orphan_;
  }
  // source stays -1, which marks the transition as leaving from any state.
  auto& t = any_state_.emplace_back();
  t.destination = destination;
  return t;
}

// --- AnimatorController ------------------------------------------------------

AnimatorController::AnimatorController(std::string name) : name_(std::move(name)) {
  add_layer("Base Layer");
}

void AnimatorController::add_parameter(std::string_view name, ParamType type, float default_value) {
  for (auto& p : parameters_)
    if (p.name == name) {
      // Replaced in place, so a name has one entry and keeps its position in the list.
      p.type = type;
      p.default_value = default_value;
      return;
    }
  parameters_.push_back({std::string(name), type, default_value});
}

AnimatorLayer& AnimatorController::add_layer(std::string_view name, float weight) {
  // NaN must go before the clamp, which would let it through. NaN becomes 1, 1.7 becomes 1 and
  // -0.5 becomes 0.
  weight = std::clamp(finite_or(weight, 1.0f), 0.0f, 1.0f);
  if (layers_.empty()) weight = 1.0f;
  layers_.push_back(std::make_unique<AnimatorLayer>(std::string(name), weight));
  return *layers_.back();
}

// Layer names may repeat; the first match wins.
int AnimatorController::layer_index(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i]->name() == name) return static_cast<int>(i);
  return -1;
}

}  // namespace eng
