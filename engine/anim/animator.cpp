/*
 * Runs a controller's layers of states and blends their motions onto the object. Each evaluate
 * steps the layers in order: a step advances state time, tells the behaviours, then either moves a
 * running blend on or looks for a transition to take. Once all layers have stepped, apply_motions
 * samples the clips. Transitions are driven by params_, which the setters fill and taken
 * transitions clear of triggers. Behaviours and listeners may swap the controller while being
 * told, so code that goes on after a notify compares generation_ first and drops its old
 * references if it changed.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/state_hash.h"

namespace eng {

namespace {

// Floats to ints round to nearest; NaN reads as 0, out-of-range saturates.
int to_int(float v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before rounding because a value outside int could not be converted. As a
  // float, the int maximum rounds up to 2147483648, so the test has to include equality.
  if (v >= static_cast<float>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (v <= static_cast<float>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(std::lround(v));
}

}  // namespace

std::string_view to_string(ParamType type) {
  switch (type) {
    case ParamType::Float:
      return "float";
    case ParamType::Int:
      return "int";
    case ParamType::Bool:
      return "bool";
    case ParamType::Trigger:
      return "trigger";
  }
  return "?";
}

uint32_t Animator::hash(std::string_view name) {
  uint32_t h = 2166136261u;
  // FNV-1a: xor, then multiply. Reading bytes as unsigned keeps names with bytes above 127 from
  // hashing differently where char is signed.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

Animator::Param* Animator::find_param(std::string_view name) {
  // The hash only rules out mismatches quickly. The name comparison decides, so two names with the
  // same hash stay separate parameters.
  const uint32_t h = hash(name);
  for (auto& p : params_)
    if (p.hash == h && p.name == name) return &p;
  return nullptr;
}

const Animator::Param* Animator::find_param(std::string_view name) const {
  return const_cast<Animator*>(this)->find_param(name);
}

bool Animator::has_parameter(std::string_view name) const {
  return find_param(name) != nullptr;
}

bool Animator::parameter_type(std::string_view name, ParamType& out) const {
  const Param* p = find_param(name);
  if (p) out = p->type;
  return p != nullptr;
}

std::vector<AnimatorParameter> Animator::parameters() const {
  std::vector<AnimatorParameter> out;
  out.reserve(params_.size());
  for (auto& p : params_)
    out.push_back({p.name, p.type, p.type == ParamType::Float ? p.f : static_cast<float>(p.i)});
  return out;
}

void Animator::warn_once(std::string_view name, std::string_view what) const {
  // The message is part of the key, so one name can still be reported once for each different
  // problem.
  std::string key = std::string(what) + '\n' + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(std::move(key));
  log::warn("{} on '{}': {} '{}'", type_name(), game_object().name(), what, name);
}

bool Animator::debug_build() const {
  if (Engine* e = engine_if_running()) return e->app().debug_build;
  // With no engine running, the default value in AppInfo decides.
  return AppInfo{}.debug_build;
}

// On a type mismatch the parameter keeps its declared type, and the store functions convert the
// value to it. The returned reference points into params_ and holds only until another parameter
// is added.
Animator::Param& Animator::param_for_set(std::string_view name, ParamType wanted) {
  if (Param* p = find_param(name)) {
    if (p->type != wanted)
      warn_once(name,
                fmt::format("sets a {} parameter as {}:", to_string(p->type), to_string(wanted)));
    return *p;
  }
  // An undeclared name: added with the setter's type.
  if (debug_build())
    warn_once(name, fmt::format("adds undeclared {} parameter", to_string(wanted)));
  params_.push_back({std::string(name), hash(name), wanted});
  return params_.back();
}

// Unlike the setters, a read never adds a parameter. Null tells the getter to return 0 or false.
const Animator::Param* Animator::param_for_get(std::string_view name, ParamType wanted) const {
  const Param* p = find_param(name);
  if (!p) {
    warn_once(name, "reads unknown parameter");
    return nullptr;
  }
  if (p->type != wanted)
    warn_once(name,
              fmt::format("reads a {} parameter as {}:", to_string(p->type), to_string(wanted)));
  return p;
}

namespace {

// A Float keeps its value in f; the other types use i, with Bool and Trigger held as 0 or 1.
// Readers pick the slot by type in the same way.
void store_float(detail::AnimatorParam& p, float v) {
  if (p.type == ParamType::Float)
    p.f = v;
  else if (p.type == ParamType::Int)
    p.i = to_int(v);
  else
    p.i = (v != 0.0f) ? 1 : 0;  // NaN counts as set: it is not zero
}

void store_int(detail::AnimatorParam& p, int v) {
  if (p.type == ParamType::Float)
    p.f = static_cast<float>(v);
  else if (p.type == ParamType::Int)
    p.i = v;
  else
    p.i = v != 0 ? 1 : 0;
}

float read_float(const detail::AnimatorParam& p) {
  return p.type == ParamType::Float ? p.f : static_cast<float>(p.i);
}
int read_int(const detail::AnimatorParam& p) {
  // A Float is rounded rather than cut off, so 2.6 reads as 3.
  return p.type == ParamType::Float ? to_int(p.f) : p.i;
}
bool read_bool(const detail::AnimatorParam& p) {
  return p.type == ParamType::Float ? p.f != 0.0f : p.i != 0;
}

}  // namespace

void Animator::set_bool(std::string_view name, bool v) {
  store_int(param_for_set(name, ParamType::Bool), v ? 1 : 0);
}
bool Animator::get_bool(std::string_view name) const {
  const Param* p = param_for_get(name, ParamType::Bool);
  return p && read_bool(*p);
}

void Animator::set_float(std::string_view name, float v) {
  store_float(param_for_set(name, ParamType::Float), v);
}
float Animator::get_float(std::string_view name) const {
  const Param* p = param_for_get(name, ParamType::Float);
  return p ? read_float(*p) : 0.0f;
}

void Animator::set_integer(std::string_view name, int v) {
  store_int(param_for_set(name, ParamType::Int), v);
}
int Animator::get_integer(std::string_view name) const {
  const Param* p = param_for_get(name, ParamType::Int);
  return p ? read_int(*p) : 0;
}

// The trigger stays set across frames until a transition that tests it is taken, or until it is
// reset or consumed.
void Animator::set_trigger(std::string_view name) {
  store_int(param_for_set(name, ParamType::Trigger), 1);
}

void Animator::reset_trigger(std::string_view name) {
  // Clearing an unknown trigger is harmless: nothing to clear, nothing added.
  Param* p = find_param(name);
  if (!p) {
    warn_once(name, "resets unknown trigger");
    return;
  }
  if (p->type != ParamType::Trigger)
    warn_once(name, fmt::format("resets a {} parameter as trigger:", to_string(p->type)));
  store_int(*p, 0);
}

bool Animator::get_trigger(std::string_view name) const {
  const Param* p = param_for_get(name, ParamType::Trigger);
  return p && read_bool(*p);
}

// True only if the parameter was set, which it clears in the same call. An unknown name gives
// false without a warning.
bool Animator::consume_trigger(std::string_view name) {
  Param* p = find_param(name);
  if (!p || !read_bool(*p)) return false;
  store_int(*p, 0);
  return true;
}

void Animator::add_parameter(std::string_view name, ParamType type, float default_value) {
  Param* p = find_param(name);
  if (!p) {
    params_.push_back({std::string(name), hash(name), type});
    p = &params_.back();
  } else if (p->type != type) {
    warn_once(name,
              fmt::format("redeclares a {} parameter as {}:", to_string(p->type), to_string(type)));
    p->type = type;
  }
  // Both slots are cleared so that no value from an earlier type stays behind; hash_state reads
  // both whatever the type is.
  p->f = 0.0f;
  p->i = 0;
  store_float(*p, default_value);
}

// --- Controller and states ---------------------------------------------------

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  set_controller(std::move(controller));
}

// Layer progress is copied, so the copy carries on in the same states at the same times.
// Behaviours are cloned from the other animator's live objects, not from the controller's
// prototypes, so each animator owns its own set.
Animator::Animator(const Animator& other)
    : Component(other),
      params_(other.params_),
      warned_(other.warned_),
      controller_(other.controller_),
      layers_(other.layers_),
      update_mode_(other.update_mode_),
      speed_(other.speed_) {
  behaviours_.resize(other.behaviours_.size());
  for (size_t l = 0; l < other.behaviours_.size(); ++l) {
    behaviours_[l].resize(other.behaviours_[l].size());
    for (size_t s = 0; s < other.behaviours_[l].size(); ++s)
      for (const auto& b : other.behaviours_[l][s])
        behaviours_[l][s].push_back({b.clone(*b.object), b.clone});
  }
}

Animator::~Animator() = default;

void Animator::set_controller(std::shared_ptr<const AnimatorController> controller) {
  // Raised before anything is replaced, so a caller that is in the middle of a notify can tell
  // that its layer and state references are stale.
  ++generation_;
  // A behaviour may be running right now and have called this. Its object is moved to retired_
  // instead of being destroyed under it, and is freed at the start of a later evaluate.
  if (notifying_ > 0)
    retired_.insert(retired_.end(), std::make_move_iterator(behaviours_.begin()),
                    std::make_move_iterator(behaviours_.end()));
  controller_ = std::move(controller);
  layers_.clear();
  behaviours_.clear();
  if (!controller_) return;
  // Parameters from before are not removed. Those the new controller also declares go back to its
  // default value and type.
  for (const auto& p : controller_->parameters()) add_parameter(p.name, p.type, p.default_value);
  const int n = controller_->layer_count();
  layers_.resize(static_cast<size_t>(n));
  behaviours_.resize(static_cast<size_t>(n));
  for (int l = 0; l < n; ++l) {
    const AnimatorLayer& def = controller_->layer(l);
    LayerRun& run = layers_[static_cast<size_t>(l)];
    // No notice is sent from here. step_layer raises Enter for a layer that has not been entered
    // yet.
    run.current = def.default_state();
    run.weight = l == 0 ? 1.0f : def.default_weight;
    auto& per_state = behaviours_[static_cast<size_t>(l)];
    per_state.resize(static_cast<size_t>(def.state_count()));
    for (int s = 0; s < def.state_count(); ++s)
      for (const auto& slot : def.state(s).behaviours())
        per_state[static_cast<size_t>(s)].push_back({slot.clone(*slot.prototype), slot.clone});
  }
}

void Animator::set_speed(float s) {
  speed_ = std::isnan(s) ? 0.0f : s;
}

const AnimatorLayer* Animator::layer_def(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
  return &controller_->layer(layer);
}

bool Animator::check_layer(int layer, std::string_view what) const {
  if (layer_def(layer)) return true;
  warn_once(std::to_string(layer), fmt::format("{} on missing layer", what));
  return false;
}

// State time is normalized, so the rate is passes per second: speed 2 on a state 4 seconds long
// gives 0.5. An unknown speed parameter leaves the state's own speed in force, and a speed that is
// not finite holds the state still.
float Animator::state_rate(const AnimatorState& s) const {
  float sp = s.speed;
  if (!s.speed_parameter.empty()) {
    const Param* p = find_param(s.speed_parameter);
    if (p)
      sp *= read_float(*p);
    else
      warn_once(s.speed_parameter, "has a state speed on unknown parameter");
  }
  return std::isfinite(sp) ? sp / s.length() : 0.0f;
}

StateInfo Animator::info(int layer, int state, float normalized_time) const {
  const AnimatorLayer* def = layer_def(layer);
  // An index of -1 lands here too, which is how next_state returns an empty result while no blend
  // is running.
  if (!def || state < 0 || state >= def->state_count()) return {};
  const AnimatorState& s = def->state(state);
  return {&s,     s.name(),       s.name_hash(), s.length(), state_rate(s) * s.length(),
          s.loop, normalized_time};
}

StateInfo Animator::current_state(int layer) const {
  if (!check_layer(layer, "reads the state")) return {};
  const LayerRun& run = layers_[static_cast<size_t>(layer)];
  return info(layer, run.current, run.time);
}

StateInfo Animator::next_state(int layer) const {
  if (!check_layer(layer, "reads the next state")) return {};
  const LayerRun& run = layers_[static_cast<size_t>(layer)];
  return info(layer, run.next, run.next_time);
}

bool Animator::is_in_transition(int layer) const {
  return check_layer(layer, "reads the transition") &&
         layers_[static_cast<size_t>(layer)].next >= 0;
}

float Animator::layer_weight(int layer) const {
  return check_layer(layer, "reads the weight") ? layers_[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::set_layer_weight(int layer, float weight) {
  // Layer 0 is the base and keeps its weight of 1, so setting it does nothing.
  if (!check_layer(layer, "sets the weight") || layer == 0) return;
  layers_[static_cast<size_t>(layer)].weight =
      std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

void Animator::notify(Notice what, int layer, int state, float normalized_time) {
  if (layer < 0 || layer >= static_cast<int>(behaviours_.size())) return;
  auto& per_state = behaviours_[static_cast<size_t>(layer)];
  if (state < 0 || state >= static_cast<int>(per_state.size())) return;
  // Taken once up front, so the behaviours and the listeners all see the same values, even if one
  // of them changes the state.
  const StateInfo si = info(layer, state, normalized_time);
  // Raw pointers first: a behaviour may swap the controller while told.
  std::vector<StateMachineBehaviour*> targets;
  for (auto& b : per_state[static_cast<size_t>(state)]) targets.push_back(b.object.get());
  // A counter and not a flag, because a behaviour can call play and so start another notify inside
  // this one. set_controller retires objects while it is above 0.
  ++notifying_;
  for (StateMachineBehaviour* b : targets) {
    switch (what) {
      case Notice::Enter:
        b->on_state_enter(*this, si, layer);
        break;
      case Notice::Update:
        b->on_state_update(*this, si, layer);
        break;
      case Notice::Exit:
        b->on_state_exit(*this, si, layer);
        break;
    }
  }
  if (what == Notice::Enter) state_entered.raise(si, layer);
  if (what == Notice::Exit) state_exited.raise(si, layer);
  --notifying_;
}

void Animator::play(std::string_view state, int layer, float normalized_time) {
  if (!check_layer(layer, "plays")) return;
  const AnimatorLayer& def = *layer_def(layer);
  const int target = def.state_index(state);
  if (target < 0) {
    warn_once(state, fmt::format("plays a state missing from layer {}:", layer));
    return;
  }
  if (!std::isfinite(normalized_time)) normalized_time = 0.0f;
  const uint32_t gen = generation_;
  LayerRun& run = layers_[static_cast<size_t>(layer)];
  const bool was_entered = run.entered;
  const int old = run.current, old_next = run.next;
  const float old_time = run.time, old_next_time = run.next_time;
  // The layer is fully switched before anyone is told, so a behaviour that asks for the current
  // state during Exit already sees the new one. The old values were saved above for the notices.
  run.current = target;
  run.time = normalized_time;
  run.next = -1;
  run.blend_elapsed = run.blend_duration = 0.0f;
  run.entered = true;
  if (was_entered) {
    // During a blend both states have had their Enter, so both get an Exit. Each notice may swap
    // the controller, after which the remaining indexes would refer to the wrong layers.
    notify(Notice::Exit, layer, old, old_time);
    if (gen != generation_) return;
    if (old_next >= 0) notify(Notice::Exit, layer, old_next, old_next_time);
    if (gen != generation_) return;
  }
  notify(Notice::Enter, layer, target, normalized_time);
}

void Animator::restart(int layer) {
  if (!check_layer(layer, "restarts")) return;
  const StateInfo cur = current_state(layer);
  // Goes through play, so the state gets Exit and Enter again and a running blend is dropped.
  if (cur.valid()) play(cur.name, layer, 0.0f);
}

bool Animator::condition_holds(const AnimatorCondition& c) {
  const Param* p = find_param(c.parameter);
  // An unknown parameter fails the condition in every mode, IfNot and NotEqual included.
  if (!p) {
    warn_once(c.parameter, "has a transition on unknown parameter");
    return false;
  }
  using M = AnimatorCondition::Mode;
  switch (c.mode) {
    case M::If:
      return read_bool(*p);
    case M::IfNot:
      return !read_bool(*p);
    case M::Greater:
      return read_float(*p) > c.threshold;
    case M::Less:
      return read_float(*p) < c.threshold;
    case M::Equals:
      // Both sides are rounded to ints, so a Float parameter at 1.2 equals a threshold of 1.4.
      return read_int(*p) == to_int(c.threshold);
    case M::NotEqual:
      return read_int(*p) != to_int(c.threshold);
  }
  return false;
}

bool Animator::transition_holds(const AnimatorTransition& t, const AnimatorState& from,
                                float before, float now) {
  if (t.destination < 0) return false;
  if (t.exit_time) {
    const float e = *t.exit_time;
    bool met;
    if (from.loop && e < 1.0f) {
      // Passed e + k for some whole k during this step.
      const float lo = std::min(before, now), hi = std::max(before, now);
      // The start of the step is left out and its end counts, so a crossing is seen in one step
      // only. With e = 0.9, going from 1.7 to 2.1 gives floor(1.2) = 1 > 0.8, a hit at 1.9; going
      // from 1.2 to 1.6 gives 0 > 0.3, no hit.
      met = std::floor(hi - e) > lo - e;
    } else {
      // Here e is measured in total passes and stays met once reached: on a looping state, 2.5
      // means after two and a half passes.
      met = now >= e;
    }
    if (!met) return false;
  }
  // All conditions must hold. With none, the exit time alone decides, and without that either the
  // transition is taken at once.
  for (const auto& c : t.conditions)
    if (!condition_holds(c)) return false;
  return true;
}

void Animator::take(int layer, const AnimatorTransition& t) {
  // Triggers are cleared only when the transition is taken, so one whose other conditions fail
  // leaves them set for later. Parameters of other types keep their value.
  for (const auto& c : t.conditions)
    if (const Param* p = find_param(c.parameter); p && p->type == ParamType::Trigger)
      consume_trigger(c.parameter);
  LayerRun& run = layers_[static_cast<size_t>(layer)];
  if (t.duration <= 0.0f) {
    const int old = run.current;
    const float old_time = run.time;
    run.current = t.destination;
    run.time = t.offset;
    const uint32_t gen = generation_;
    notify(Notice::Exit, layer, old, old_time);
    // t belongs to the controller, so it may be read after the Exit notice only if the controller
    // is still the same.
    if (gen == generation_) notify(Notice::Enter, layer, t.destination, t.offset);
    return;
  }
  // The old state remains current during the blend. The new one gets its Enter now, while the old
  // one's Exit waits for finish_blend.
  run.next = t.destination;
  run.next_time = t.offset;
  run.blend_elapsed = 0.0f;
  run.blend_duration = t.duration;
  notify(Notice::Enter, layer, t.destination, t.offset);
}

void Animator::finish_blend(int layer) {
  LayerRun& run = layers_[static_cast<size_t>(layer)];
  const int old = run.current;
  const float old_time = run.time;
  // The incoming state keeps the time it reached while blending, so its motion goes on without a
  // jump.
  run.current = run.next;
  run.time = run.next_time;
  run.next = -1;
  run.blend_elapsed = run.blend_duration = 0.0f;
  notify(Notice::Exit, layer, old, old_time);
}

bool Animator::try_transitions(int layer, float before, float now) {
  const AnimatorLayer& def = *layer_def(layer);
  const LayerRun& run = layers_[static_cast<size_t>(layer)];
  const AnimatorState& from = def.state(run.current);
  // Transitions from any state come before the state's own, and within each list the first that
  // holds wins. Their exit time is measured on the current state.
  for (const auto& t : def.any_state_transitions()) {
    if (t.destination == run.current && !t.can_transition_to_self) continue;
    if (transition_holds(t, from, before, now)) {
      take(layer, t);
      return true;
    }
  }
  for (const auto& t : from.transitions())
    if (transition_holds(t, from, before, now)) {
      take(layer, t);
      return true;
    }
  return false;
}

void Animator::step_layer(int layer, float dt) {
  const AnimatorLayer& def = *layer_def(layer);
  if (def.state_count() == 0) return;
  const uint32_t gen = generation_;
  // The first Enter comes with the first step, not when the controller is set, unless play has
  // already entered a state.
  if (!layers_[static_cast<size_t>(layer)].entered) {
    LayerRun& run = layers_[static_cast<size_t>(layer)];
    run.entered = true;
    notify(Notice::Enter, layer, run.current, run.time);
    if (gen != generation_) return;
  }
  LayerRun& run = layers_[static_cast<size_t>(layer)];
  const float before = run.time;
  run.time += dt * state_rate(def.state(run.current));
  if (run.next >= 0) {
    run.next_time += dt * state_rate(def.state(run.next));
    // Blend time is in seconds already scaled by the animator's speed. Taking its size lets a
    // blend finish when playing backwards.
    run.blend_elapsed += std::fabs(dt);
    const int cur = run.current, nxt = run.next;
    const float ct = run.time, nt = run.next_time;
    notify(Notice::Update, layer, cur, ct);
    if (gen != generation_) return;
    notify(Notice::Update, layer, nxt, nt);
    if (gen != generation_) return;
    LayerRun& r = layers_[static_cast<size_t>(layer)];
    // Looked up again because a behaviour may have called play, which ends the blend by setting
    // next to -1. While a blend runs, no transition is tried.
    if (r.next >= 0 && r.blend_elapsed >= r.blend_duration) finish_blend(layer);
    return;
  }
  const int cur = run.current;
  const float now = run.time;
  // Told before the transitions are tested, so a parameter set in on_state_update can trigger one
  // in this same step.
  notify(Notice::Update, layer, cur, now);
  if (gen != generation_) return;
  // A behaviour may have played another state: then that stands this frame.
  if (layers_[static_cast<size_t>(layer)].current != cur) return;
  try_transitions(layer, before, now);
}

void Animator::evaluate(float dt) {
  retired_.clear();
  if (!controller_) return;
  if (!std::isfinite(dt)) dt = 0.0f;
  dt *= speed_;
  const uint32_t gen = generation_;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    step_layer(l, dt);
    // A swapped controller ends this evaluate without writing a pose. The new layers take their
    // first step on the next call.
    if (gen != generation_) return;
  }
  apply_motions();
}

void Animator::apply_motions() {
  bool any = false;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    const AnimatorLayer& def = controller_->layer(l);
    const LayerRun& run = layers_[static_cast<size_t>(l)];
    if (run.current < 0 || run.current >= def.state_count()) continue;
    const float lw = l == 0 ? 1.0f : run.weight;
    // Share of the incoming state: 0.1 seconds into a 0.4 second blend gives 0.25. On a layer of
    // weight 0.5 the old state then gets 0.375 and the new one 0.125.
    const float b = run.next >= 0 && run.blend_duration > 0.0f
                        ? std::clamp(run.blend_elapsed / run.blend_duration, 0.0f, 1.0f)
                        : 0.0f;
    auto add = [&](int index, float normalized, float weight) {
      const AnimatorState& s = def.state(index);
      // Written as a negated test so that a NaN weight is skipped as well.
      if (!s.motion() || !(weight > 0.0f)) return;
      const AnimationClip& clip = *s.motion();
      // Normalized time is scaled by the clip's length, so 1 is the clip's end even if the state
      // reports another length. The state's loop flag decides the wrapping; the clip's own wrap
      // mode is not used.
      const float t = clip.wrap_time(normalized * clip.length(),
                                     s.loop ? WrapMode::Loop : WrapMode::ClampForever);
      mixer_.add(clip, game_object(), t, weight);
      any = true;
    };
    add(run.current, run.time, lw * (1.0f - b));
    if (run.next >= 0 && run.next < def.state_count()) add(run.next, run.next_time, lw * b);
  }
  if (any) mixer_.apply();
}

void Animator::update() {
  Engine* e = engine_if_running();
  // With no engine running there is no clock, so states stand still unless evaluate is called
  // directly.
  if (!e) return;
  const Time& t = e->time();
  evaluate(update_mode_ == AnimatorUpdateMode::Unscaled ? t.unscaled_delta_time() : t.delta_time());
}

// The values go in by position, without names, so equal hashes need layers and parameters in the
// same order.
void Animator::hash_state(StateHasher& h) const {
  for (const auto& run : layers_) {
    h.add(run.current);
    h.add(run.time);
    h.add(run.next);
    h.add(run.next_time);
  }
  for (const auto& p : params_) {
    h.add(p.f);
    h.add(p.i);
  }
}

}  // namespace eng
