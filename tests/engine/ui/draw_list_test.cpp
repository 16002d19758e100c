/*
 * Builds small widget trees on an 800 by 600 canvas and checks the draw lists made from them:
 * which commands come out, in what order, with which texture, clip, indices and vertices. The
 * tests change a component and draw again, so each comparison is between two freshly built lists.
 * Many expectations are index counts, with 6 for a plain quad or a letter and a computed count for
 * a rounded panel. Others read the first or last vertices, and so depend on the order in which
 * widgets emit geometry.
 */
#include "engine/ui/draw_list.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/style.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

namespace {

using eng::ui::DrawList;
using eng::ui::Rect;
using eng::ui::TextureKind;

class DrawListTest : public test::UiCanvasTest {
 protected:
  // Lays the canvas out anew on every call, so a change made to a component just before is part of
  // the result.
  DrawList draw() { return eng::ui::build_draw_list(eng::ui::layout_canvas(canvas, {800, 600})); }
  // Walks the command's indices rather than the vertex array, so vertices of other commands do not
  // widen the box. The start is inside out so that the first vertex sets both corners; a command
  // without indices would return it as it is.
  static Rect bounds(const DrawList& d, const eng::ui::DrawCommand& c) {
    Rect b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (uint32_t i = c.first_index; i < c.first_index + c.index_count; ++i) {
      b.min = glm::min(b.min, d.vertices[d.indices[i]].pos);
      b.max = glm::max(b.max, d.vertices[d.indices[i]].pos);
    }
    return b;
  }
};

// Triangles in a rounded panel: a fan over 4 corners of kCornerSegments + 1 points.
constexpr uint32_t kRoundedIndices = (4 * (eng::ui::style::kCornerSegments + 1) - 2) * 3;

TEST_F(DrawListTest, SmallTreeInDrawOrder) {
  eng::GameObject& panel = box("Panel", {0, 0}, {400, 300});
  panel.add_component<eng::ui::Image>().color = eng::Color::black;
  eng::GameObject& ok = box("Ok", {20, 20}, {200, 80}, &panel);
  ok.add_component<eng::ui::Button>();
  auto& label = box("Label", {0, 0}, {200, 80}, &ok).add_component<eng::ui::Text>();
  label.set_text("OK");
  label.color = eng::Color::white;
  auto& icon = box("Icon", {300, 200}, {64, 64}, &panel).add_component<eng::ui::Image>();
  icon.sprite = std::make_shared<eng::ui::Sprite>(eng::ui::Sprite{"icon_deer", 64, 64});
  // Neither a disabled component nor an inactive object may draw: either one would push the index
  // total below past its sum.
  box("Off", {0, 0}, {50, 50}, &panel).add_component<eng::ui::Image>().set_enabled(false);
  box("Gone", {0, 0}, {50, 50}, &panel)
      .add_component<eng::ui::Image>()
      .game_object()
      .set_active(false);

  DrawList d = draw();
  ASSERT_EQ(d.commands.size(), 3u);
  // The panel and the button share the white texture: one command.
  EXPECT_EQ(d.commands[0].texture.kind, TextureKind::White);
  EXPECT_EQ(d.commands[0].index_count, 6 + kRoundedIndices);
  EXPECT_EQ(d.commands[1].texture.kind, TextureKind::Font);
  EXPECT_EQ(d.commands[1].index_count, 12u);  // two letters
  ASSERT_TRUE(d.commands[1].texture.font);
  EXPECT_EQ(d.commands[1].texture.font->pixel_size(), 14);
  EXPECT_EQ(d.commands[2].texture.kind, TextureKind::Sprite);
  EXPECT_EQ(d.commands[2].texture.sprite, "icon_deer");
  EXPECT_EQ(d.commands[2].index_count, 6u);
  EXPECT_EQ(d.commands[2].first_index, d.commands[1].first_index + 12);
  EXPECT_EQ(d.indices.size(), 6 + kRoundedIndices + 12 + 6);
  // Must come before the calls to bounds(), which look vertices up without a range check.
  for (uint32_t i : d.indices) ASSERT_LT(i, d.vertices.size());

  EXPECT_EQ(d.vertices[0].pos, glm::vec2(0, 0));  // the panel first
  EXPECT_EQ(d.vertices[0].color, glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(d.vertices[0].uv, glm::vec2(0, 1));  // bottom-left is the image's last row
  Rect label_ink = bounds(d, d.commands[1]);
  // The button spans 20 to 220 across and 20 to 100 up, and y grows upward.
  EXPECT_GE(label_ink.min.x, 20);  // inside the button
  EXPECT_LT(label_ink.max.y, 100);
  EXPECT_EQ(bounds(d, d.commands[2]), (Rect{{300, 200}, {364, 264}}));
}

TEST_F(DrawListTest, TextRedrawsWhenItChanges) {
  eng::GameObject& label = box("Score", {100, 100}, {300, 50});
  auto& text = label.add_component<eng::ui::Text>();
  text.set_text("OK");
  // Six indices per letter, so "OK" gives 12 and "OKAY" 24; an empty list counts as 0 instead of
  // reading a command that is not there.
  auto font_indices = [&] {
    DrawList d = draw();
    return d.commands.empty() ? 0u : d.commands[0].index_count;
  };
  auto first_x = [&] { return draw().vertices.at(0).pos.x; };
  EXPECT_EQ(font_indices(), 12u);
  EXPECT_EQ(font_indices(), 12u);  // from the cache
  text.set_text("OKAY");
  EXPECT_EQ(font_indices(), 24u);
  float x = first_x();
  label.get_component<eng::ui::RectTransform>()->anchored_position.x += 50;
  EXPECT_NEAR(first_x(), x + 50, 1e-3f);
  text.color = eng::Color::red;
  EXPECT_EQ(draw().vertices.at(0).color, glm::vec4(1, 0, 0, 1));
  // Takes the first two vertices as the ends of one horizontal edge of the first glyph.
  auto glyph_width = [&] {
    DrawList d = draw();
    return d.vertices.at(1).pos.x - d.vertices.at(0).pos.x;
  };
  float small = glyph_width();
  text.font_size = 28;
  // Twice the size of 14 that the default style gave in the test above; the slack is there because
  // glyph widths need not scale exactly.
  EXPECT_NEAR(glyph_width(), 2 * small, 1.5f);
}

TEST_F(DrawListTest, FilledImages) {
  auto& bar = box("Fill", {100, 100}, {200, 100}).add_component<eng::ui::Image>();
  bar.type = eng::ui::ImageType::Filled;
  struct Case {
    eng::ui::FillMethod method;
    float amount;
    Rect covers;  // bounds of what is drawn
  };
  using F = eng::ui::FillMethod;
  // The bar spans 100 to 300 across and 100 to 200 up, centre (200, 150). Horizontal 0.25 ends at
  // 100 + 0.25 * 200 = 150. Radial360 runs clockwise from the top, so half of it is the right
  // half. Only the bounding box is compared, not the shape inside it.
  const std::vector<Case> cases = {
      {F::Horizontal, 0.25f, {{100, 100}, {150, 200}}},
      {F::Vertical, 0.5f, {{100, 100}, {300, 150}}},
      {F::Radial360, 0.25f, {{200, 150}, {300, 200}}},  // the top-right quarter
      {F::Radial360, 0.5f, {{200, 100}, {300, 200}}},
      {F::Radial360, 1.0f, {{100, 100}, {300, 200}}},
      {F::Radial180, 0.5f, {{100, 100}, {200, 200}}},  // the left half
      {F::Radial90, 1.0f, {{100, 100}, {300, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.method) << " " << c.amount);
    bar.fill_method = c.method;
    bar.set_fill_amount(c.amount);
    DrawList d = draw();
    ASSERT_EQ(d.commands.size(), 1u);
    Rect b = bounds(d, d.commands[0]);
    EXPECT_NEAR(b.min.x, c.covers.min.x, 0.01f);
    EXPECT_NEAR(b.min.y, c.covers.min.y, 0.01f);
    EXPECT_NEAR(b.max.x, c.covers.max.x, 0.01f);
    EXPECT_NEAR(b.max.y, c.covers.max.y, 0.01f);
  }
  // Nothing filled must mean no indices at all, not triangles without area.
  bar.set_fill_amount(0);
  EXPECT_TRUE(draw().indices.empty());
}

TEST_F(DrawListTest, WidgetsShowTheirState) {
  auto& sound = box("Sound", {0, 0}, {300, 60}).add_component<eng::ui::Toggle>();
  auto& volume = box("Volume", {0, 100}, {400, 60}).add_component<eng::ui::Slider>();
  volume.set_value(0.5f);
  // Counted after the slider is set and with the toggle still on, its initial state, so the check
  // mark is the only difference in the next draw.
  const size_t on = draw().indices.size();
  sound.set_is_on(false);
  EXPECT_EQ(draw().indices.size(), on - kRoundedIndices);  // no check mark

  // The handle sits at the value; greyed out the slider fades.
  auto handle_x = [&] {
    // The handle is drawn last, as a ring of vertices whose average is its centre. This holds only
    // while the slider stays the last widget added.
    DrawList d = draw();
    glm::vec2 sum(0);
    for (size_t i = d.vertices.size() - eng::ui::style::kSliderHandleSegments;
         i < d.vertices.size(); ++i)
      sum += d.vertices[i].pos;
    return sum.x / eng::ui::style::kSliderHandleSegments;
  };
  EXPECT_NEAR(handle_x(), 200, 0.01f);
  volume.set_value(1);
  EXPECT_NEAR(handle_x(), 400, 0.01f);
  // Read while the slider is still enabled, so the faded value is checked as a ratio.
  float alpha = draw().vertices.back().color.w;
  volume.interactable = false;
  EXPECT_NEAR(draw().vertices.back().color.w, alpha * eng::ui::style::kDisabledAlpha, 1e-4f);
}

TEST_F(DrawListTest, ScrollViewContentIsClippedAndCanvasesSortByOrder) {
  eng::GameObject& view = box("View", {100, 100}, {200, 300});
  view.add_component<eng::ui::ScrollRect>();
  box("Row", {0, 0}, {200, 50}, &view).add_component<eng::ui::Image>();
  DrawList d = draw();
  ASSERT_EQ(d.commands.size(), 1u);
  // The clip is the view's own rectangle, (100, 100) plus (200, 300), not the row's smaller one.
  EXPECT_EQ(d.commands[0].clip, (Rect{{100, 100}, {300, 400}}));

  auto& front = make("Front").add_component<eng::ui::Canvas>();
  front.sort_order = 2;
  box("Badge", {0, 0}, {10, 10}, &front.game_object()).add_component<eng::ui::Image>();
  auto lists = eng::ui::build_draw_lists(engine, {800, 600});
  ASSERT_EQ(lists.size(), 2u);
  // The order follows sort_order: the fixture's canvas comes before the one set to 2, which is
  // therefore drawn later, on top.
  EXPECT_EQ(lists[0].canvas, &canvas);
  EXPECT_EQ(lists[1].canvas, &front);
  EXPECT_EQ(lists[1].list.indices.size(), 6u);
}

}  // namespace
