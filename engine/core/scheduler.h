// Runs the waiting routines and the delayed calls by name.
//
// Lifetime rules:
// - A routine starts at once and runs until its first wait.
// - It ends when it returns, when it is stopped (by handle, by the name it
//   was started with, or with all of its component's routines), and for good
//   when its object is deactivated or destroyed. Disabling only the
//   component does not stop it.
// - `co_await other()` starts `other` as a routine of the same component and
//   resumes the waiting routine as soon as it ends; stopping the outer one
//   stops the inner one too.
// - Waits on game time follow the time scale; real-time waits do not.
// - A routine whose body throws is ended and the error logged.
//
// Delayed calls follow the time scale too and keep going while the component
// is disabled or its object inactive; they are dropped with the component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/methods.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {

class Component;
class Time;

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle start(Component& owner, Routine routine, std::string_view name = {});
  void stop(RoutineHandle handle);
  void stop_named(const Component& owner, std::string_view name);
  void stop_all(const Component& owner);
  bool running(RoutineHandle handle) const;
  size_t running_count() const { return live_; }

  // The routine passes of a frame.
  void resume_frame();  // next frame, game and real time, conditions
  void resume_physics_step();
  void resume_end_of_frame();

  void invoke(Component& owner, std::string_view method, double delay);
  // An empty method name cancels all of the component's delayed calls.
  void cancel_invoke(const Component& owner, std::string_view method);
  bool is_invoking(const Component& owner, std::string_view method) const;
  void run_due_invokes();

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  // What every pass reads, packed: ten thousand routines' slots stay in
  // the cache. The rarely read rest is in SlotExtra, by the same index.
  struct Slot {
    Routine::Handle handle{};
    Component* owner = nullptr;
    double until = 0.0;
    RoutineHandle awaiting{};  // the routine this one waits for
    RoutineHandle child{};     // the inner routine it started with co_await
    uint32_t generation = 1;
    WaitKind kind = WaitKind::None;
    bool running = false;
    bool stopping = false;
  };
  struct SlotExtra {
    std::string name;
    std::function<bool()> condition;
  };
  struct Invoke {
    Ref<Component> owner;
    std::string method;
    double due;
    uint64_t order;
  };

  RoutineHandle allocate(Component& owner, Routine::Handle h, std::string_view name);
  const Slot* slot(RoutineHandle h) const;
  void resume(uint32_t index);
  void file(uint32_t index);
  void end(uint32_t index);  // it returned, threw or was stopped
  void finish(uint32_t index);
  void wake_waiters(RoutineHandle ended);
  void resume_list(WaitKind kind);

  const Time& time_;
  std::vector<Slot> slots_;
  std::vector<SlotExtra> extra_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
  std::vector<RoutineHandle> waiting_[8];  // by WaitKind
  std::vector<RoutineHandle> passing_[8];  // resume_list's buffer, by WaitKind
  bool passing_busy_[8] = {};
  std::vector<Invoke> invokes_;
  uint64_t invoke_order_ = 0;
};

}  // namespace eng
