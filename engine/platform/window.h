// The game's window and its OpenGL 3.3 core context (SDL2 underneath).
//
// Window::open tries, in order: a real window on the desktop, then an
// offscreen context (no X server: Mesa through EGL), and gives null when no
// OpenGL is available at all, so the caller falls back to the headless loop.
// Asking for offscreen skips the desktop (screenshots, tests).
//
// Window events (close, resize, focus, F11 / Alt+Enter for fullscreen) reach
// the window through SdlInput, which reads every SDL event of the frame.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace eng {

enum class DisplayMode { Desktop, Offscreen };

struct WindowConfig {
  std::string title = "Longshot";
  int width = 1280;
  int height = 720;
  bool offscreen = false;  // skip the desktop window
  bool vsync = true;
};

class Window {
 public:
  // Null when no OpenGL context can be made; `why` then says what failed.
  static std::unique_ptr<Window> open(const WindowConfig& config, std::string* why = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  DisplayMode mode() const { return mode_; }
  // The drawable size in pixels (follows resizes).
  glm::ivec2 size() const { return size_; }
  // "4.5 (Core Profile) Mesa ..." and the renderer string.
  std::string gl_description() const;

  bool focused() const { return focused_; }
  bool quit_requested() const { return quit_; }
  void request_quit() { quit_ = true; }
  bool fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

  // Shows the frame (no-op offscreen).
  void present();
  // Makes the window's context current on this thread.
  void make_current();

  // Called by SdlInput for every SDL event (`sdl_event` is an SDL_Event*).
  // Returns true when the window used the event up (a fullscreen hotkey).
  bool handle_event(const void* sdl_event);

 private:
  Window() = default;
  void refresh_size();

  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
  DisplayMode mode_ = DisplayMode::Offscreen;
  glm::ivec2 size_{0};
  bool focused_ = true;
  bool quit_ = false;
  bool fullscreen_ = false;
};

}  // namespace eng
