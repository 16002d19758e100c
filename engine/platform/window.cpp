/*
 * Builds an SDL window with a GL context and turns SDL events into state the rest of the engine
 * reads. Window::open makes up to two attempts through try_open, then settles the mode, swap
 * interval and size. That mode decides later whether frames are swapped, fullscreen can change and
 * resizes are followed. handle_event sets the quit and focus flags and routes size changes to
 * refresh_size and the hotkeys to set_fullscreen. The destructor releases the context, the window
 * and SDL video in that order.
 */
#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <link.h>

#include <cstring>

#include "engine/core/log.h"

namespace eng {

namespace {

SDL_Window* as_window(void* w) {
  return static_cast<SDL_Window*>(w);
}

// Keeps the GL driver's libraries loaded for the life of the process.
// Closing the video subsystem unloads them, and what the driver still held
// would then show, at exit, as leaks in whichever library now sits at
// their addresses; kept loaded, the leak checker knows them for the
// driver's own.
void pin_gl_driver() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The main program is listed with an empty name, so it is skipped below. Returning 0 keeps
        // the iteration going; any other value would end it.
        const char* name = info->dlpi_name;
        if (!name || !*name) return 0;
        for (const char* part : {"libEGL", "libGLX", "libGL.so", "libgallium", "_dri.so", "libLLVM",
                                 "libglapi", "libGLdispatch"})
          if (std::strstr(name, part)) {
            // NOLOAD makes this act only on a library already in the process, and NODELETE then
            // marks that library as never to be unloaded.
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
          }
        return 0;
      },
      nullptr);
}

// One attempt with the current video driver. Leaves SDL video shut down on
// failure.
bool try_open(void*& window, void*& context, const WindowConfig& config, bool offscreen,
              std::string& why) {
  // SDL counts subsystem starts, so each failure path after this one has to quit video once.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = fmt::format("no video ({})", SDL_GetError());
    return false;
  }
  // GL attributes outlive an attempt, so a second try starts from the defaults again.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE);
  SDL_Window* w =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(config.width, 1), std::max(config.height, 1), flags);
  if (!w) {
    // The error text is read before the cleanup calls, which could replace it.
    why = fmt::format("no window ({})", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext ctx = SDL_GL_CreateContext(w);
  if (!ctx) {
    why = fmt::format("no OpenGL 3.3 core context ({})", SDL_GetError());
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // Creating the context has loaded the driver by now; any earlier and its libraries might not be
  // listed yet.
  pin_gl_driver();
  // The outputs are written only on success, so a failed desktop attempt leaves the window's
  // pointers null for the next one.
  window = w;
  context = ctx;
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string* why_out) {
  std::unique_ptr<Window> win(new Window());
  std::string why;
  // Touches and the mouse stay apart: the input source decides whether the
  // mouse acts as a finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  bool ok = false;
  if (!config.offscreen) {
    ok = try_open(win->window_, win->context_, config, false, why);
    if (ok) {
      // The offscreen and dummy drivers are what SDL picks with no display.
      std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      // A desktop request can still end up offscreen here, without a second attempt.
      win->mode_ = (driver == "offscreen" || driver == "dummy") ? DisplayMode::Offscreen
                                                                : DisplayMode::Desktop;
    }
  }
  if (!ok) {
    // SDL reads this hint when video starts, which works because a failed try_open has shut video
    // down.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::string why2;
    ok = try_open(win->window_, win->context_, config, true, why2);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    if (ok)
      win->mode_ = DisplayMode::Offscreen;
    else
      why = why.empty() ? why2 : why + "; offscreen: " + why2;
  }
  if (!ok) {
    if (why_out) *why_out = why;
    return nullptr;
  }
  // This applies to the current context, which creating the context has just set. Offscreen never
  // waits for vsync.
  SDL_GL_SetSwapInterval(config.vsync && win->mode_ == DisplayMode::Desktop ? 1 : 0);
  win->refresh_size();
  // Offscreen keeps the requested size, at least 1 by 1: a request of 0x720 gives 1x720.
  if (win->mode_ == DisplayMode::Offscreen)
    win->size_ = {std::max(config.width, 1), std::max(config.height, 1)};
  log::info("Window: {} {}x{}, OpenGL {}",
            win->mode_ == DisplayMode::Desktop ? "desktop" : "offscreen", win->size_.x,
            win->size_.y, win->gl_description());
  return win;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(as_window(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string Window::gl_description() const {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_VERSION) + ", " + str(GL_RENDERER);
}

void Window::refresh_size() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(as_window(window_), &w, &h);
  // A zero dimension is ignored, so the last usable size stays and callers dividing by it keep a
  // positive number.
  if (w > 0 && h > 0) size_ = {w, h};
}

void Window::set_fullscreen(bool on) {
  if (mode_ != DisplayMode::Desktop || on == fullscreen_) return;
  // The flag follows only a successful switch, so after a failure the next toggle asks for the
  // same state again.
  if (SDL_SetWindowFullscreen(as_window(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    fullscreen_ = on;
  else
    log::warn("Window: fullscreen switch failed ({})", SDL_GetError());
  refresh_size();
}

void Window::present() {
  if (mode_ == DisplayMode::Desktop) SDL_GL_SwapWindow(as_window(window_));
}

void Window::make_current() {
  SDL_GL_MakeCurrent(as_window(window_), static_cast<SDL_GLContext>(context_));
}

bool Window::handle_event(const void* sdl_event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdl_event);
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused_ = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          // Offscreen, the size set in open stays fixed.
          if (mode_ == DisplayMode::Desktop) refresh_size();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        default:
          break;
      }
      return false;
    case SDL_KEYDOWN: {
      // Key repeats are ignored, otherwise holding F11 would keep flipping the mode.
      if (e.key.repeat) return false;
      SDL_Scancode sc = e.key.keysym.scancode;
      bool alt_enter = (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
                       (e.key.keysym.mod & KMOD_ALT);
      if (sc == SDL_SCANCODE_F11 || alt_enter) {
        toggle_fullscreen();
        // The key counts as used even when the switch fails or the window is offscreen.
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace eng
