// A key of the desktop keyboard, pressed or let go, as an SDL event pushed
// the way the system delivers it (for tests whose engine reads SDL input).
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace test {

inline void push_key(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace test
