// Small presentation effects: typewriters, a rising fading label, a
// three-frame loading animation, a scroll-view reset and an on-screen log
// console.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace eng::ui {
class Text;
class Image;
class Button;
class ScrollRect;
struct Sprite;
}  // namespace eng::ui
class GameController;

// Reveals a label's text one character at a time, 0.004 s apart, then makes
// the objective's OK button usable and stops its typing sound. When someone
// else rewrites the label meanwhile (a language change), the new words stay
// whole and the typing ends there.
class Typer : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> UIText;
  eng::Ref<GameController> gameController_;

  void type_();
  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  eng::Routine TypeText();
  std::string words_;
  eng::RoutineHandle typing_;
  bool iswhite = false;  // declared by the scene data; unused
};

// The level intro caption: after 2 s picks its text by level and types it
// out, 0.04 s a character.
class FadeAnimScript : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> text;

  void type_();
  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  eng::Routine Intro();
  eng::Routine TypeText();
  std::string words_;
  eng::RoutineHandle typing_;
  bool iswhite = false;  // declared by the scene data; unused
};

// A label that rises and fades out (floating rewards and notices).
class AnimateText : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> txt;
  float moveSpeed = 100.0f;
  float alphaValue = 1.0f;

 protected:
  void awake() override;
  void update() override;
};

// Cycles an image through three sprites, one every `Rate` seconds.
class loadinganimtion : public eng::Component {
 public:
  float Rate = 1.0f;
  eng::Ref<eng::ui::Image> image;
  std::shared_ptr<const eng::ui::Sprite> Img1, Img2, Img3;

 protected:
  void start() override;

 private:
  eng::Routine Cycle();
};

// Puts a scroll view's content back at the top when it first shows.
class ScrollViewContentAdjuster : public eng::Component {
 protected:
  void start() override;
};

// An on-screen console of the game's log: plain lines, errors in red when
// asked, trimmed to its last 15000 characters; it can be paused, hidden and
// dragged about.
class UpdateLogInText : public eng::Component, public eng::ui::PointerHandler {
 public:
  static constexpr size_t kMaxCharacters = 15000;

  eng::Ref<eng::ui::Text> textBox;
  eng::Ref<eng::GameObject> screenLoggerParent;
  eng::Ref<eng::ui::ScrollRect> logArea;
  eng::Ref<eng::ui::Button> hideCanvasBtn;
  bool showError = false;
  bool showStack = false;
  bool showScreenLogger = true;
  bool logging = true;

  void clearAllLog();
  void PauseAndResumeLog(eng::ui::Text& txt);
  void toggleScreenLogger();
  void toggleErrorLog(bool status) { showError = status; }
  void toggleStack(bool status) { showStack = status; }
  void clearFromTop();
  void HandleLog(const std::string& logString, const std::string& stackTrace, eng::LogLevel type);

  void on_drag(const eng::ui::PointerEvent& e) override;
  const eng::MethodTable* methods() const override;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  eng::Log::ListenerId listener = 0;
};
