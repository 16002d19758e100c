#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// Floats to ints round to nearest; NaN reads as 0, out-of-range saturates.
int to_int(float v) {
  if (std::isnan(v)) return 0;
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

Animator::~Animator() = default;

uint32_t Animator::hash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

Animator::Param* Animator::find_param(std::string_view name) {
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
  std::string key = std::string(what) + '\n' + std::string(name);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(std::move(key));
  log::warn("{} on '{}': {} '{}'", type_name(), game_object().name(), what, name);
}

bool Animator::debug_build() const {
  if (Engine* e = engine_if_running()) return e->app().debug_build;
  return AppInfo{}.debug_build;
}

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
  p->f = 0.0f;
  p->i = 0;
  store_float(*p, default_value);
}

}  // namespace eng
