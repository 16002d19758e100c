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
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace eng {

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

namespace detail {
struct AnimatorParam {
  std::string name;
  uint32_t hash;
  ParamType type;
  float f = 0.0f;  // Float
  int i = 0;       // Int; Bool and Trigger as 0 / 1
};
}  // namespace detail

class Animator : public Component {
 public:
  Animator() = default;
  Animator(const Animator&) = default;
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

 protected:
  using Param = detail::AnimatorParam;

  Param* find_param(std::string_view name);
  const Param* find_param(std::string_view name) const;
  // Consumes a pending trigger; false when it was not pending.
  bool consume_trigger(std::string_view name);

 private:
  Param& param_for_set(std::string_view name, ParamType wanted);
  const Param* param_for_get(std::string_view name, ParamType wanted) const;
  void warn_once(std::string_view name, std::string_view what) const;
  bool debug_build() const;

  std::vector<Param> params_;
  mutable std::vector<std::string> warned_;  // names already warned about
};

}  // namespace eng
