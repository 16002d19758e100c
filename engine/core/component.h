// A behaviour attached to a scene object. The engine calls its lifecycle
// hooks in this order:
//
//   awake        once, when its object is first active in the scene (for a
//                loaded scene: every awake of the load runs before any start)
//   on_enable    each time it becomes active and enabled
//   start        once, before its first update, on the frame after it first
//                became active and enabled (not at scene load if inactive)
//   fixed_update every physics step (delta_time() is the physics step there)
//   update       every frame
//   late_update  every frame, after every update and the frame's routines
//   on_disable   each time it stops being active and enabled
//   on_destroy   once, when it or its object is destroyed (if it was awake)
//
// A component's routines keep running while only the component is
// disabled; they stop for good when its object is deactivated or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/methods.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class GameObject;
class Transform;
class StateHasher;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  // A copy (of a template) starts fresh: same settings, no lifecycle yet.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  ~Component() override = default;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  // The engine running this component's scene. Only valid in a running scene.
  Engine& engine() const;
  Engine* engine_if_running() const;

  bool enabled() const { return enabled_; }
  // When the component was made, relative to every other one (earlier is less).
  uint64_t creation_order() const { return seq_; }
  void set_enabled(bool on);
  bool is_active_and_enabled() const { return live_; }

  // Routines (see routine.h). A routine started by name is looked up in
  // methods() and can be stopped by that name.
  RoutineHandle start_routine(Routine routine);
  RoutineHandle start_routine(std::string_view method, MethodArg arg = {});
  void stop_routine(RoutineHandle handle);
  void stop_routine(std::string_view method);
  void stop_all_routines();
  bool is_running(RoutineHandle handle) const;

  // Calls a method by name after `delay` seconds of game time. An unknown
  // name is logged as a warning and nothing happens.
  void invoke(std::string_view method, double delay);
  void cancel_invoke(std::string_view method);
  void cancel_invoke();
  bool is_invoking(std::string_view method) const;

  // Calls a method by name now; false (with a warning) when there is none
  // or the argument does not fit.
  bool call(std::string_view method, MethodArg arg = {});

  // The methods this component offers by name; none by default.
  virtual const MethodTable* methods() const { return nullptr; }
  // The class name for log lines.
  std::string type_name() const;
  // Adds the fields that matter to a determinism hash.
  virtual void hash_state(StateHasher&) const {}

  // Physics callbacks; the physics backend feeds them.
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  virtual void on_collision_stay(const Collision&) {}
  virtual void on_collision_exit(const Collision&) {}

 protected:
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  // The default hooks tell the engine they are not overridden, so it stops
  // calling them; an override must not call these.
  virtual void update() { wants_ &= ~kWantsUpdate; }
  virtual void late_update() { wants_ &= ~kWantsLateUpdate; }
  virtual void fixed_update() { wants_ &= ~kWantsFixedUpdate; }
  virtual void on_disable() {}
  virtual void on_destroy() {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class Scheduler;

  static constexpr uint8_t kWantsUpdate = 1, kWantsLateUpdate = 2, kWantsFixedUpdate = 4;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);

  GameObject* owner_ = nullptr;
  Cloner cloner_ = nullptr;
  uint64_t seq_ = 0;       // creation order, for "first of a type"
  uint32_t routines_ = 0;  // running routines, so stopping none is free
  uint8_t wants_ = kWantsUpdate | kWantsLateUpdate | kWantsFixedUpdate;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool queued_for_start_ = false;
  bool live_ = false;  // on_enable has run and on_disable has not
  bool destroyed_ = false;
};

}  // namespace eng
