// The parameter-based animation controller: named bool / float / int /
// trigger parameters that game code sets and the controller's transitions
// read.
//
// Parameters
//   - A parameter has one type. Its value is kept in that type; setting or
//     reading it through another type's call converts (bool <-> 0/1, a
//     float to an int rounds to nearest, a trigger reads as a bool "pending")
//     and warns once per name, since it is nearly always a typo in game code.
//   - Setting a name that was never declared adds it with the setter's type
//     (warned once per name in debug builds: controllers built in code often
//     leave parameters to the game, release builds stay quiet).
//   - Reading an unknown name gives false / 0 and warns once per name; it
//     does not add the parameter. has_parameter() never warns.
//   - A trigger is a bool that stays set until a transition that tests it is
//     taken (which consumes it) or reset_trigger() clears it. Setting a
//     pending trigger again does not stack.
//   - Names are matched exactly (case matters: "walk" and "Walk" differ).
//     hash() gives a name's 32-bit hash for code that keeps precomputed keys.
//
// States (see animator_controller.h for the controller's own rules)
//   - The Animator evaluates in the engine's update, on game (scaled) time by
//     default or on real time with AnimatorUpdateMode::Unscaled, times its
//     speed(). A disabled Animator, or one on an inactive object, does not
//     advance, take transitions or drive its clips; enabling it again goes on
//     from where it stopped.
//   - Before its first evaluation each layer sits in its default state;
//     on_state_enter of that state is told on the first evaluation (unless a
//     play() came first).
//   - play() switches at once, right in the call (queries see the new state
//     straight away): any blend is dropped, the state(s) left get exit and
//     the played one gets enter, a replay of the current state included (a
//     restart). Unknown state names or layers are warned about and change
//     nothing.
//   - state_entered / state_exited are raised after the behaviours of the
//     state were told; a game component subscribes to react to "entered the
//     damaged state". Copies (instantiate) do not take the template's
//     subscribers.
//   - Clones share the controller and copy parameters, layer states, times
//     and behaviour instances; from then on each goes its own way.
//   - States with a motion drive its clip's properties (see
//     property_mixer.h): a looping state wraps the clip, another holds its
//     end; a blend weighs source and destination by the elapsed share of
//     the duration; layers above 0 add theirs times the layer weight, and
//     where layers drive the same property the results are averaged by weight.
//   - set_controller() starts every layer over in its default state and adds
//     the controller's parameters with their defaults (a value already set
//     under that name is replaced; parameters added in code stay).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/property_mixer.h"
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace eng {

namespace detail {
struct AnimatorParam {
  std::string name;
  uint32_t hash;
  ParamType type;
  float f = 0.0f;  // Float
  int i = 0;       // Int; Bool and Trigger as 0 / 1
};

// An event a copied component starts without: subscribers belong to the
// original.
template <class... A>
struct OwnEvent : Event<A...> {
  OwnEvent() = default;
  OwnEvent(const OwnEvent&) : Event<A...>() {}
  OwnEvent& operator=(const OwnEvent&) { return *this; }
};
}  // namespace detail

enum class AnimatorUpdateMode { Scaled, Unscaled };

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  Animator(const Animator& other);
  ~Animator() override;

  // FNV-1a of the name; stable across runs and builds.
  static uint32_t hash(std::string_view name);

  // --- Parameters ----------------------------------------------------------
  bool has_parameter(std::string_view name) const;
  // The declared type, or none for an unknown name (no warning).
  bool parameter_type(std::string_view name, ParamType& out) const;
  // Every parameter with its current value (as the declared default form).
  std::vector<AnimatorParameter> parameters() const;

  void set_bool(std::string_view name, bool v);
  bool get_bool(std::string_view name) const;
  void set_float(std::string_view name, float v);
  float get_float(std::string_view name) const;
  void set_integer(std::string_view name, int v);
  int get_integer(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  // Pending: set and not yet consumed by a transition.
  bool get_trigger(std::string_view name) const;

  // Declares a parameter. Declaring a name again with the same type only
  // resets its value to the new default; with another type it is changed to
  // that type (with a warning).
  void add_parameter(std::string_view name, ParamType type, float default_value = 0.0f);

  // --- Controller and states -------------------------------------------------
  void set_controller(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  AnimatorUpdateMode update_mode() const { return update_mode_; }
  void set_update_mode(AnimatorUpdateMode mode) { update_mode_ = mode; }
  // Multiplies every state's speed; NaN is taken as 0. Negative runs time
  // backwards (normalized time may then go below 0).
  float speed() const { return speed_; }
  void set_speed(float s);

  // Layers of the controller (0 without one). Out-of-range layers read as
  // "no state" and are warned about.
  int layer_count() const { return static_cast<int>(layers_.size()); }
  StateInfo current_state(int layer = 0) const;
  // The destination while blending; invalid otherwise.
  StateInfo next_state(int layer = 0) const;
  bool is_in_transition(int layer = 0) const;
  // Of the current state; see animator_controller.h for what it counts.
  float normalized_time(int layer = 0) const { return current_state(layer).normalized_time; }
  std::string_view current_state_name(int layer = 0) const { return current_state(layer).name; }
  uint32_t current_state_hash(int layer = 0) const { return current_state(layer).name_hash; }
  bool is_in_state(std::string_view name, int layer = 0) const {
    return current_state(layer).is_name(name);
  }

  // Plays a state by name from a normalized time (NaN is 0).
  void play(std::string_view state, int layer = 0, float normalized_time = 0.0f);
  // Plays the current state again from 0.
  void restart(int layer = 0);

  // 0..1; layer 0 always weighs 1.
  float layer_weight(int layer) const;
  void set_layer_weight(int layer, float weight);

  // Advances by `dt` seconds of the Animator's own time (before speed()),
  // as update() does each frame. For code that runs an Animator by hand.
  void evaluate(float dt);

  // (state, layer) after the behaviours heard it.
  detail::OwnEvent<const StateInfo&, int> state_entered;
  detail::OwnEvent<const StateInfo&, int> state_exited;

  void hash_state(StateHasher& h) const override;

 protected:
  void update() override;

  using Param = detail::AnimatorParam;

  Param* find_param(std::string_view name);
  const Param* find_param(std::string_view name) const;
  // Consumes a pending trigger; false when it was not pending.
  bool consume_trigger(std::string_view name);

 private:
  struct LayerRun {
    int current = -1;
    float time = 0.0f;  // normalized
    int next = -1;      // blend destination
    float next_time = 0.0f;
    float blend_elapsed = 0.0f;
    float blend_duration = 0.0f;
    float weight = 1.0f;
    bool entered = false;  // the current state was told on_state_enter
  };
  struct BehaviourInstance {
    std::unique_ptr<StateMachineBehaviour> object;
    AnimatorState::BehaviourCloner clone;
  };
  using StateBehaviours = std::vector<BehaviourInstance>;

  Param& param_for_set(std::string_view name, ParamType wanted);
  const Param* param_for_get(std::string_view name, ParamType wanted) const;
  void warn_once(std::string_view name, std::string_view what) const;
  bool debug_build() const;

  const AnimatorLayer* layer_def(int layer) const;
  bool check_layer(int layer, std::string_view what) const;
  StateInfo info(int layer, int state, float normalized_time) const;
  float state_rate(const AnimatorState& s) const;  // normalized time per second
  void step_layer(int layer, float dt);
  bool try_transitions(int layer, float before, float now);
  bool transition_holds(const AnimatorTransition& t, const AnimatorState& from, float before,
                        float now);
  bool condition_holds(const AnimatorCondition& c);
  void take(int layer, const AnimatorTransition& t);
  void finish_blend(int layer);
  enum class Notice { Enter, Update, Exit };
  void notify(Notice what, int layer, int state, float normalized_time);
  void apply_motions();

  std::vector<Param> params_;
  mutable std::vector<std::string> warned_;  // names already warned about

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<LayerRun> layers_;
  std::vector<std::vector<StateBehaviours>> behaviours_;  // [layer][state]
  std::vector<std::vector<StateBehaviours>> retired_;     // replaced while telling them
  AnimatorUpdateMode update_mode_ = AnimatorUpdateMode::Scaled;
  float speed_ = 1.0f;
  uint32_t generation_ = 0;  // bumped by set_controller
  int notifying_ = 0;
  PropertyMixer mixer_;
};

}  // namespace eng
