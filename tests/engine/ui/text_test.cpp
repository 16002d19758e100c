/*
 * Follows text from font to placed glyphs: an atlas supplies metrics and pixels, rich text is
 * split into coloured runs, and layout_text turns a string into lines and glyph quads inside a
 * box. Expected widths and heights are worked out from the font's own metrics or from a reference
 * layout, so they hold whatever the exact shapes of the letters. The last argument of layout_text
 * is the text size; when it differs from the size the atlas was baked at, the result is scaled.
 */
#include "engine/ui/text.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "ui_fixture.h"

namespace {

using eng::Color;
using eng::ui::ColorRun;
using eng::ui::FontAtlas;
using eng::ui::Rect;
using eng::ui::TextAnchor;

// Baked at 20, the size most layouts here ask for, so their measurements equal the font's metrics
// unscaled.
std::shared_ptr<const FontAtlas> font() {
  return FontAtlas::get(FontAtlas::kDefaultFont, 20);
}

TEST(UiFont, AtlasCoversAsciiAndLatin1) {
  auto f = font();
  ASSERT_TRUE(f->ok());
  // One byte of coverage per pixel, stored row by row.
  EXPECT_EQ(f->alpha().size(), static_cast<size_t>(f->width() * f->height()));
  EXPECT_GT(f->ascent(), 0);
  // Measured upwards from the baseline, so the part below it is negative.
  EXPECT_LT(f->descent(), 0);
  for (uint32_t cp = 0x21; cp <= 0xFF; ++cp) {
    if (cp >= 0x7F && cp < 0xA1) continue;  // control codes and the no-break space
    if (cp == 0xAD) continue;               // soft hyphen: nothing to draw
    const eng::ui::Glyph* g = f->glyph(cp);
    // Has to stop the test on failure, because the lines below read through the pointer.
    ASSERT_NE(g, nullptr) << "U+" << std::hex << cp;
    EXPECT_GT(g->advance, 0) << "U+" << std::hex << cp;
    EXPECT_GT(g->x1, g->x0) << "U+" << std::hex << cp;
    // The glyph's box holds some ink.
    int ink = 0;
    for (int y = g->y0; y < g->y1; ++y)
      for (int x = g->x0; x < g->x1; ++x)
        ink += f->alpha()[static_cast<size_t>(y * f->width() + x)];
    EXPECT_GT(ink, 0) << "U+" << std::hex << cp;
  }
  EXPECT_EQ(f->glyph(0x4E2D), nullptr);  // no CJK in this atlas
  EXPECT_EQ(f->glyph_or_fallback(0x4E2D), f->glyph('?'));
  EXPECT_EQ(FontAtlas::get(FontAtlas::kDefaultFont, 20), f);  // baked once per size
  // The fourth byte of an RGBA pixel is its alpha, which must carry the coverage over.
  EXPECT_EQ(f->rgba8()[3], f->alpha()[0]);
}

TEST(UiFont, MissingFontLogsOnceAndDrawsBoxes) {
  eng::LogCapture log;
  // The default path is shared by the whole process. It is put back before the first check, so a
  // failed assertion cannot leave the other tests with a missing font.
  std::string saved = FontAtlas::default_path();
  FontAtlas::set_default_path("/nonexistent/NoSuchFont.ttf");
  auto small = FontAtlas::get(14), big = FontAtlas::get(40);
  FontAtlas::set_default_path(saved);
  EXPECT_FALSE(small->ok());
  // Two sizes of the same missing font were requested, and together they may log one warning.
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);

  eng::ui::TextSettings ts;
  auto block = eng::ui::layout_text(*big, "Hi there", ts, {{0, 0}, {400, 100}}, 40);
  // Eight characters, but the space produces no glyph.
  ASSERT_EQ(block.glyphs.size(), 7u);
  for (const auto& g : block.glyphs) {
    EXPECT_TRUE(g.box);
    EXPECT_FALSE(g.quad.empty());
  }
}

TEST(UiText, RichTextTagsAreStrippedAndSplitIntoRuns) {
  // Half transparent, to show that a tag's alpha is multiplied by the base alpha: 80 in hex is
  // 128, so the result is 128 / 255 * 0.5.
  const Color base = Color::white.with_alpha(0.5f);
  struct Case {
    const char* in;
    std::vector<ColorRun> want;
  };
  // Colours nest, so a closing tag returns to the colour around it. Bold, italic and size tags are
  // removed without starting a new run, and a colour with no text inside gives no run at all.
  const std::vector<Case> cases = {
      {"plain", {{"plain", base}}},
      {"Shot <color=#FF0000>deer</color> at <b>300</b> m",
       {{"Shot ", base}, {"deer", Color::red.with_alpha(0.5f)}, {" at 300 m", base}}},
      {"<color=red>a<color=#00ff0080>b</color>c</color>d",
       {{"a", Color::red.with_alpha(0.5f)},
        {"b", Color::from_rgba8(0, 255, 0, 128).with_alpha(128 / 255.0f * 0.5f)},
        {"c", Color::red.with_alpha(0.5f)},
        {"d", base}}},
      {"<color=#FF0000></color>", {}},
      {"a <color=nope>b</color> <3 <i>x</i><size=30>y</size>",
       {{"a <color=nope>b <3 xy", base}}},  // unknown tags stay, stray closers go
      {"<color=#12>odd</color>", {{"<color=#12>odd", base}}},
      {"unclosed <color=red", {{"unclosed <color=red", base}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    auto runs = eng::ui::parse_rich_text(c.in, base);
    // The loop indexes both lists by the same i, so their lengths must match first.
    ASSERT_EQ(runs.size(), c.want.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.want[i].text);
      EXPECT_TRUE(runs[i].color == c.want[i].color) << i;
    }
  }
  // With the last argument false, tags are ordinary text.
  auto raw = eng::ui::parse_rich_text("<b>x</b>", base, false);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].text, "<b>x</b>");
}

std::vector<std::string> line_texts(const eng::ui::TextBlock& b) {
  std::vector<std::string> out;
  for (const auto& l : b.lines) out.push_back(l.text);
  return out;
}

TEST(UiText, LineBreaksAndWordWrap) {
  auto f = font();
  eng::ui::TextSettings ts;
  // The extra half letter keeps the result clear of rounding: eight letters fit and nine do not.
  // The twelve-letter word therefore breaks into 8 and 4.
  float w = f->advance('m') * 8.5f;  // room for about eight letters
  Rect box{{0, 0}, {w, 500}};
  struct Case {
    const char* in;
    bool wrap;
    std::vector<std::string> lines;
  };
  // The space at a wrap point belongs to neither line, and an empty string still gives one empty
  // line.
  const std::vector<Case> cases = {
      {"one\ntwo\n\nfour", true, {"one", "two", "", "four"}},
      {"mmm mmm mmm", true, {"mmm mmm", "mmm"}},
      {"mmmmmmmmmmmm", true, {"mmmmmmmm", "mmmm"}},  // a long word is broken
      {"mmm mmm mmm", false, {"mmm mmm mmm"}},
      {"<color=red>mmm mmm</color> mmm", true, {"mmm mmm", "mmm"}},
      {"", true, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ts.wrap = c.wrap;
    auto block = eng::ui::layout_text(*f, c.in, ts, box, 20);
    EXPECT_EQ(line_texts(block), c.lines);
    for (const auto& l : block.lines)
      if (c.wrap) {
        // Without wrapping a line may run past the box, so the limit is checked for wrapped cases
        // alone.
        EXPECT_LE(l.width, w + 1e-3f);
      }
    ASSERT_GE(block.lines.size(), 1u);
    // Empty lines take up a full line height too.
    EXPECT_NEAR(block.size.y, f->line_height() * static_cast<float>(block.lines.size()), 1e-3f);
  }
  // Baselines step down one line height each.
  ts.wrap = true;
  auto block = eng::ui::layout_text(*f, "a\nb", ts, box, 20);
  EXPECT_NEAR(block.lines[0].baseline - block.lines[1].baseline, f->line_height(), 1e-3f);
  // Latin-1 in UTF-8, and a stray byte read as Latin-1.
  block = eng::ui::layout_text(*f, "caf\xC3\xA9 \xE9", ts, box, 20);
  // Three plain letters and two accented ones, with the space again giving no glyph.
  ASSERT_EQ(block.glyphs.size(), 5u);
  EXPECT_EQ(block.glyphs[3].codepoint, 0xE9u);
  EXPECT_EQ(block.glyphs[4].codepoint, 0xE9u);
}

TEST(UiText, NineAlignments) {
  auto f = font();
  const Rect box{{100, 200}, {500, 400}};
  eng::ui::TextSettings ts;
  ts.alignment = TextAnchor::UpperLeft;
  const auto ref = eng::ui::layout_text(*f, "Hi", ts, box, 20);
  const float w = ref.lines[0].width, h = ref.size.y;
  // With a zero width, the left, centre and right positions would differ in a way that proves
  // little.
  ASSERT_GT(w, 0);
  // The enum runs row by row from the upper left, so a % 3 is the column and a / 3 the row. For
  // example, 5 is the middle row at the right.
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    ts.alignment = static_cast<TextAnchor>(a);
    auto block = eng::ui::layout_text(*f, "Hi", ts, box, 20);
    float want_x[3] = {100, 300 - w / 2, 500 - w};
    // The top edge of the text block for the upper, middle and lower rows. The baseline lies one
    // ascent below it.
    float want_top[3] = {400, 300 + h / 2, 200 + h};
    EXPECT_NEAR(block.lines[0].x, want_x[a % 3], 1e-3f);
    EXPECT_NEAR(block.lines[0].baseline, want_top[a / 3] - f->ascent(), 1e-3f);
    // Glyphs move with the line.
    EXPECT_NEAR(block.glyphs[0].quad.min.x - ref.glyphs[0].quad.min.x, want_x[a % 3] - 100, 1e-3f);
  }
}

TEST(UiText, ScaledTextAndColoursReachTheGlyphs) {
  auto f = font();
  eng::ui::TextSettings ts;
  ts.color = Color::black;
  auto one = eng::ui::layout_text(*f, "ab<color=#00FF00>c</color>", ts, {{0, 0}, {900, 900}}, 20);
  // The same atlas at twice its baked size, so widths and quads must double.
  auto two = eng::ui::layout_text(*f, "ab<color=#00FF00>c</color>", ts, {{0, 0}, {900, 900}}, 40);
  ASSERT_EQ(one.glyphs.size(), 3u);
  EXPECT_TRUE(one.glyphs[1].color == Color::black);
  // The tag's colour replaces the black base instead of being multiplied with it.
  EXPECT_TRUE(one.glyphs[2].color == Color::green);
  EXPECT_NEAR(two.lines[0].width, one.lines[0].width * 2, 1e-3f);
  EXPECT_NEAR(two.glyphs[2].quad.width(), one.glyphs[2].quad.width() * 2, 1e-3f);
}

}  // namespace
