// Methods callable by name: delayed calls ("invoke showDrivingHelp in 1 s"),
// messages sent to an object ("LevelFailed", "Die", "StartEngine") and
// routines started by name. A component lists the methods it offers:
//
//   const eng::MethodTable* methods() const override {
//     static const eng::MethodTable table{
//         {"LevelFailed", &GameController::LevelFailed},
//         {"setIk", &DriverIK::setIk},                // one argument
//         {"ReloadRoutine", &Weapon::ReloadRoutine},  // returns eng::Routine
//     };
//     return &table;
//   }
//
// A table may name a parent table so a derived class keeps its base's methods.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

class Component;
class GameObject;

// The one optional argument of a call by name.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

std::string_view arg_type_name(const MethodArg& arg);

namespace detail {
template <class A>
using ArgValue = std::remove_cvref_t<A>;

template <class A>
constexpr bool kSupportedArg = std::is_same_v<ArgValue<A>, bool> || std::is_same_v<ArgValue<A>, int> ||
                               std::is_same_v<ArgValue<A>, float> ||
                               std::is_same_v<ArgValue<A>, std::string> ||
                               std::is_same_v<ArgValue<A>, GameObject*>;

// Reads the argument a method of parameter type A wants; ints and floats
// convert into each other, nothing else does.
template <class A>
const ArgValue<A>* arg_as(const MethodArg& arg, ArgValue<A>& scratch) {
  using V = ArgValue<A>;
  if (auto* v = std::get_if<V>(&arg)) return v;
  if constexpr (std::is_same_v<V, float>) {
    if (auto* i = std::get_if<int>(&arg)) return &(scratch = static_cast<float>(*i));
  }
  if constexpr (std::is_same_v<V, int>) {
    if (auto* f = std::get_if<float>(&arg)) return &(scratch = static_cast<int>(*f));
  }
  return nullptr;
}
}  // namespace detail

class MethodTable {
 public:
  struct Entry {
    std::string name;
    // Calls the method; false when the argument does not fit.
    std::function<bool(Component&, const MethodArg&, Routine* out)> call;
    bool returns_routine = false;
    std::string_view wants;  // the argument type, "" for none

    template <class T, class R>
    Entry(std::string n, R (T::*fn)()) : name(std::move(n)) {
      static_assert(std::is_base_of_v<Component, T>);
      returns_routine = std::is_same_v<R, Routine>;
      call = [fn](Component& c, const MethodArg& arg, Routine* out) {
        if (!std::holds_alternative<std::monostate>(arg)) return false;
        invoke(static_cast<T&>(c), fn, out);
        return true;
      };
    }

    template <class T, class R, class A>
    Entry(std::string n, R (T::*fn)(A)) : name(std::move(n)) {
      static_assert(std::is_base_of_v<Component, T>);
      static_assert(detail::kSupportedArg<A>, "methods by name take bool, int, float, string or GameObject*");
      returns_routine = std::is_same_v<R, Routine>;
      wants = kind_name<detail::ArgValue<A>>();
      call = [fn](Component& c, const MethodArg& arg, Routine* out) {
        detail::ArgValue<A> scratch{};
        auto* value = detail::arg_as<A>(arg, scratch);
        if (!value) return false;
        invoke(static_cast<T&>(c), fn, out, *value);
        return true;
      };
    }

   private:
    template <class T, class F, class... A>
    static void invoke(T& self, F fn, Routine* out, A&&... args) {
      using R = decltype((self.*fn)(std::forward<A>(args)...));
      if constexpr (std::is_same_v<R, Routine>) {
        Routine r = (self.*fn)(std::forward<A>(args)...);
        if (out) *out = std::move(r);
      } else {
        (self.*fn)(std::forward<A>(args)...);
      }
    }
    template <class V>
    static constexpr std::string_view kind_name() {
      if constexpr (std::is_same_v<V, bool>) return "bool";
      if constexpr (std::is_same_v<V, int>) return "int";
      if constexpr (std::is_same_v<V, float>) return "float";
      if constexpr (std::is_same_v<V, std::string>) return "string";
      return "object";
    }
  };

  MethodTable(std::initializer_list<Entry> entries, const MethodTable* parent = nullptr)
      : entries_(entries), parent_(parent) {}

  const Entry* find(std::string_view name) const {
    for (const auto& e : entries_)
      if (e.name == name) return &e;
    return parent_ ? parent_->find(name) : nullptr;
  }

 private:
  std::vector<Entry> entries_;
  const MethodTable* parent_;
};

}  // namespace eng
