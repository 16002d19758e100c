// What a screen's widgets look like once laid out, for layout tests: where
// each lands on the screen, which of them take a finger, and whether a
// label's lines fit its rectangle.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "kits/player/touch_controls.h"

namespace test {

// Half a pixel of slack: edges land on fractional pixels.
inline constexpr float kLayoutSlack = 0.5f;

// Two rectangles share more than an edge.
inline bool overlap(const eng::ui::Rect& a, const eng::ui::Rect& b) {
  return !a.intersect(b).empty();
}

// Wholly on a screen of `screen` pixels.
inline bool on_screen(const eng::ui::Rect& r, glm::vec2 screen) {
  return r.min.x >= -kLayoutSlack && r.min.y >= -kLayoutSlack &&
         r.max.x <= screen.x + kLayoutSlack && r.max.y <= screen.y + kLayoutSlack;
}

// The object takes presses: a button, toggle or slider, or one of the
// touch controls' buttons and stick (not the look pad behind them all).
inline bool interactive(const eng::GameObject& o) {
  return o.get_component<eng::ui::Selectable>() || o.get_component<kit::TouchButton>() ||
         o.get_component<kit::TouchJoystick>();
}

// Why `shown` on a label does not fit its rectangle as it is drawn on a
// canvas of `scale` (lines taller than the box, a line wider than it, or a
// word broken between letters), or empty when it fits.
inline std::string text_cut(const eng::ui::LayoutNode& node, const eng::ui::Text& text,
                            const std::string& shown, float scale) {
  const float px = static_cast<float>(text.font_size) * scale;
  if (shown.empty() || !(px >= 1.0f)) return {};
  auto font = eng::ui::FontAtlas::get(static_cast<int>(std::lround(px)));
  eng::ui::TextSettings settings{text.color, text.alignment, text.rich_text, text.wrap,
                                 text.line_spacing};
  const eng::ui::TextBlock block = eng::ui::layout_text(*font, shown, settings, node.rect, px);
  const glm::vec2 room = node.rect.size() + glm::vec2(1.0f);
  if (block.size.y > room.y)
    return std::to_string(block.lines.size()) + " lines, " + std::to_string(block.size.y) +
           " px high in " + std::to_string(node.rect.height());
  if (block.size.x > room.x)
    return "a line " + std::to_string(block.size.x) + " px wide in " +
           std::to_string(node.rect.width());
  // A word broken between letters to fit: two lines meet in the middle of
  // a word of the text.
  for (size_t i = 0; i + 1 < block.lines.size(); ++i) {
    const std::string& a = block.lines[i].text;
    const std::string& b = block.lines[i + 1].text;
    if (a.empty() || b.empty() || a.back() == ' ' || b.front() == ' ') continue;
    const size_t space = a.find_last_of(' ');
    const std::string word =
        a.substr(space == std::string::npos ? 0 : space + 1) + b.substr(0, b.find(' '));
    if (shown.find(word) != std::string::npos) return "the word \"" + word + "\" is broken";
  }
  return {};
}

// Where a label's letters are drawn (the box round them all, in the
// node's own frame), empty for none.
inline eng::ui::Rect text_ink(const eng::ui::LayoutNode& node, const eng::ui::Text& text,
                              float scale) {
  const float px = static_cast<float>(text.font_size) * scale;
  eng::ui::Rect ink{glm::vec2(std::numeric_limits<float>::max()),
                    glm::vec2(std::numeric_limits<float>::lowest())};
  if (text.text().empty() || !(px >= 1.0f)) return {};
  auto font = eng::ui::FontAtlas::get(static_cast<int>(std::lround(px)));
  eng::ui::TextSettings settings{text.color, text.alignment, text.rich_text, text.wrap,
                                 text.line_spacing};
  const eng::ui::TextBlock block =
      eng::ui::layout_text(*font, text.text(), settings, node.rect, px);
  for (const auto& glyph : block.glyphs) {
    ink.min = glm::min(ink.min, glyph.quad.min);
    ink.max = glm::max(ink.max, glyph.quad.max);
  }
  return ink.empty() ? eng::ui::Rect{} : ink;
}

// The same for the text the label shows now.
inline std::string text_cut(const eng::ui::LayoutNode& node, const eng::ui::Text& text,
                            float scale) {
  return text_cut(node, text, text.text(), scale);
}

}  // namespace test
