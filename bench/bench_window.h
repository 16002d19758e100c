// The off-screen window of the benchmarks that draw: 1280x720, no vsync,
// quiet logs. With no OpenGL the benchmark is skipped with the reason.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace bench {

inline std::unique_ptr<eng::Window> open_window(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  eng::Log::instance().set_min_level(eng::LogLevel::Warning);
  std::string why;
  auto window = eng::Window::open({"bench", 1280, 720, true, false}, &why);
  if (!window) state.SkipWithError(("no OpenGL: " + why).c_str());
  return window;
}

}  // namespace bench
