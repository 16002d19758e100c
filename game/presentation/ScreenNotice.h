// A short line across the top of the screen for something the player must
// know and would otherwise only find in the log: progress that cannot be
// saved, a language that could not be loaded. It stays over scene loads
// (a start-up screen lasts a second and a half) and goes after a few
// seconds of real time, so a paused or slowed game does not keep it up.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace eng {
class Engine;
}

class ScreenNotice : public eng::Component {
 public:
  static constexpr float kSeconds = 6.0f;

  // Puts `text` up (replacing a notice already shown).
  static ScreenNotice& Show(eng::Engine& engine, std::string text);
  // Shows `text` unless a notice of this `key` was shown this session
  // (each screen brings its own check). True when it went up.
  static bool ShowOnce(eng::Engine& engine, std::string_view key, std::string text);

  const std::string& text() const { return text_; }

 protected:
  void start() override;

 private:
  eng::Routine HideLater();

  std::string text_;
};
