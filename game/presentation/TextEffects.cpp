/*
 * Drives small text and image effects, mostly as routines that change a label or sprite, wait, and
 * go on. The typewriters copy the whole text first and then rebuild the label from that copy, one
 * UTF-8 character at a time. The log console listens to the engine's log while enabled, appends
 * each accepted line to its text box and trims the front. Both use the same character stepping, so
 * neither cuts a well-formed multi-byte character in two.
 */
#include "game/presentation/TextEffects.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"

namespace {

// Byte length of the UTF-8 character starting at s[i] (1 for a stray byte),
// so a typewriter never shows half a letter.
size_t CharLength(const std::string& s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length. For example 0xC3 shifted right by 5 is 6, so
  // the character takes two bytes; a continuation byte matches no case and counts as one.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the string is shortened to the bytes left, so a caller's
  // index never passes the end. The index must be below the size on entry.
  return std::min(n, s.size() - i);
}

size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) ++n;
  return n;
}

}  // namespace

// --- Typer ------------------------------------------------------------------

const eng::MethodTable* Typer::methods() const {
  static const eng::MethodTable table{{"type_", &Typer::type_}};
  return &table;
}

void Typer::start() {
  if (gameController_) gameController_->EnableObjectiveOk_Btn(true);
}

void Typer::type_() {
  // The words are copied before typing starts, because the routine overwrites its label with
  // partial text and that label may be this same one.
  if (UIText) words_ = UIText->text();
  start_routine(TypeText());
}

eng::Routine Typer::TypeText() {
  auto* label = game_object().get_component<eng::ui::Text>();
  std::string shown;
  for (size_t i = 0; i < words_.size();) {
    size_t n = CharLength(words_, i);
    shown.append(words_, i, n);
    i += n;
    if (label) label->set_text(shown);
    co_await eng::wait_seconds(0.004);
    // Both sizes are in bytes and grow by whole characters, so they are equal only after the last
    // one. The test follows the wait, so the last letter stands for 0.004 s before the button and
    // the sound change.
    if (shown.size() == words_.size()) {
      if (gameController_) gameController_->EnableObjectiveOk_Btn(true);
      if (auto* sound = game_object().get_component<eng::AudioSource>()) sound->stop();
    }
  }
}

// --- FadeAnimScript -----------------------------------------------------------

const eng::MethodTable* FadeAnimScript::methods() const {
  static const eng::MethodTable table{{"type_", &FadeAnimScript::type_}};
  return &table;
}

void FadeAnimScript::start() {
  start_routine(Intro());
}

eng::Routine FadeAnimScript::Intro() {
  co_await eng::wait_seconds(2.0);
  if (text) {
    int level = engine().prefs().get_int(PrefsKeys::Level);
    // Levels other than 1 and 2 keep the words already on the label.
    if (level == 2)
      text->set_text(Localized("deer_hunting_in_jungle"));
    else if (level == 1)
      text->set_text(Localized("this_is_your_target"));
  }
  // This must follow the choice of caption, since type_() takes its words from the label.
  type_();
}

void FadeAnimScript::type_() {
  if (text) words_ = text->text();
  start_routine(TypeText());
}

eng::Routine FadeAnimScript::TypeText() {
  std::string shown;
  for (size_t i = 0; i < words_.size();) {
    size_t n = CharLength(words_, i);
    shown.append(words_, i, n);
    i += n;
    if (text) text->set_text(shown);
    co_await eng::wait_seconds(0.04);
  }
}

// --- AnimateText --------------------------------------------------------------

void AnimateText::awake() {
  if (!txt) txt = game_object().get_component<eng::ui::Text>();
}

void AnimateText::update() {
  // alphaValue is both the opacity and the time left in seconds. Starting at 1 with a moveSpeed of
  // 100, the label rises about 100 units in one second and then stays where it is, fully
  // transparent.
  if (alphaValue <= 0.0f || !txt) return;
  float dt = engine().time().delta_time();
  if (auto* rt = txt->game_object().get_component<eng::ui::RectTransform>())
    rt->anchored_position.y += moveSpeed * dt;
  alphaValue -= dt;
  // The last step can take alphaValue below 0, so the opacity is clamped. The label turns white
  // whatever colour the scene gave it.
  txt->color = eng::Color{1.0f, 1.0f, 1.0f, std::max(alphaValue, 0.0f)};
}

// --- loadinganimtion ----------------------------------------------------------

void loadinganimtion::start() {
  start_routine(Cycle());
}

eng::Routine loadinganimtion::Cycle() {
  // The table points at the members rather than copying them, so a sprite replaced during play is
  // picked up on its next turn.
  const std::shared_ptr<const eng::ui::Sprite>* frames[] = {&Img1, &Img2, &Img3};
  for (size_t i = 0;; i = (i + 1) % 3) {
    if (image) image->sprite = *frames[i];
    co_await eng::wait_seconds(Rate);
  }
}

// --- ScrollViewContentAdjuster ------------------------------------------------

void ScrollViewContentAdjuster::start() {
  if (auto* rect = game_object().get_component<eng::ui::RectTransform>())
    rect->anchored_position = {0.0f, 0.0f};
}

// --- UpdateLogInText ----------------------------------------------------------

const eng::MethodTable* UpdateLogInText::methods() const {
  static const eng::MethodTable table{
      {"clearAllLog", &UpdateLogInText::clearAllLog},
      {"toggleScreenLogger", &UpdateLogInText::toggleScreenLogger},
      {"toggleErrorLog", &UpdateLogInText::toggleErrorLog},
      {"toggleStack", &UpdateLogInText::toggleStack},
      {"clearFromTop", &UpdateLogInText::clearFromTop},
  };
  return &table;
}

void UpdateLogInText::on_enable() {
  // The listener captures this component, so on_disable() has to remove it before the component
  // goes away.
  listener = eng::Log::instance().add_listener(
      [this](const eng::LogMessage& m) { HandleLog(m.text, std::string(), m.level); });
}

void UpdateLogInText::on_disable() {
  if (listener) eng::Log::instance().remove_listener(listener);
  // 0 marks that nothing is registered, so a second disable removes nothing.
  listener = 0;
}

void UpdateLogInText::HandleLog(const std::string& logString, const std::string& stackTrace,
                                eng::LogLevel type) {
  if (!logging || !textBox) return;
  std::string text = textBox->text();
  bool shown = false;
  // Errors are added only when showError is set. A level other than error, info or debug adds no
  // line, and then no stack trace either.
  if (type == eng::LogLevel::Error) {
    if (showError) {
      text += "<color=red>" + logString + "</color> \n";
      shown = true;
    }
  } else if (type == eng::LogLevel::Info || type == eng::LogLevel::Debug) {
    text += logString + "\n";
    shown = true;
  }
  // The engine's log carries no stack traces; a caller that has one passes it.
  if (showStack && shown && !stackTrace.empty())
    text += "<color=green>" + stackTrace + "</color> \n";
  textBox->set_text(std::move(text));
  // The trim is called by its name in the table of methods(), so renaming it there means renaming
  // it here.
  call("clearFromTop");
}

void UpdateLogInText::clearFromTop() {
  if (!textBox) return;
  const std::string& text = textBox->text();
  size_t count = CharCount(text);
  if (count <= kMaxCharacters) return;
  // With 15010 characters in the box, drop is 10 and the loop moves i past the ten oldest, however
  // many bytes they take. The text from i on is kept.
  size_t drop = count - kMaxCharacters, i = 0;
  for (; drop > 0 && i < text.size(); --drop) i += CharLength(text, i);
  textBox->set_text(text.substr(i));
}

void UpdateLogInText::clearAllLog() {
  if (textBox) textBox->set_text("");
}

void UpdateLogInText::PauseAndResumeLog(eng::ui::Text& txt) {
  bool wasLogging = logging;
  logging = !logging;
  txt.set_text(wasLogging ? "Resume" : "Pause");
}

void UpdateLogInText::toggleScreenLogger() {
  bool wasShown = showScreenLogger;
  showScreenLogger = !showScreenLogger;
  if (logArea) logArea->game_object().set_active(!wasShown);
  // The label names what the next press will do: "Show" once the area has been hidden, "Hide" once
  // it is visible.
  if (hideCanvasBtn)
    if (auto* label = hideCanvasBtn->game_object().get_component_in_children<eng::ui::Text>(true))
      label->set_text(wasShown ? "Show" : "Hide");
}

void UpdateLogInText::on_drag(const eng::ui::PointerEvent& e) {
  if (screenLoggerParent) {
    // A parent with a RectTransform is moved by its anchored position; one without is moved in
    // world space by the same delta.
    if (auto* rt = screenLoggerParent->get_component<eng::ui::RectTransform>())
      rt->anchored_position += e.delta;
    else
      screenLoggerParent->transform().translate({e.delta.x, e.delta.y, 0.0f}, eng::Space::World);
  }
  eng::log::info("On Drag");
}
