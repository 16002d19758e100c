// Waiting routines: C++20 coroutines that the engine resumes.
//
//   eng::Routine GameController::LevelCompletedRoutine() {
//     co_await eng::wait_seconds(2);        // game time: slows with the time scale
//     ShowPanel();
//     co_await eng::next_frame();
//     co_await FadeOut();                    // runs another routine to its end
//   }
//   start_routine(LevelCompletedRoutine());
//
// A routine runs until its first wait as soon as it is started. Its lifetime
// rules (stopped by handle, by name, with its component's others, and for
// good when its object is deactivated or destroyed) are in scheduler.h.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class Scheduler;

// Identifies a started routine. Stale handles (the routine has ended or was
// stopped) are harmless: stopping them does nothing and is_running is false.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no routine
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : uint8_t {
  None,         // not waiting (running, or just created)
  GameTime,     // until game time reaches `until`
  RealTime,     // until unscaled time reaches `until`
  NextFrame,    // resumed on the next frame's routine pass
  EndOfFrame,   // resumed after the frame's late update
  PhysicsStep,  // resumed after the next physics step
  Routine,      // until another routine ends
  Condition,    // every routine pass until the predicate holds
};

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double until = 0.0;
  double seconds = 0.0;  // for time waits: relative, resolved when filed
  RoutineHandle other{};
  std::coroutine_handle<> child{};  // a routine to start and wait for
  // Boxed: most waits have none, and every wait moves the request about.
  std::unique_ptr<std::function<bool()>> condition;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine frame over (to the scheduler).
  Handle release() { return std::exchange(handle_, {}); }

  // `co_await other_routine()` inside a routine: start it and wait for its end.
  bool await_ready() const noexcept { return !handle_; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> self) {
    WaitRequest w;
    w.kind = WaitKind::Routine;
    w.child = release();
    self.promise().wait = std::move(w);
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_{};
};

// What a routine can wait on.
struct Wait {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> self) {
    WaitRequest& to = self.promise().wait;
    // The scheduler leaves the promise's request empty between waits, so a
    // wait on time or on a frame only has its kind and length to write.
    to.kind = request.kind;
    to.seconds = request.seconds;
    if (request.kind == WaitKind::Routine || request.kind == WaitKind::Condition) {
      to.other = request.other;
      to.child = request.child;
      to.condition = std::move(request.condition);
    }
  }
  void await_resume() const noexcept {}
};

namespace detail {
inline Wait make_wait(WaitKind kind, double seconds = 0.0) {
  Wait w;
  w.request.kind = kind;
  w.request.seconds = seconds;
  return w;
}
}  // namespace detail

// N seconds of game time (scaled; practically frozen while paused).
inline Wait wait_seconds(double seconds) {
  return detail::make_wait(WaitKind::GameTime, seconds);
}
// N seconds of real time, whatever the time scale.
inline Wait wait_realtime(double seconds) {
  return detail::make_wait(WaitKind::RealTime, seconds);
}
inline Wait next_frame() {
  return detail::make_wait(WaitKind::NextFrame);
}
inline Wait wait_end_of_frame() {
  return detail::make_wait(WaitKind::EndOfFrame);
}
inline Wait wait_physics_step() {
  return detail::make_wait(WaitKind::PhysicsStep);
}
// Until another, already started routine has ended (at once if it has).
inline Wait wait_for(RoutineHandle other) {
  Wait w = detail::make_wait(WaitKind::Routine);
  w.request.other = other;
  return w;
}
// Checked on every routine pass, the first time on the next frame.
inline Wait wait_until(std::function<bool()> condition) {
  Wait w = detail::make_wait(WaitKind::Condition);
  w.request.condition = std::make_unique<std::function<bool()>>(std::move(condition));
  return w;
}

}  // namespace eng
