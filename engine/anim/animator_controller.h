// The controller asset an Animator runs: parameters, layers of states and
// the transitions between them. Built in code, shared (std::shared_ptr)
// between every Animator that uses it, clones included; an Animator keeps its
// own parameter values, current states and behaviour instances.
//
//   auto c = std::make_shared<eng::AnimatorController>();
//   c->add_parameter("walk", eng::ParamType::Bool);
//   c->add_parameter("die", eng::ParamType::Trigger);
//   auto& base = c->layer(0);                      // layer 0 always exists
//   base.add_state("Idle", 2.0f);                  // the first state is the default
//   base.add_state("Walk", 1.0f).set_motion(walk_clip);
//   base.add_state("Death", 1.5f, /*loop=*/false);
//   base.add_transition("Idle", "Walk").if_true("walk").with_duration(0.25f);
//   base.add_transition("Walk", "Idle").if_false("walk").with_duration(0.25f);
//   base.add_any_state_transition("Death").trigger("die");
//
// Decisions
//   - States are referred to by name within a layer; names are unique per
//     layer (adding a name again returns the existing state, with a warning).
//     Build the controller before Animators run it: states and layers are
//     only ever added, so indices stay valid.
//   - A state's length is in seconds at speed 1. Lengths at or below zero
//     (and NaN) are taken as kMinStateLength so time still moves.
//     set_motion() takes the clip's length when the clip has one.
//   - Normalized time is elapsed / length and is not wrapped: 2.3 on a
//     looping state is 30% into its third loop; a non-looping state keeps
//     counting past 1 while it holds its last pose.
//   - Transition duration is in seconds of the Animator's time (its speed and
//     the time scale apply). 0 switches at once.
//   - Conditions: all must hold. A trigger condition consumes the trigger,
//     but only when the transition is actually taken. A condition on a
//     parameter the Animator does not have is false (warned once).
//   - Exit time is in normalized time of the source state. On a looping
//     state an exit time below 1 is met each time the state passes that
//     fraction of a loop (0.9: at 0.9, 1.9, 2.9 ...); on a non-looping
//     state, or an exit time of 1 or more, once normalized time reaches it.
//     An exit time passed while other conditions are false waits for the
//     next pass on a loop.
//   - A transition without conditions and without exit time is taken at
//     once (a pass-through state).
//   - Any-state transitions are tested before the current state's own, each
//     list in the order added; the first that holds is taken. An any-state
//     transition never targets the state it would leave unless it allows
//     transition to self (so a "die" trigger restarts nothing).
//   - One transition per layer per frame. While a layer blends between two
//     states no other transition is taken; play() still cuts in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class Animator;
class AnimationClip;
class AnimatorState;

enum class ParamType { Float, Int, Bool, Trigger };

std::string_view to_string(ParamType type);

// A parameter as declared: name, type and default value. The default is one
// number for every type: a bool or trigger is on when it is non-zero, an int
// takes the rounded value.
struct AnimatorParameter {
  std::string name;
  ParamType type = ParamType::Float;
  float default_value = 0.0f;
};

inline constexpr float kMinStateLength = 1e-4f;

// What a behaviour or a query learns about a state of a layer.
struct StateInfo {
  const AnimatorState* state = nullptr;  // null: no state (no controller, no transition)
  std::string_view name;
  uint32_t name_hash = 0;
  float length = 0.0f;  // seconds at speed 1
  float speed = 1.0f;   // the state's own speed (times its speed parameter)
  bool loop = false;
  float normalized_time = 0.0f;

  bool valid() const { return state != nullptr; }
  bool is_name(std::string_view n) const { return state && name == n; }
};

// Attached to a state to hear when it is entered, updated and left.
//
// Each Animator gets its own copy of the behaviours of its controller (made
// from the one attached to the state when the controller is set; a clone of
// an Animator copies the original's). So a behaviour may keep fields per
// animal.
//
// Order: entering a state through a blended transition tells on_state_enter
// of the destination when the blend starts and on_state_exit of the source
// when it ends; an instant transition or play() tells exit of the old state
// first, then enter of the new one. on_state_update comes every evaluated
// frame, after time advanced, for the current state and (while blending) the
// destination.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void on_state_enter(Animator&, const StateInfo&, int /*layer*/) {}
  virtual void on_state_update(Animator&, const StateInfo&, int /*layer*/) {}
  virtual void on_state_exit(Animator&, const StateInfo&, int /*layer*/) {}
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0.0f;
};

class AnimatorTransition {
 public:
  // Bools and triggers: If / IfNot. Floats and ints: Greater / Less (strict).
  // Ints: Equals / NotEqual (the threshold rounded).
  AnimatorTransition& when(std::string_view parameter, AnimatorCondition::Mode mode,
                           float threshold = 0.0f);
  AnimatorTransition& if_true(std::string_view p) { return when(p, AnimatorCondition::Mode::If); }
  AnimatorTransition& if_false(std::string_view p) {
    return when(p, AnimatorCondition::Mode::IfNot);
  }
  AnimatorTransition& trigger(std::string_view p) { return when(p, AnimatorCondition::Mode::If); }
  AnimatorTransition& greater(std::string_view p, float v) {
    return when(p, AnimatorCondition::Mode::Greater, v);
  }
  AnimatorTransition& less(std::string_view p, float v) {
    return when(p, AnimatorCondition::Mode::Less, v);
  }
  AnimatorTransition& equals(std::string_view p, int v) {
    return when(p, AnimatorCondition::Mode::Equals, static_cast<float>(v));
  }
  AnimatorTransition& not_equal(std::string_view p, int v) {
    return when(p, AnimatorCondition::Mode::NotEqual, static_cast<float>(v));
  }
  // Negative or NaN exit times are taken as 0.
  AnimatorTransition& with_exit_time(float normalized);
  // Seconds; negative or NaN is 0.
  AnimatorTransition& with_duration(float seconds);
  // Normalized time the destination starts at; NaN is 0.
  AnimatorTransition& with_offset(float normalized);
  AnimatorTransition& allow_self(bool on = true) {
    can_transition_to_self = on;
    return *this;
  }

  int destination = -1;  // state index in the layer; -1: never taken
  int source = -1;       // -1: any state
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exit_time;
  float duration = 0.0f;
  float offset = 0.0f;
  bool can_transition_to_self = false;
};

class AnimatorState {
 public:
  AnimatorState(std::string name, int index, float length, bool loop);
  AnimatorState(const AnimatorState&) = delete;
  AnimatorState& operator=(const AnimatorState&) = delete;

  const std::string& name() const { return name_; }
  uint32_t name_hash() const { return hash_; }
  int index() const { return index_; }

  float length() const { return length_; }
  AnimatorState& set_length(float seconds);
  bool loop = true;
  float speed = 1.0f;
  // A float parameter multiplying speed; "" for none.
  std::string speed_parameter;

  // The clip this state plays, or none (an empty state only keeps time).
  // Takes the clip's length when it is above zero.
  AnimatorState& set_motion(std::shared_ptr<const AnimationClip> clip);
  const std::shared_ptr<const AnimationClip>& motion() const { return motion_; }

  // Attaches a behaviour; every Animator using the controller gets its own
  // copy, so T must be copyable.
  template <class T, class... Args>
  T& add_behaviour(Args&&... args);

  using BehaviourCloner = std::unique_ptr<StateMachineBehaviour> (*)(const StateMachineBehaviour&);
  struct BehaviourSlot {
    std::unique_ptr<StateMachineBehaviour> prototype;
    BehaviourCloner clone;
  };
  const std::vector<BehaviourSlot>& behaviours() const { return behaviours_; }

  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }

 private:
  friend class AnimatorLayer;
  std::string name_;
  uint32_t hash_;
  int index_;
  float length_ = 1.0f;
  std::shared_ptr<const AnimationClip> motion_;
  std::vector<BehaviourSlot> behaviours_;
  std::vector<AnimatorTransition> transitions_;
};

class AnimatorLayer {
 public:
  explicit AnimatorLayer(std::string name, float weight = 1.0f)
      : default_weight(weight), name_(std::move(name)) {}
  AnimatorLayer(const AnimatorLayer&) = delete;
  AnimatorLayer& operator=(const AnimatorLayer&) = delete;

  // How much this layer overrides the ones below it, 0..1 (layer 0 is
  // always 1). An Animator can change its own copy.
  float default_weight = 1.0f;
  const std::string& name() const { return name_; }

  // The first state added is the default until set_default_state().
  AnimatorState& add_state(std::string_view name, float length = 1.0f, bool loop = true);
  const AnimatorState* find_state(std::string_view name) const;
  AnimatorState* find_state(std::string_view name);
  int state_index(std::string_view name) const;  // -1 when absent
  int state_count() const { return static_cast<int>(states_.size()); }
  AnimatorState& state(int index) { return *states_[static_cast<size_t>(index)]; }
  const AnimatorState& state(int index) const { return *states_[static_cast<size_t>(index)]; }
  // Unknown names are logged and change nothing.
  void set_default_state(std::string_view name);
  int default_state() const { return states_.empty() ? -1 : default_state_; }

  // Unknown state names are logged; the transition returned then belongs to
  // no state and is never taken.
  AnimatorTransition& add_transition(std::string_view from, std::string_view to);
  AnimatorTransition& add_any_state_transition(std::string_view to);
  const std::vector<AnimatorTransition>& any_state_transitions() const { return any_state_; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<AnimatorState>> states_;
  std::vector<AnimatorTransition> any_state_;
  AnimatorTransition orphan_;  // what a transition with a bad name edits
  int default_state_ = 0;
};

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "Controller");
  AnimatorController(const AnimatorController&) = delete;
  AnimatorController& operator=(const AnimatorController&) = delete;

  const std::string& name() const { return name_; }

  // Declaring a name again replaces its type and default.
  void add_parameter(std::string_view name, ParamType type, float default_value = 0.0f);
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }

  // Layer 0 ("Base Layer") always exists. Weights are clamped to 0..1.
  AnimatorLayer& add_layer(std::string_view name, float weight = 1.0f);
  int layer_count() const { return static_cast<int>(layers_.size()); }
  AnimatorLayer& layer(int index) { return *layers_[static_cast<size_t>(index)]; }
  const AnimatorLayer& layer(int index) const { return *layers_[static_cast<size_t>(index)]; }
  int layer_index(std::string_view name) const;  // -1 when absent

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<std::unique_ptr<AnimatorLayer>> layers_;
};

template <class T, class... Args>
T& AnimatorState::add_behaviour(Args&&... args) {
  static_assert(std::is_base_of_v<StateMachineBehaviour, T>);
  static_assert(std::is_copy_constructible_v<T>, "each Animator copies the state's behaviours");
  auto proto = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *proto;
  BehaviourCloner clone =
      [](const StateMachineBehaviour& b) -> std::unique_ptr<StateMachineBehaviour> {
    return std::make_unique<T>(static_cast<const T&>(b));
  };
  behaviours_.push_back({std::move(proto), clone});
  return ref;
}

}  // namespace eng
