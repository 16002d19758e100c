/*
 * Keeps a list of named clip states and turns them into one blended pose per evaluate. Playing,
 * fading and stopping only set the time, weight and fade fields of a state; nothing is written to
 * the object until evaluate runs. That call advances each enabled state, collects one sample per
 * state, shares out the weight from the top layer down, and hands the result to mixer_ in a single
 * apply. States live by value in states_, so adding or removing a clip can invalidate pointers
 * obtained from state().
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

void Animation::add_clip(std::shared_ptr<const AnimationClip> c, std::string_view name) {
  if (!c) {
    log::warn("Animation on '{}': no clip to add as '{}'", game_object().name(), name);
    return;
  }
  AnimationState s;
  s.name_ = std::string(name);
  s.clip_ = std::move(c);
  // Replacing assigns a fresh state, so a clip that was playing under this name ends up disabled,
  // at time 0 and weight 0.
  if (AnimationState* existing = state(name)) {
    *existing = std::move(s);
    return;
  }
  states_.push_back(std::move(s));
}

void Animation::remove_clip(std::string_view name) {
  std::erase_if(states_, [&](const AnimationState& s) { return s.name_ == name; });
}

bool Animation::has_clip(std::string_view name) const {
  return state(name) != nullptr;
}

AnimationState* Animation::state(std::string_view name) {
  for (auto& s : states_)
    if (s.name_ == name) return &s;
  return nullptr;
}

const AnimationState* Animation::state(std::string_view name) const {
  // The non-const overload only searches, so casting const away changes nothing.
  return const_cast<Animation*>(this)->state(name);
}

AnimationState* Animation::checked(std::string_view name, std::string_view what) {
  AnimationState* s = state(name);
  if (!s) log::warn("Animation on '{}' {} unknown clip '{}'", game_object().name(), what, name);
  return s;
}

WrapMode Animation::mode_of(const AnimationState& s) const {
  // The first setting that is not Default wins: the state's, then this component's, then the
  // clip's. Loop is the last resort, so callers never get Default back.
  WrapMode m = s.wrap_mode != WrapMode::Default ? s.wrap_mode : wrap_mode;
  if (m == WrapMode::Default) m = s.clip_->wrap_mode;
  return m == WrapMode::Default ? WrapMode::Loop : m;
}

void Animation::stop_state(AnimationState& s) {
  s.enabled_ = false;
  s.time_ = 0.0f;
  s.weight_ = 0.0f;
  s.fade_rate_ = 0.0f;
}

void Animation::stop_others(const AnimationState& keep, PlayMode mode, float fade_time) {
  for (auto& s : states_) {
    if (&s == &keep || !s.enabled_) continue;
    if (mode == PlayMode::StopSameLayer && s.layer != keep.layer) continue;
    if (fade_time > 0.0f) {
      s.fade_target_ = 0.0f;
      // The rate is for a full weight of 1, not for the weight left. With fade_time 0.5 the rate
      // is 2 per second, so a clip at weight 0.6 is gone after 0.3 seconds.
      s.fade_rate_ = 1.0f / fade_time;
    } else {
      stop_state(s);
    }
  }
}

bool Animation::play(PlayMode mode) {
  if (!clip) {
    log::warn("Animation on '{}' has no default clip to play", game_object().name());
    return false;
  }
  // Added on first use only. If the name is already taken, the clip held under it plays, even when
  // it is not the default one.
  if (!state(clip->name())) add_clip(clip, clip->name());
  return play(clip->name(), mode);
}

bool Animation::play(std::string_view name, PlayMode mode) {
  AnimationState* s = checked(name, "plays");
  if (!s) return false;
  s->enabled_ = true;
  s->weight_ = 1.0f;
  s->fade_target_ = 1.0f;
  s->fade_rate_ = 0.0f;
  stop_others(*s, mode, 0.0f);
  return true;
}

bool Animation::cross_fade(std::string_view name, float fade_time, PlayMode mode) {
  AnimationState* s = checked(name, "cross-fades to");
  if (!s) return false;
  if (!std::isfinite(fade_time)) fade_time = 0.0f;
  s->enabled_ = true;
  // The weight is left as it stands, so a clip caught halfway through fading out rises again from
  // there without a jump.
  s->fade_target_ = 1.0f;
  if (fade_time > 0.0f) {
    s->fade_rate_ = 1.0f / fade_time;
  } else {
    s->weight_ = 1.0f;
    s->fade_rate_ = 0.0f;
  }
  stop_others(*s, mode, fade_time);
  return true;
}

void Animation::stop(std::string_view name) {
  if (AnimationState* s = checked(name, "stops")) stop_state(*s);
}

void Animation::stop() {
  for (auto& s : states_) stop_state(s);
}

bool Animation::is_playing() const {
  return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s.enabled_; });
}

bool Animation::is_playing(std::string_view name) const {
  const AnimationState* s = state(name);
  return s && s->enabled_;
}

void Animation::start() {
  if (play_automatically && clip && !is_playing()) play();
}

void Animation::update() {
  Engine* e = engine_if_running();
  if (!e) return;
  evaluate(unscaled_time ? e->time().unscaled_delta_time() : e->time().delta_time());
}

void Animation::evaluate(float dt) {
  if (!std::isfinite(dt)) dt = 0.0f;
  struct Sample {
    AnimationState* state;
    float time;
  };
  std::vector<Sample> samples;
  for (auto& s : states_) {
    if (!s.enabled_) continue;
    s.time_ += dt * (std::isfinite(s.speed) ? s.speed : 0.0f);
    if (s.fade_rate_ > 0.0f) {
      // Uses the size of dt, so fades still move toward their target when time runs backwards. The
      // min and max stop exactly on the target, which lets the equality test below end the fade.
      const float step = s.fade_rate_ * std::fabs(dt);
      s.weight_ = s.fade_target_ > s.weight_ ? std::min(s.fade_target_, s.weight_ + step)
                                             : std::max(s.fade_target_, s.weight_ - step);
      if (s.weight_ == s.fade_target_) s.fade_rate_ = 0.0f;
      if (s.weight_ <= 0.0f && s.fade_target_ <= 0.0f) {
        stop_state(s);
        continue;
      }
    }
    const float len = s.length();
    const WrapMode m = mode_of(s);
    if (m == WrapMode::Once && (s.time_ >= len || s.time_ < 0.0f)) {
      // Time and weight stay untouched here because the blend below still reads the weight; they
      // are reset after the mixer has applied.
      samples.push_back({&s, s.time_ >= len ? len : 0.0f});  // the end pose, once
      s.enabled_ = false;
      s.fade_rate_ = 0.0f;
      continue;
    }
    samples.push_back({&s, s.clip_->wrap_time(s.time_, m)});
  }
  // Higher layers first; what they leave goes down.
  std::sort(samples.begin(), samples.end(),
            [](auto& a, auto& b) { return a.state->layer > b.state->layer; });
  float remaining = 1.0f;
  for (size_t i = 0; i < samples.size();) {
    size_t j = i;
    float sum = 0.0f;
    while (j < samples.size() && samples[j].state->layer == samples[i].state->layer)
      sum += samples[j++].state->weight_;
    // Example: layer 1 holds one clip at 0.25 and layer 0 two clips at 1. Layer 1 gets 0.25 and
    // leaves 0.75; the lower sum is 2, so each clip there gets 1 * 0.5 * 0.75 = 0.375.
    const float share = sum > 1.0f ? 1.0f / sum : 1.0f;
    for (size_t k = i; k < j; ++k)
      mixer_.add(*samples[k].state->clip_, game_object(), samples[k].time,
                 samples[k].state->weight_ * share * remaining);
    remaining *= 1.0f - std::min(sum, 1.0f);
    i = j;
  }
  mixer_.apply();
  // Once clips that ended go back to 0 now that their end pose is written.
  for (auto& s : samples)
    if (!s.state->enabled_) {
      s.state->time_ = 0.0f;
      s.state->weight_ = 0.0f;
    }
}

}  // namespace eng
