/*
 * Turns a string into positioned glyph quads. layout_text has parse_rich_text split the markup
 * into coloured runs, decodes each run to code points, breaks these into lines and then places the
 * visible glyphs line by line from the top. Font metrics are in atlas pixels and are multiplied by
 * one scale factor, so an atlas can serve text of another size. cached_layout keeps the last
 * result on the Text and lays it out again only when an input differs.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace eng::ui {

namespace {

// The lead byte carries the length and the top bits, each later byte six more: 0xE9 becomes C3 A9.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
  // 0x7F can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<Color> parse_color(std::string_view v) {
  // The size check keeps a lone quote from matching itself as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  if (!v.empty() && v[0] == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return std::nullopt;
    // Six digits leave alpha at 255: "#FF8000" gives 255, 128, 0, 255.
    int ch[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); i += 2) {
      int hi = hex(v[i]), lo = hex(v[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      ch[i / 2] = hi * 16 + lo;
    }
    return Color::from_rgba8(ch[0], ch[1], ch[2], ch[3]);
  }
  struct Named {
    const char* name;
    Color color;
  };
  static const Named kNames[] = {
      {"red", Color::red},
      {"green", Color::from_rgba8(0, 128, 0)},
      {"blue", Color::blue},
      {"white", Color::white},
      {"black", Color::black},
      {"yellow", Color::yellow},
      {"cyan", Color::cyan},
      {"magenta", Color::magenta},
      {"grey", Color::from_rgba8(128, 128, 128)},
      {"gray", Color::from_rgba8(128, 128, 128)},
      {"orange", Color::from_rgba8(255, 165, 0)},
      {"brown", Color::from_rgba8(165, 42, 42)},
      {"purple", Color::from_rgba8(128, 0, 128)},
      {"lime", Color::from_rgba8(0, 255, 0)},
      {"silver", Color::from_rgba8(192, 192, 192)},
  };
  std::string name = lower(v);
  for (const Named& n : kNames)
    if (name == n.name) return n.color;
  return std::nullopt;
}

bool is_number(std::string_view v) {
  if (v.empty()) return false;
  for (char c : v)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
  return true;
}

struct Char {
  uint32_t cp;
  Color color;
};

}  // namespace

std::vector<uint32_t> decode_utf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // Number of continuation bytes the lead byte announces, or -1 when it cannot start a sequence.
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    uint32_t cp = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // Testing extra first keeps -1 out of the unsigned cast, and the bound keeps the loop below
    // inside the string.
    bool good = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
    for (int k = 1; good && k <= extra; ++k) {
      auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) good = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (extra == 0) {
      out.push_back(b);
      ++i;
    } else if (good && cp <= 0x10FFFF) {
      out.push_back(cp);
      i += static_cast<size_t>(extra) + 1;
    } else {
      // A malformed sequence yields just its first byte and moves on by one, so the loop still
      // advances. C3 A9 decodes to 0xE9, and so does a lone E9 at the end of the string.
      out.push_back(b);  // Latin-1
      ++i;
    }
  }
  return out;
}

std::vector<ColorRun> parse_rich_text(std::string_view text, Color base, bool rich) {
  std::vector<ColorRun> runs;
  std::vector<Color> stack{base};
  std::string plain;
  auto emit = [&](std::string_view piece) {
    if (piece.empty()) return;
    Color c = stack.back();
    // Neighbouring pieces of equal colour join into one run, so a tag that changes no colour does
    // not split the text.
    if (runs.empty() || !(runs.back().color == c))
      runs.push_back({std::string(piece), c});
    else
      runs.back().text += piece;
  };
  // `start` marks the first character not yet emitted, while `i` scans ahead of it.
  size_t i = 0, start = 0;
  while (rich && i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i + 1);
    // With no '>' left there can be no more tags; the final emit keeps the rest as plain text.
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    std::string name = lower(tag.substr(0, tag.find('=')));
    std::string_view value = tag.find('=') == std::string_view::npos
                                 ? std::string_view{}
                                 : tag.substr(tag.find('=') + 1);
    bool known = false;
    std::optional<Color> push;
    bool pop = false;
    if (name == "color" && !value.empty()) {
      push = parse_color(value);
      known = push.has_value();
    } else if (name == "/color" && value.empty()) {
      pop = known = true;
    } else if ((name == "b" || name == "i" || name == "/b" || name == "/i" || name == "/size") &&
               value.empty()) {
      known = true;
    } else if (name == "size" && is_number(value)) {
      known = true;
    }
    if (!known) {
      // Only `i` moves past the '<', so an unknown tag stays in the pending text and is shown as
      // written.
      ++i;
      continue;
    }
    // Has to come before the push or pop, so that text ahead of the tag keeps the old colour.
    emit(text.substr(start, i - start));
    // The base alpha carries into tagged text: an opaque tag colour on a base at 0.5 is drawn at
    // 0.5.
    if (push) stack.push_back(push->with_alpha(push->a * base.a));
    // The base colour stays at the bottom, since emit reads stack.back(); a surplus closing tag
    // changes nothing.
    if (pop && stack.size() > 1) stack.pop_back();
    i = start = close + 1;
  }
  emit(text.substr(start));
  return runs;
}

TextBlock layout_text(const FontAtlas& font, std::string_view text, const TextSettings& settings,
                      const Rect& box, float pixel_size) {
  TextBlock block;
  // Written as a negation so that NaN is turned away as well; the block comes back empty.
  if (!(pixel_size > 0) || !std::isfinite(pixel_size)) return block;
  // Drawing at 28 pixels from an atlas baked at 56 gives s = 0.5.
  float s = pixel_size / static_cast<float>(std::max(1, font.pixel_size()));
  block.scale = s;

  std::vector<Char> chars;
  for (const ColorRun& run : parse_rich_text(text, settings.color, settings.rich_text))
    for (uint32_t cp : decode_utf8(run.text)) chars.push_back({cp, run.color});

  // Break into lines of characters.
  std::vector<std::vector<Char>> lines(1);
  float max_w = box.width();
  bool wrap = settings.wrap && max_w > 0 && std::isfinite(max_w);
  float pen = 0.0f;
  // Spaces at the end of a line do not count towards its width, so they do not shift centred or
  // right-aligned text.
  auto width_of = [&](const std::vector<Char>& line) {
    float w = 0.0f, x = 0.0f;
    for (const Char& c : line) {
      x += font.advance(c.cp) * s;
      if (c.cp != ' ') w = x;
    }
    return w;
  };
  for (const Char& c : chars) {
    if (c.cp == '\r') continue;
    if (c.cp == '\n') {
      lines.emplace_back();
      pen = 0.0f;
      continue;
    }
    if (c.cp == '\t') {
      lines.back().push_back({' ', c.color});
      pen += font.advance(' ') * s;
      continue;
    }
    float adv = font.advance(c.cp) * s;
    std::vector<Char>& line = lines.back();
    // A space never starts a wrap, so it may hang past the edge. The small tolerance absorbs
    // rounding when text fits exactly, and a glyph wider than the box still gets placed on an
    // empty line.
    if (wrap && c.cp != ' ' && pen + adv > max_w + 1e-3f && !line.empty()) {
      // Break after the last space, else between letters.
      auto space =
          std::find_if(line.rbegin(), line.rend(), [](const Char& x) { return x.cp == ' '; });
      std::vector<Char> carry;
      if (space != line.rend()) {
        // If the second 'o' of "one two" overflows, "tw" is carried to the new line and "one"
        // stays, its trailing space removed.
        auto cut = space.base();  // first char after the space
        carry.assign(cut, line.end());
        line.erase(cut, line.end());
        while (!line.empty() && line.back().cp == ' ') line.pop_back();
      }
      // This can move the vectors and leave `line` dangling, so the code below goes through
      // lines.back().
      lines.push_back(std::move(carry));
      pen = 0.0f;
      for (const Char& k : lines.back()) pen += font.advance(k.cp) * s;
    }
    if (wrap && c.cp == ' ' && lines.back().empty() && lines.size() > 1)
      continue;  // no leading space
    lines.back().push_back(c);
    pen += adv;
  }

  float lh = font.line_height() * s * settings.line_spacing;
  float ascent = font.ascent() * s;
  float total = lh * static_cast<float>(lines.size());
  int a = static_cast<int>(settings.alignment);
  // Relies on TextAnchor being declared row by row in threes: MiddleRight is 5, giving row 1 and
  // column 2.
  int row = a / 3, col = a % 3;
  // y runs up, so `top` is the block's upper edge and later lines are subtracted from it.
  float top = row == 0 ? box.max.y : row == 1 ? box.center().y + total * 0.5f : box.min.y + total;
  float widest = 0.0f;
  const float inv_w = 1.0f / static_cast<float>(std::max(1, font.width()));
  const float inv_h = 1.0f / static_cast<float>(std::max(1, font.height()));
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::vector<Char>& line = lines[li];
    TextLine tl;
    tl.width = width_of(line);
    widest = std::max(widest, tl.width);
    tl.x = col == 0   ? box.min.x
           : col == 1 ? box.center().x - tl.width * 0.5f
                      : box.max.x - tl.width;
    tl.baseline = top - ascent - lh * static_cast<float>(li);
    float x = tl.x;
    for (const Char& c : line) {
      append_utf8(tl.text, c.cp);
      float adv = font.advance(c.cp) * s;
      // Spaces and control characters get no quad but still move x by their advance.
      if (c.cp != ' ' && !(c.cp >= 0x7F && c.cp < 0xA0) && c.cp >= 0x20) {
        LaidGlyph g;
        g.codepoint = c.cp;
        g.line = static_cast<int>(li);
        g.color = c.color;
        if (const Glyph* gl = font.glyph_or_fallback(c.cp)) {
          if (gl->x1 > gl->x0 && gl->y1 > gl->y0) {
            float left = x + gl->xoff * s;
            // yoff counts downwards while the output counts up. With the baseline at 100, yoff
            // -20, a glyph 20 high and s = 0.5, the top is 110 and the bottom 100.
            float top_y = tl.baseline - gl->yoff * s;
            g.quad = {{left, top_y - static_cast<float>(gl->y1 - gl->y0) * s},
                      {left + static_cast<float>(gl->x1 - gl->x0) * s, top_y}};
            // The quad's min is its bottom edge, which is the glyph's y1 in the atlas, so v is
            // swapped between the two corners.
            g.uv_min = {static_cast<float>(gl->x0) * inv_w, static_cast<float>(gl->y1) * inv_h};
            g.uv_max = {static_cast<float>(gl->x1) * inv_w, static_cast<float>(gl->y0) * inv_h};
            block.glyphs.push_back(g);
          }
        } else {
          // Neither the glyph nor '?' exists: the box covers the middle 80% of the advance, so an
          // advance of 10 gives x + 1 to x + 9.
          g.box = true;
          float h = font.ascent() * s * 0.7f;
          g.quad = {{x + adv * 0.1f, tl.baseline}, {x + adv * 0.9f, tl.baseline + h}};
          block.glyphs.push_back(g);
        }
      }
      x += adv;
    }
    block.lines.push_back(std::move(tl));
  }
  block.size = {widest, total};
  return block;
}

// The returned reference points into the Text's cache; a later call with different inputs replaces
// that cache and can free the block.
const TextBlock& cached_layout(const Text& text, const FontAtlas& font,
                               const TextSettings& settings, const Rect& box, float pixel_size) {
  const TextLayoutCache* c = text.layout_cache.get();
  // Without a cache this refers to the caller's settings merely to bind to something; `same` is
  // already false then.
  const TextSettings& o = c ? c->settings : settings;
  // Everything layout_text depends on has to be compared here, or a change to it would keep
  // showing the old layout.
  bool same = c && c->font_id == font.id() && c->pixel_size == pixel_size && c->box == box &&
              o.color.to_vec4() == settings.color.to_vec4() && o.alignment == settings.alignment &&
              o.rich_text == settings.rich_text && o.wrap == settings.wrap &&
              o.line_spacing == settings.line_spacing && c->text == text.text();
  if (!same) {
    // A fresh cache, never an edit: a copied Text may share the old one.
    auto fresh = std::make_shared<TextLayoutCache>();
    fresh->text = text.text();
    fresh->settings = settings;
    fresh->box = box;
    fresh->pixel_size = pixel_size;
    fresh->font_id = font.id();
    fresh->block = layout_text(font, text.text(), settings, box, pixel_size);
    text.layout_cache = std::move(fresh);
  }
  return text.layout_cache->block;
}

}  // namespace eng::ui
