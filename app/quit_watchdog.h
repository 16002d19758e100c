// Ctrl-C and SIGTERM end the game even when a frame never returns.
//
// The signal handlers only note the signal (an atomic store: nothing else is
// safe there). The loop reads that between frames and stops the clean way,
// flushing the store. A frame that spins (a routine that loops without ever
// waiting) never gets back to the loop, so a watchdog thread also watches:
// once a quit is asked for and no frame has finished for `grace`, or a
// second signal comes, it ends the process with _exit(128 + signal), the
// shell's code for death by that signal. The store is used from the main
// thread only and cannot be flushed from here while that thread is stuck
// inside a frame, but its file always holds the last flush whole (a flush is
// one SQLite transaction), so everything flushed before the stuck frame is
// kept, exactly as after a power cut.
//
// SIGXFSZ (a file-size limit, `ulimit -f`) is ignored, so that a write past
// the limit fails with EFBIG and the store takes it like a full disk instead
// of the game being killed.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace app {

class QuitWatchdog {
 public:
  // Installs the handlers and starts watching.
  explicit QuitWatchdog(std::chrono::milliseconds grace = std::chrono::seconds(3));
  ~QuitWatchdog();
  QuitWatchdog(const QuitWatchdog&) = delete;
  QuitWatchdog& operator=(const QuitWatchdog&) = delete;

  // The loop's signs of life.
  void frame_done() { frames_.fetch_add(1, std::memory_order_relaxed); }
  // The loop has stopped: what follows (the last flush, the teardown) is
  // the clean way out and is not cut short.
  void stop();
  static bool quit_requested();

 private:
  void watch();

  std::chrono::milliseconds grace_;
  std::atomic<unsigned long long> frames_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace app
