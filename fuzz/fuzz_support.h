// What every fuzz target shares: a log that formats every message (the
// formatting of a hostile value is part of what is fuzzed) but prints none,
// so a million inputs do not spend their time writing to a terminal; and a
// scratch directory for loaders that only read files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

inline void quiet_log() {
  static bool done = false;
  if (done) return;
  done = true;
  auto& log = eng::Log::instance();
  log.set_console(false);
  log.set_min_level(eng::LogLevel::Debug);
  log.add_listener([](const eng::LogMessage& m) {
    // A message is read by a player or a bug report: it must say something.
    if (m.text.empty()) std::abort();
  });
}

// A directory of this process's own, on tmpfs when there is one: the
// targets write a file per input, and the store syncs on every flush.
inline std::filesystem::path scratch_dir(std::string_view name) {
  namespace fs = std::filesystem;
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path dir = base / ("longshot-fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  static fs::path to_remove;  // one per target
  to_remove = dir;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(to_remove, ec);
  });
  return dir;
}

// A broken promise of the loader: libFuzzer keeps the input that did it.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

}  // namespace fuzz
