// The legacy clip player: named clips on one object, played, cross-faded and
// stopped by name, each with its own AnimationState.
//
// Decisions
//   - play() and cross_fade() stop every other clip by default
//     (PlayMode::StopAll); StopSameLayer leaves other layers alone.
//   - play() does not rewind a clip that is already playing; set its time
//     to 0 for that. A stopped clip starts from its time (0 after a stop).
//   - cross_fade() moves the clip's weight to 1 and the stopped ones' to 0
//     over fade_time seconds (0 or less: at once); the faded-out ones stop.
//   - Wrap modes: see WrapMode in animation_clip.h. A Once clip writes its
//     end pose on the frame it ends, then stops and goes back to time 0.
//   - Layers: higher layers take weight first, what they leave goes to the
//     lower ones; clips of one layer whose weights add past 1 share it.
//   - Runs in update on game time (unscaled_time for real time). A disabled
//     component does not advance or write.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/property_mixer.h"
#include "engine/core/component.h"

namespace eng {

enum class PlayMode { StopSameLayer, StopAll };

class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const AnimationClip& clip() const { return *clip_; }
  float length() const { return clip_->length(); }

  float speed = 1.0f;  // negative plays backwards
  int layer = 0;
  WrapMode wrap_mode = WrapMode::Default;  // Default: the Animation's, then the clip's

  float time() const { return time_; }
  void set_time(float t) { time_ = std::isfinite(t) ? t : 0.0f; }
  float normalized_time() const { return length() > 0.0f ? time_ / length() : 0.0f; }
  void set_normalized_time(float n) { set_time(n * length()); }
  float weight() const { return weight_; }
  bool enabled() const { return enabled_; }

 private:
  friend class Animation;
  std::string name_;
  std::shared_ptr<const AnimationClip> clip_;
  float time_ = 0.0f;
  float weight_ = 0.0f;
  float fade_rate_ = 0.0f;  // weight per second toward fade_target_
  float fade_target_ = 1.0f;
  bool enabled_ = false;
};

class Animation : public Component {
 public:
  // Played at start when play_automatically is on.
  std::shared_ptr<const AnimationClip> clip;
  bool play_automatically = true;
  WrapMode wrap_mode = WrapMode::Default;
  bool unscaled_time = false;

  // A name again replaces that clip (its state starts over).
  void add_clip(std::shared_ptr<const AnimationClip> clip, std::string_view name);
  void remove_clip(std::string_view name);
  bool has_clip(std::string_view name) const;
  int clip_count() const { return static_cast<int>(states_.size()); }
  // Null for an unknown name.
  AnimationState* state(std::string_view name);
  const AnimationState* state(std::string_view name) const;

  // False (with a warning) for an unknown name. play() without a name plays
  // the default clip.
  bool play(PlayMode mode = PlayMode::StopAll);
  bool play(std::string_view name, PlayMode mode = PlayMode::StopAll);
  bool cross_fade(std::string_view name, float fade_time = 0.3f, PlayMode mode = PlayMode::StopAll);
  void stop(std::string_view name);
  void stop();
  bool is_playing() const;
  bool is_playing(std::string_view name) const;

  // Advances by dt seconds and writes the blended clips.
  void evaluate(float dt);

 protected:
  void start() override;
  void update() override;

 private:
  AnimationState* checked(std::string_view name, std::string_view what);
  void stop_state(AnimationState& s);
  void stop_others(const AnimationState& keep, PlayMode mode, float fade_time);
  WrapMode mode_of(const AnimationState& s) const;

  std::vector<AnimationState> states_;
  PropertyMixer mixer_;
};

}  // namespace eng
