// Child process of the prefs crash test: opens the store in <data_dir>,
// carries on from the generation it finds there and writes generation after
// generation, flushing each one, until it is killed. After each flush has
// returned it prints "<generation>\n" on stdout (one write, so the parent
// never sees half a line).
//
//   prefs_crash_writer <data_dir>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/engine/prefs/prefs_crash_generation.h"

namespace {

bool report(int gen) {
  char line[32];
  int n = std::snprintf(line, sizeof line, "%d\n", gen);
  for (;;) {
    ssize_t w = ::write(STDOUT_FILENO, line, static_cast<size_t>(n));
    if (w == n) return true;
    if (w < 0 && errno == EINTR) continue;
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data_dir>\n", argv[0]);
    return 64;
  }
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  auto store = eng::PrefsStore::open(argv[1]);
  if (!store->persistent()) return 3;
  for (int gen = store->get_int("gen", 0) + 1;; ++gen) {
    prefs_crash::write_generation(*store, gen);
    if (!store->flush()) return 2;
    if (!report(gen)) return 4;  // the parent went away
    prefs_crash::write_noise(*store, gen);
  }
}
