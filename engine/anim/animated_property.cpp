/*
 * Keeps one process-wide table that maps a type name and a property name to the functions that
 * find, read and write the value. Registration and lookup both make sure the built-in entries
 * exist, then scan the table for the pair.
 */
#include "engine/anim/animated_property.h"

#include <deque>

#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace eng {

namespace {

// A deque: entries handed out stay where they are when more are added.
std::deque<AnimatedProperty::Entry>& registry() {
  // Built on first use, so registering from another file's static initialiser works too.
  static std::deque<AnimatedProperty::Entry> entries;
  return entries;
}

template <class T>
void add_color(std::string_view type) {
  using F = float Color::*;
  // The captures copy the binding by name: clang 14 (the fuzz build) cannot
  // capture a structured binding itself.
  for (auto [name, channel] : {std::pair<const char*, F>{"color.r", &Color::r},
                               {"color.g", &Color::g},
                               {"color.b", &Color::b},
                               {"color.a", &Color::a}})
    AnimatedProperty::add<T>(
        type, name, [channel = channel](const T& c) { return c.color.*channel; },
        [channel = channel](T& c, float v) { c.color.*channel = v; });
}

void add_builtins() {
  static bool done = false;
  if (done) return;
  // Set before the adds: each comes back here through put() and would otherwise recurse without
  // end.
  done = true;
  add_color<ui::Image>("Image");
  add_color<ui::Text>("Text");
  AnimatedProperty::add<ui::Image>(
      "Image", "fill_amount", [](const ui::Image& i) { return i.fill_amount(); },
      [](ui::Image& i, float v) { i.set_fill_amount(v); });
}

}  // namespace

void AnimatedProperty::put(Entry e) {
  // Built-ins go in first, so a caller's own "Image" "color.a" replaces the built-in rather than
  // being overwritten by it later.
  add_builtins();
  for (auto& existing : registry())
    if (existing.type == e.type && existing.property == e.property) {
      // Assigned in place, so a pointer find() returned earlier now reaches the new functions.
      existing = std::move(e);
      return;
    }
  registry().push_back(std::move(e));
}

const AnimatedProperty::Entry* AnimatedProperty::find(std::string_view type,
                                                      std::string_view property) {
  add_builtins();
  for (auto& e : registry())
    if (e.type == type && e.property == property) return &e;
  return nullptr;
}

}  // namespace eng
