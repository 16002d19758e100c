#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

namespace {
// Frame times summed in floating point fall a hair short of round figures
// (30 frames of 1/60 s add up to 0.49999...); a wait of 0.5 s is due then.
constexpr double kTimeSlack = 1e-9;

size_t list_of(WaitKind kind) {
  return static_cast<size_t>(kind);
}
}  // namespace

// Frames are destroyed directly rather than through finish(), so no waiter is resumed and no owner
// is touched during teardown.
Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
}

RoutineHandle Scheduler::allocate(Component& owner, Routine::Handle h, std::string_view name) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    extra_.emplace_back();
  }
  Slot& s = slots_[index];
  s.handle = h;
  s.owner = &owner;
  extra_[index].name.assign(name);
  s.kind = WaitKind::None;
  s.awaiting = {};
  s.child = {};
  s.running = false;
  s.stopping = false;
  ++owner.routines_;
  ++live_;
  return {index, s.generation};
}

// The body runs up to its first wait before this returns. If it never waits, the handle is already
// stale and running() gives false for it.
RoutineHandle Scheduler::start(Component& owner, Routine routine, std::string_view name) {
  if (!routine.valid()) return {};
  RoutineHandle handle = allocate(owner, routine.release(), name);
  resume(handle.index);
  return handle;
}

const Scheduler::Slot* Scheduler::slot(RoutineHandle h) const {
  if (!h || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation && s.handle ? &s : nullptr;
}

bool Scheduler::running(RoutineHandle handle) const {
  const Slot* s = slot(handle);
  return s && !s->stopping;
}

void Scheduler::resume(uint32_t index) {
  Routine::Handle h = slots_[index].handle;
  slots_[index].running = true;
  slots_[index].kind = WaitKind::None;
  h.resume();
  // The resume may have started routines, so the slot vector may have moved.
  Slot& s = slots_[index];
  s.running = false;
  if (h.done() || s.stopping) [[unlikely]] {
    end(index);
    return;
  }
  // The waits of nearly every frame carry no predicate and no routine:
  // filed here without moving the request (and its std::function) around.
  WaitRequest& asked = h.promise().wait;
  switch (asked.kind) {
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::PhysicsStep:
      s.kind = asked.kind;
      break;
    case WaitKind::GameTime:
      s.kind = asked.kind;
      s.until = time_.time() + asked.seconds;
      break;
    case WaitKind::RealTime:
      s.kind = asked.kind;
      s.until = time_.unscaled_time() + asked.seconds;
      break;
    default:
      file(index);
      return;
  }
  asked.kind = WaitKind::None;
  waiting_[list_of(s.kind)].push_back({index, s.generation});
}

void Scheduler::end(uint32_t index) {
  Slot& s = slots_[index];
  if (std::exception_ptr error = s.handle.promise().error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      const std::string& name = extra_[index].name;
      log::error("routine {} of {} on '{}' failed: {}", name.empty() ? "(unnamed)" : name,
                 s.owner->type_name(), s.owner->name(), e.what());
    } catch (...) {
      log::error("routine {} of {} on '{}' failed", extra_[index].name, s.owner->type_name(),
                 s.owner->name());
    }
  }
  finish(index);
}

// The other waits: on a routine, on a condition, or a bare co_await.
void Scheduler::file(uint32_t index) {
  Slot& s = slots_[index];
  WaitRequest& asked = s.handle.promise().wait;
  RoutineHandle self{index, s.generation};
  WaitRequest wait = std::move(asked);
  asked = {};
  s.kind = wait.kind;
  switch (wait.kind) {
    case WaitKind::GameTime:
      s.until = time_.time() + wait.seconds;
      break;
    case WaitKind::RealTime:
      s.until = time_.unscaled_time() + wait.seconds;
      break;
    case WaitKind::Condition:
      if (wait.condition) extra_[index].condition = std::move(*wait.condition);
      break;
    case WaitKind::Routine:
      if (wait.child) {
        auto child = Routine::Handle::from_address(wait.child.address());
        // A copy: allocating may move the names.
        const std::string name = extra_[index].name;
        RoutineHandle ch = allocate(*s.owner, child, name);
        slots_[index].child = ch;
        slots_[index].awaiting = ch;
        waiting_[list_of(WaitKind::Routine)].push_back(self);
        resume(ch.index);  // may finish at once and wake us
        return;
      }
      if (!running(wait.other) || wait.other == self) {
        resume(index);
        return;
      }
      s.awaiting = wait.other;
      break;
    case WaitKind::None:
      // A bare co_await of something that is not a wait: treat as next frame.
      s.kind = WaitKind::NextFrame;
      break;
    default:
      break;
  }
  waiting_[list_of(slots_[index].kind)].push_back(self);
}

void Scheduler::finish(uint32_t index) {
  Slot& s = slots_[index];
  RoutineHandle ended{index, s.generation};
  RoutineHandle child = s.child;
  s.handle.destroy();
  s.handle = {};
  extra_[index].condition = nullptr;
  --s.owner->routines_;
  s.owner = nullptr;
  s.stopping = false;
  if (++s.generation == 0) s.generation = 1;
  free_.push_back(index);
  --live_;
  if (child) stop(child);
  wake_waiters(ended);
}

void Scheduler::wake_waiters(RoutineHandle ended) {
  auto& list = waiting_[list_of(WaitKind::Routine)];
  for (size_t i = 0; i < list.size(); ++i) {
    RoutineHandle w = list[i];
    const Slot* s = slot(w);
    if (!s || s->kind != WaitKind::Routine || s->awaiting != ended || s->stopping) continue;
    // Unlinked before it runs, since the resume may queue it here again or finish it.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    slots_[w.index].awaiting = {};
    slots_[w.index].child = {};
    resume(w.index);
    return wake_waiters(ended);  // the list may have changed under us
  }
}

void Scheduler::stop(RoutineHandle handle) {
  const Slot* s = slot(handle);
  if (!s || s->stopping) return;
  Slot& slot = slots_[handle.index];
  slot.stopping = true;
  if (!slot.running) finish(handle.index);
  // A running routine is finished when its resume returns.
}

void Scheduler::stop_named(const Component& owner, std::string_view name) {
  if (owner.routines_ == 0) return;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (s.handle && s.owner == &owner && extra_[i].name == name) stop({i, s.generation});
  }
}

void Scheduler::stop_all(const Component& owner) {
  if (owner.routines_ == 0) return;
  // A routine that stops its own component's routines is only marked, so the count stays above
  // zero until its resume returns.
  for (uint32_t i = 0; i < slots_.size() && owner.routines_ > 0; ++i) {
    Slot& s = slots_[i];
    if (s.handle && s.owner == &owner && !s.stopping) stop({i, s.generation});
  }
}

void Scheduler::resume_list(WaitKind kind) {
  auto& list = waiting_[list_of(kind)];
  if (list.empty()) return;
  // This pass's routines, in a buffer kept from frame to frame; those that
  // wait again (or start now) go into the list, empty after the swap.
  // (A pass started from inside a routine of the same pass, which the
  // engine never does, gets a buffer of its own.)
  std::vector<RoutineHandle> nested;
  const bool outer = !passing_busy_[list_of(kind)];
  std::vector<RoutineHandle>& current = outer ? passing_[list_of(kind)] : nested;
  passing_busy_[list_of(kind)] = true;
  current.clear();
  current.swap(list);
  const double now = time_.time() + kTimeSlack;
  const double real_now = time_.unscaled_time() + kTimeSlack;
  for (size_t i = 0; i < current.size(); ++i) {
    RoutineHandle h = current[i];
    const Slot* s = slot(h);
    if (!s || s->kind != kind || s->stopping) continue;
    bool due = true;
    if (kind == WaitKind::GameTime) due = now >= s->until;
    if (kind == WaitKind::RealTime) due = real_now >= s->until;
    if (kind == WaitKind::Condition) {
      // Moved out while it runs: it may start routines and so move the slots.
      auto cond = std::move(extra_[h.index].condition);
      due = !cond || cond();
      if (!slot(h) || slot(h)->stopping) continue;  // the condition stopped it
      if (!due) extra_[h.index].condition = std::move(cond);
    }
    if (due) {
      resume(h.index);
    } else {
      list.push_back(h);
    }
  }
  if (outer) passing_busy_[list_of(kind)] = false;
}

// The order lets a routine move on within one frame: one that leaves NextFrame for a condition
// that already holds is resumed again by the last pass.
void Scheduler::resume_frame() {
  resume_list(WaitKind::NextFrame);
  resume_list(WaitKind::GameTime);
  resume_list(WaitKind::RealTime);
  resume_list(WaitKind::Condition);
}

void Scheduler::resume_physics_step() {
  resume_list(WaitKind::PhysicsStep);
}

void Scheduler::resume_end_of_frame() {
  resume_list(WaitKind::EndOfFrame);
}

void Scheduler::invoke(Component& owner, std::string_view method, double delay) {
  const MethodTable* table = owner.methods();
  if (!table || !table->find(method)) {
    log::warn("invoke: {} on '{}' has no method '{}'", owner.type_name(), owner.name(), method);
    return;
  }
  invokes_.push_back({Ref<Component>(owner), std::string(method),
                      time_.time() + std::max(delay, 0.0), invoke_order_++});
}

void Scheduler::cancel_invoke(const Component& owner, std::string_view method) {
  std::erase_if(invokes_, [&](const Invoke& i) {
    return i.owner.get() == &owner && (method.empty() || i.method == method);
  });
}

bool Scheduler::is_invoking(const Component& owner, std::string_view method) const {
  return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invoke& i) {
    return i.owner.get() == &owner && (method.empty() || i.method == method);
  });
}

void Scheduler::run_due_invokes() {
  if (invokes_.empty()) return;
  const double now = time_.time() + kTimeSlack;
  std::vector<Invoke> due;
  // Due calls are moved out before one runs, so a method may call invoke() again without
  // disturbing the loop; the new call waits for the next run. At time 1.2, calls made in turn for
  // 1.0, 0.5 and 1.0 run as second, first, third.
  std::erase_if(invokes_, [&](Invoke& i) {
    if (!i.owner) return true;  // its component is gone
    if (i.due > now) return false;
    due.push_back(std::move(i));
    return true;
  });
  std::sort(due.begin(), due.end(), [](const Invoke& a, const Invoke& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // Looked up again, since an earlier call in this batch may have destroyed the component.
  for (auto& i : due)
    if (Component* c = i.owner.get()) c->call(i.method);
}

}  // namespace eng
