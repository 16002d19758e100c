/*
 * Lets a component run routines, delayed calls and calls by name, mostly by passing them with
 * itself as owner to the running engine's scheduler. The engine is reached through
 * engine_if_running(); without one, stops, cancels and queries quietly do nothing, while starting
 * a routine warns and returns an empty handle. Names are resolved in the class's own method table,
 * whose entries check the argument and fill in a routine when the method makes one.
 */
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace eng {

std::string_view arg_type_name(const MethodArg& arg) {
  // Indexed by the argument's alternative, so this list must keep the order and number of
  // MethodArg's alternatives.
  static constexpr std::string_view kNames[] = {"no argument", "bool", "int", "float", "string",
                                                "object"};
  return kNames[arg.index()];
}

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::name() const { return owner_->name(); }

Engine* Component::engine_if_running() const { return owner_ ? owner_->engine() : nullptr; }

// Returns a reference, so with no engine it can only log and abort; code that may run outside a
// scene has to use engine_if_running() and test for null.
Engine& Component::engine() const {
  Engine* e = engine_if_running();
  if (!e) {
    log::error("{} on '{}' asked for the engine outside a running scene", type_name(), name());
    std::abort();
  }
  return *e;
}

std::string Component::type_name() const {
  // typeid on the object itself yields the derived class. The demangled text is allocated with
  // malloc, so it is copied into the string before being freed; if demangling fails, the mangled
  // name is used.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  return out;
}

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is stored in every case, but the engine is told only for a component that is not
  // destroyed, in a scene that has finished building.
  if (Engine* e = engine_if_running(); e && !owner_->scene().building() && !destroyed_) e->sync(*this);
}

RoutineHandle Component::start_routine(Routine routine) {
  Engine* e = engine_if_running();
  // Only the object has to be active: enabled_ is not tested, so a disabled component can still
  // start a routine.
  if (!e || destroyed_ || !owner_->active_in_hierarchy()) {
    log::warn("{} on '{}': a routine can't start while its object is inactive", type_name(), name());
    return {};
  }
  return e->scheduler().start(*this, std::move(routine));
}

RoutineHandle Component::start_routine(std::string_view method, MethodArg arg) {
  Engine* e = engine_if_running();
  const MethodTable* table = methods();
  const MethodTable::Entry* entry = table ? table->find(method) : nullptr;
  // The name is checked before the active state, so a misspelt routine is reported as such even on
  // an inactive object.
  if (!entry || !entry->returns_routine) {
    log::warn("{} on '{}' has no routine '{}'", type_name(), name(), method);
    return {};
  }
  if (!e || destroyed_ || !owner_->active_in_hierarchy()) {
    log::warn("{} on '{}': routine '{}' can't start while its object is inactive", type_name(),
              name(), method);
    return {};
  }
  Routine routine;
  if (!entry->call(*this, arg, &routine)) {
    log::warn("routine '{}' of {} on '{}': takes {}, got {}", method, type_name(), name(),
              entry->wants.empty() ? "no argument" : entry->wants, arg_type_name(arg));
    return {};
  }
  return e->scheduler().start(*this, std::move(routine), method);
}

void Component::stop_routine(RoutineHandle handle) {
  if (Engine* e = engine_if_running()) e->scheduler().stop(handle);
}

void Component::stop_routine(std::string_view method) {
  if (Engine* e = engine_if_running()) e->scheduler().stop_named(*this, method);
}

void Component::stop_all_routines() {
  if (Engine* e = engine_if_running()) e->scheduler().stop_all(*this);
}

bool Component::is_running(RoutineHandle handle) const {
  Engine* e = engine_if_running();
  return e && e->scheduler().running(handle);
}

void Component::invoke(std::string_view method, double delay) {
  if (Engine* e = engine_if_running(); e && !destroyed_) e->scheduler().invoke(*this, method, delay);
}

void Component::cancel_invoke(std::string_view method) {
  if (Engine* e = engine_if_running()) e->scheduler().cancel_invoke(*this, method);
}

void Component::cancel_invoke() {
  if (Engine* e = engine_if_running()) e->scheduler().cancel_invoke(*this, {});
}

bool Component::is_invoking(std::string_view method) const {
  Engine* e = engine_if_running();
  return e && e->scheduler().is_invoking(*this, method);
}

bool Component::call(std::string_view method, MethodArg arg) {
  const MethodTable* table = methods();
  const MethodTable::Entry* entry = table ? table->find(method) : nullptr;
  if (!entry) {
    log::warn("{} on '{}' has no method '{}'", type_name(), name(), method);
    return false;
  }
  Routine routine;
  if (!entry->call(*this, arg, &routine)) {
    log::warn("call '{}' of {} on '{}': takes {}, got {}", method, type_name(), name(),
              entry->wants.empty() ? "no argument" : entry->wants, arg_type_name(arg));
    return false;
  }
  // A routine called by name (from a delayed call, say) is started.
  if (routine.valid()) {
    // On an inactive object the routine is dropped, yet the result is still true: it says that the
    // method was found and accepted its argument, not that a routine is running.
    if (Engine* e = engine_if_running(); e && owner_->active_in_hierarchy())
      e->scheduler().start(*this, std::move(routine), method);
  }
  return true;
}

}  // namespace eng
