// Component fields that clips may drive, by type name and property name:
// a camera motion component registers "CameraYawAmt", the UI image its
// "color.a". Registration is process-wide and usually done once at start-up
// (registering a pair again replaces it).
//
//   eng::AnimatedProperty::add<CameraControl>("CameraControl", "CameraYawAmt",
//                                            &CameraControl::CameraYawAmt);
//
// Built in: "Image" and "Text" (engine/ui) with "color.r", "color.g",
// "color.b", "color.a"; "Image" also "fill_amount".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"

namespace eng {

class AnimatedProperty {
 public:
  struct Entry {
    std::string type;
    std::string property;
    std::function<Component*(const GameObject&)> find;  // the component on an object, or null
    std::function<float(const Component&)> get;
    std::function<void(Component&, float)> set;
  };

  template <class T>
  static void add(std::string_view type, std::string_view property, float T::*field) {
    add<T>(
        type, property, [field](const T& c) { return c.*field; },
        [field](T& c, float v) { c.*field = v; });
  }

  template <class T>
  static void add(std::string_view type, std::string_view property,
                  std::function<float(const T&)> get, std::function<void(T&, float)> set) {
    static_assert(std::is_base_of_v<Component, T>);
    Entry e{std::string(type), std::string(property),
            [](const GameObject& o) -> Component* { return o.get_component<T>(); },
            [get](const Component& c) { return get(static_cast<const T&>(c)); },
            [set](Component& c, float v) { set(static_cast<T&>(c), v); }};
    put(std::move(e));
  }

  // Null when nobody registered the pair.
  static const Entry* find(std::string_view type, std::string_view property);

 private:
  static void put(Entry e);
};

}  // namespace eng
