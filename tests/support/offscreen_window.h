// The hidden window, and its OpenGL context, of the tests that draw
// off-screen: opened on first use through Mesa (no display needed) and
// kept until the process ends. A renderer made with no window draws into
// its own frame of any size on this context.
#pragma once

#include <stdlib.h>

#include <string>

#include "engine/platform/window.h"

namespace test {

// Null, with the reason in `why`, when there is no OpenGL 3.3 to be had.
inline eng::Window* offscreen_window(std::string* why = nullptr) {
  static std::string reason;
  static eng::Window* window = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return eng::Window::open({"Longshot test", 64, 64, true, false}, &reason).release();
  }();
  if (why) *why = reason;
  return window;
}

}  // namespace test
