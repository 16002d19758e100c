// Kills a writer process (tests/helpers/prefs_crash_writer.cpp) with SIGKILL
// at random moments, over and over, and checks after each kill that the store
// opens cleanly and holds exactly one whole generation, no older than the
// last one the writer reported as flushed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "support/temp_dir.h"
#include "tests/engine/prefs/prefs_crash_generation.h"

extern char** environ;

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kSeed = 0x5eed2024;
constexpr int kRounds = 300;
constexpr int kReportTimeoutMs = 20000;

// The writer, running, with the read end of its stdout.
class Writer {
 public:
  Writer(const std::string& program, const fs::path& data_dir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string dir = data_dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), dir.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Writer() {
    if (pid_ > 0) kill_and_reap();
    if (out_ >= 0) close(out_);
  }

  bool started() const { return pid_ > 0 && out_ >= 0; }
  int reports() const { return reports_; }
  int last_reported() const { return last_; }

  // Reads reports until `count` have come in. False on timeout or when the
  // writer's stdout closes first (it died on its own).
  bool wait_for_reports(int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReportTimeoutMs);
    while (reports_ < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      if (p.revents != 0 && !read_some()) return false;
    }
    return true;
  }

  // SIGKILL, reap, then read whatever the writer managed to report. Returns
  // the wait status.
  int kill_and_reap() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    while (read_some()) {
    }
    return status;
  }

 private:
  // One read(); parses complete lines. False at EOF or on error.
  bool read_some() {
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        pending_ += buf[i];
        continue;
      }
      last_ = std::stoi(pending_);
      ++reports_;
      pending_.clear();
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int reports_ = 0;
  int last_ = 0;
  std::string pending_;
};

TEST(PrefsCrashTest, KilledWriterLeavesExactlyOneFlushedGeneration) {
  const std::string program = LONGSHOT_TEST_HELPERS_DIR "/prefs_crash_writer";
  ASSERT_TRUE(fs::exists(program)) << program;
  const test::TempDir tmp("longshot-prefs-crash");
  const fs::path dir = tmp.path();
  ASSERT_FALSE(dir.empty());

  std::mt19937 rng(kSeed);
  // Most kills land while generations are being written; some land early,
  // while the writer starts up and recovers the file from the last kill.
  std::uniform_int_distribution<int> reports_before_kill(0, 4);
  std::uniform_int_distribution<int> late_delay_us(0, 3000);
  std::uniform_int_distribution<int> early_delay_us(0, 40000);

  int baseline = 0;  // the generation found after the previous kill
  int ahead_of_report = 0, early_kills = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < kRounds && !::testing::Test::HasFailure(); ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round << ", seed " << kSeed);
    const int wait_reports = reports_before_kill(rng);
    const int delay_us = wait_reports == 0 ? early_delay_us(rng) : late_delay_us(rng);

    Writer writer(program, dir);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(writer.wait_for_reports(wait_reports))
        << "the writer died or stalled after " << writer.reports() << " reports";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    const int status = writer.kill_and_reap();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer exited on its own, status " << status;

    const int floor = writer.reports() > 0 ? writer.last_reported() : baseline;
    LogCapture log(LogLevel::Warning);
    auto store = PrefsStore::open(dir);
    ASSERT_TRUE(store->persistent());
    ASSERT_EQ(log.messages().size(), 0u) << log.messages().front().text;
    const int gen = store->get_int("gen", 0);
    ASSERT_EQ(prefs_crash::check_generation(*store, gen), "") << "generation " << gen;
    // At most one flush can have finished without being reported.
    ASSERT_GE(gen, floor);
    ASSERT_LE(gen, floor + 1);
    ahead_of_report += gen == floor + 1;
    early_kills += writer.reports() == 0;
    baseline = gen;
    for (const auto& e : fs::directory_iterator(dir)) {
      ASSERT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%d rounds in %.1f s: reached generation %d, %d kills before the first report, "
      "%d kills between a flush and its report\n",
      kRounds, seconds, baseline, early_kills, ahead_of_report);
}

}  // namespace
}  // namespace eng
