/*
 * Keeps suspended coroutines in a slot table, resumes them by the kind of wait they are in, and
 * holds calls by name until they fall due. A routine goes from allocate() to resume(), which runs
 * it to its next suspension; file() then queues its handle in the waiting_ list for that wait, or
 * finish() frees the slot and wakes whoever awaited it. Handles pair an index with a generation,
 * so one left over from an ended routine no longer matches its slot. A resume may grow slots_, so
 * Slot references must be fetched again after it.
 */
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

// The value indexes waiting_, which has 8 lists, so a wait kind must stay below 8.
size_t list_of(WaitKind kind) { return static_cast<size_t>(kind); }
}  // namespace

// Frames are destroyed directly rather than through finish(), so no waiter is resumed and no owner
// is touched during teardown.
Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.handle) s.handle.destroy();
}

// finish() has already raised the generation of a freed slot, so reusing it gives a handle that
// differs from the previous routine's.
RoutineHandle Scheduler::allocate(Component& owner, Routine::Handle h, std::string_view name) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.handle = h;
  s.owner = &owner;
  s.name.assign(name);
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
  // While this is set, stop() only marks the slot, because a coroutine frame must not be destroyed
  // while it is executing.
  slots_[index].running = true;
  slots_[index].kind = WaitKind::None;
  h.resume();
  // The resume may have started routines, so the slot vector may have moved.
  Slot& s = slots_[index];
  s.running = false;
  if (h.done() || s.stopping) {
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        log::error("routine {} of {} on '{}' failed: {}", s.name.empty() ? "(unnamed)" : s.name,
                   s.owner->type_name(), s.owner->name(), e.what());
      } catch (...) {
        log::error("routine {} of {} on '{}' failed", s.name, s.owner->type_name(), s.owner->name());
      }
    }
    finish(index);
    return;
  }
  file(index);
}

void Scheduler::file(uint32_t index) {
  Slot& s = slots_[index];
  WaitRequest wait = std::move(s.handle.promise().wait);
  s.handle.promise().wait = {};
  RoutineHandle self{index, s.generation};
  s.kind = wait.kind;
  switch (wait.kind) {
    case WaitKind::GameTime:
      s.until = time_.time() + wait.seconds;
      break;
    case WaitKind::RealTime:
      s.until = time_.unscaled_time() + wait.seconds;
      break;
    case WaitKind::Condition:
      s.condition = std::move(wait.condition);
      break;
    case WaitKind::Routine:
      if (wait.child) {
        auto child = Routine::Handle::from_address(wait.child.address());
        RoutineHandle ch = allocate(*s.owner, child, s.name);
        // allocate() may have grown slots_, so the slot is looked up by index from here on.
        slots_[index].child = ch;
        slots_[index].awaiting = ch;
        // Queued before the inner routine runs: if that one ends without waiting, wake_waiters()
        // has to find the outer one in the list, or it would sleep for good.
        waiting_[list_of(WaitKind::Routine)].push_back(self);
        resume(ch.index);  // may finish at once and wake us
        return;
      }
      // A routine that has ended, or the waiting one itself, would never send a wake-up, so the
      // wait is skipped.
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

// The slot is cleared and its generation raised before other routines are touched. Stopping the
// inner routine leads to wake_waiters(), where the outer one's old handle no longer matches, so a
// stopped outer routine is not resumed by the end of its inner one.
void Scheduler::finish(uint32_t index) {
  Slot& s = slots_[index];
  RoutineHandle ended{index, s.generation};
  RoutineHandle child = s.child;
  s.handle.destroy();
  s.handle = {};
  s.condition = nullptr;
  --s.owner->routines_;
  s.owner = nullptr;
  s.stopping = false;
  // Generations start at 1 and skip 0 when they wrap.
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
    if (s.handle && s.owner == &owner && s.name == name) stop({i, s.generation});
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
  std::vector<RoutineHandle> current;
  // Swapping empties the list first, so a routine that waits for the same kind again lands in the
  // fresh list and runs on the next pass. Otherwise a loop waiting for the next frame would keep
  // this pass going forever.
  current.swap(list);
  const double now = time_.time() + kTimeSlack;
  const double real_now = time_.unscaled_time() + kTimeSlack;
  for (size_t i = 0; i < current.size(); ++i) {
    RoutineHandle h = current[i];
    const Slot* s = slot(h);
    // Stopping a routine leaves its handle in the list; the handle fails the slot lookup and drops
    // out here.
    if (!s || s->kind != kind || s->stopping) continue;
    bool due = true;
    if (kind == WaitKind::GameTime) due = now >= s->until;
    if (kind == WaitKind::RealTime) due = real_now >= s->until;
    if (kind == WaitKind::Condition) {
      // Moved out while it runs: it may start routines and so move the slots.
      auto cond = std::move(slots_[h.index].condition);
      due = !cond || cond();
      if (!slot(h) || slot(h)->stopping) continue;  // the condition stopped it
      if (!due) slots_[h.index].condition = std::move(cond);
    }
    if (due) {
      resume(h.index);
    } else {
      list.push_back(h);
    }
  }
}

// The order lets a routine move on within one frame: one that leaves NextFrame for a condition
// that already holds is resumed again by the last pass.
void Scheduler::resume_frame() {
  resume_list(WaitKind::NextFrame);
  resume_list(WaitKind::GameTime);
  resume_list(WaitKind::RealTime);
  resume_list(WaitKind::Condition);
}

void Scheduler::resume_physics_step() { resume_list(WaitKind::PhysicsStep); }

void Scheduler::resume_end_of_frame() { resume_list(WaitKind::EndOfFrame); }

void Scheduler::invoke(Component& owner, std::string_view method, double delay) {
  const MethodTable* table = owner.methods();
  if (!table || !table->find(method)) {
    log::warn("invoke: {} on '{}' has no method '{}'", owner.type_name(), owner.name(), method);
    return;
  }
  // A negative delay counts as zero, and even then the call waits for run_due_invokes().
  invokes_.push_back({Ref<Component>(owner), std::string(method), time_.time() + std::max(delay, 0.0),
                      invoke_order_++});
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
