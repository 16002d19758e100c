// A line or block of text. No length limit: the credits and the hunting log
// run to many thousands of characters.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/color.h"

namespace eng::ui {

struct TextLayoutCache;  // text_layout.h

// clang-format off
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// clang-format on

class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }

  Color color = Color::black;
  int font_size = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Reads <b>, <i>, <color=...> and <size=...> tags instead of showing them.
  bool rich_text = true;
  // Lines longer than the rectangle wrap at spaces; off, they run past it.
  bool wrap = true;
  float line_spacing = 1.0f;
  // Whether touches on it are caught (and passed up to the widget it labels).
  bool raycast_target = true;

  // Drawing keeps its last layout here and reuses it while the string, the
  // settings, the rectangle and the size stay the same.
  mutable std::shared_ptr<TextLayoutCache> layout_cache;

 private:
  std::string text_;
};

}  // namespace eng::ui
