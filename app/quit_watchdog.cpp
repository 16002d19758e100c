/*
 * Counts quit signals in two process-wide atomics that the main loop and a polling thread both
 * read. While frames keep finishing, the thread leaves the exit to the loop; otherwise it ends the
 * process itself. The constructor sets its handlers before starting the thread, and stop() joins
 * it.
 */
#include "app/quit_watchdog.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

std::atomic<int> g_first_signal{0};
std::atomic<int> g_signal_count{0};
static_assert(std::atomic<int>::is_always_lock_free);

void note_signal(int signal) {
  int none = 0;
  // Swaps only from 0, so the first signal stays. It is stored before the count rises: a reader
  // that sees a count also finds the signal.
  g_first_signal.compare_exchange_strong(none, signal);
  g_signal_count.fetch_add(1);
}

[[noreturn]] void end_now(int signal, const char* why) {
  char line[160];
  int n = std::snprintf(line, sizeof line,
                        "longshot: %s; ending now (the store keeps its last save)\n", why);
  if (n > 0) (void)!::write(STDERR_FILENO, line, static_cast<size_t>(n));
  ::_exit(128 + signal);
}

}  // namespace

bool QuitWatchdog::quit_requested() {
  return g_signal_count.load() > 0;
}

QuitWatchdog::QuitWatchdog(std::chrono::milliseconds grace) : grace_(grace) {
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  thread_ = std::thread([this] { watch(); });
}

QuitWatchdog::~QuitWatchdog() {
  stop();
}

// Waits for at most about one 20 ms poll; a second call, as from the destructor, finds nothing to
// join.
void QuitWatchdog::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void QuitWatchdog::watch() {
  using clock = std::chrono::steady_clock;
  unsigned long long frames_then = 0;
  clock::time_point asked{};
  bool noticed = false;
  while (!stop_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (g_signal_count.load() == 0) continue;
    const int signal = g_first_signal.load();
    if (g_signal_count.load() > 1) end_now(signal, "asked twice to quit");
    const unsigned long long frames = frames_.load(std::memory_order_relaxed);
    // Each newly finished frame restarts the grace period.
    if (!noticed || frames != frames_then) {
      // Frames still finish: the loop will see the request and stop cleanly.
      noticed = true;
      frames_then = frames;
      asked = clock::now();
      continue;
    }
    if (clock::now() - asked >= grace_) end_now(signal, "a frame does not return");
  }
}

}  // namespace app
