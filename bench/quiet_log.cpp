// Benchmarks run quiet: what the game logs at info level while it plays
// would drown the figures. Linked into every benchmark; a benchmark that
// wants still less sets its own level.
#include "engine/core/log.h"

namespace {
const bool quiet = [] {
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  return true;
}();
}  // namespace
