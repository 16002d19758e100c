// Laying out a Text's string in a rectangle: line breaks at "\n", word wrap
// at the rectangle's width (a word longer than a line is broken between
// letters), the nine alignments, and rich-text tags.
//
// Rich text: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> (red, green,
// blue, white, black, yellow, cyan, magenta, grey/gray, orange, brown,
// purple, lime, silver) ... </color> nest; <b>, <i>, <size=N> and their
// closing tags are read and left out (drawn plainly). A tag that does not
// parse is shown as it is written. The text's alpha multiplies the tags'.
//
// Strings are UTF-8; a byte that is not valid UTF-8 is read as Latin-1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/color.h"
#include "engine/ui/font.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace eng::ui {

struct ColorRun {
  std::string text;  // UTF-8, tags removed
  Color color;
};

// The visible text split into runs of one colour (adjacent runs differ).
std::vector<ColorRun> parse_rich_text(std::string_view text, Color base, bool rich = true);

// Code points of a UTF-8 string (invalid bytes read as Latin-1).
std::vector<uint32_t> decode_utf8(std::string_view text);

struct TextSettings {
  Color color = Color::black;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool rich_text = true;
  bool wrap = true;
  float line_spacing = 1.0f;
};

struct LaidGlyph {
  uint32_t codepoint = 0;
  int line = 0;
  Rect quad;                             // output pixels
  glm::vec2 uv_min{0.0f}, uv_max{0.0f};  // at quad.min and quad.max
  Color color;
  bool box = false;  // no glyph in the atlas: drawn as a plain box
};

struct TextLine {
  float x = 0.0f;         // left end of the line's pen
  float baseline = 0.0f;  // y of the baseline
  float width = 0.0f;     // without trailing spaces
  std::string text;       // UTF-8, as shown on the line
};

struct TextBlock {
  std::vector<LaidGlyph> glyphs;  // visible glyphs only (no spaces)
  std::vector<TextLine> lines;
  glm::vec2 size{0.0f};  // widest line, height of all lines
  float scale = 1.0f;    // output pixels per atlas pixel
};

struct TextLayoutCache {
  std::string text;
  TextSettings settings;
  Rect box;
  float pixel_size = 0.0f;
  uint64_t font_id = 0;
  TextBlock block;
};

// The layout of a Text, from its cache when nothing changed.
const TextBlock& cached_layout(const Text& text, const FontAtlas& font,
                               const TextSettings& settings, const Rect& box, float pixel_size);

// `pixel_size` is the wanted height in output pixels (font_size times the
// canvas scale); the atlas may be baked at another size and is scaled.
TextBlock layout_text(const FontAtlas& font, std::string_view text, const TextSettings& settings,
                      const Rect& box, float pixel_size);

}  // namespace eng::ui
