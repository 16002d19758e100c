/*
 * Checks the rectangles, order, clipping and world matrix that canvas layout produces, without any
 * input or drawing. The tests build a small hierarchy, call layout_canvas or layout_canvases with
 * a screen size, and look up the resulting nodes by object. A layout is worked out by the call, so
 * objects have to be set up first and laid out again after a change. Screen rectangles are in
 * pixels with y growing upwards, while a world canvas is measured in its own plane around its
 * pivot.
 */
#include "engine/ui/layout.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace {

using eng::ui::Rect;

class LayoutTest : public test::UiCanvasTest {
 protected:
  // A missing node is recorded as a failure and replaced by an empty one, so the test goes on
  // instead of following a null pointer. ASSERT_NE cannot be used here, as it needs a function
  // returning void. The result otherwise points into the layout, which must stay alive while it is
  // used.
  const eng::ui::LayoutNode& node(const eng::ui::CanvasLayout& l, const eng::GameObject& o) {
    const eng::ui::LayoutNode* n = l.find(o);
    EXPECT_NE(n, nullptr) << o.name();
    static const eng::ui::LayoutNode none;
    return n ? *n : none;
  }
};

void expect_rect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// A panel stretched over the canvas with a 20-unit margin holds the child
// under test; the canvas is laid out for 1280x720 with a scaler.
TEST_F(LayoutTest, AnchorsPivotsAndStretchUnderAParentAndTheScaler) {
  auto& scaler = canvas.game_object().add_component<eng::ui::CanvasScaler>();
  scaler.reference_resolution = {1280, 720};
  scaler.match_width_or_height = 1;  // follow the height
  eng::GameObject& panel = engine.create("Panel", &canvas.game_object());
  auto& prt = panel.add_component<eng::ui::RectTransform>();
  prt.anchor_min = {0, 0};
  prt.anchor_max = {1, 1};
  // With stretched anchors the size is added to the parent's size, so -40 leaves 20 free on each
  // side.
  prt.size_delta = {-40, -40};
  eng::GameObject& child = engine.create("Child", &panel);
  auto& rt = child.add_component<eng::ui::RectTransform>();

  struct Case {
    const char* what;
    // Anchors and pivot are fractions of a rectangle, while position and size are in units before
    // scaling. Size is added to the span between the anchors, which is zero when both are the
    // same.
    glm::vec2 amin, amax, pivot, pos, size;
    glm::vec2 screen;
    Rect want;
  };
  // At 1280x720 the panel is (20,20)-(1260,700); at 2560x1440 (scale 2)
  // (40,40)-(2520,1400); at 2340x1080 (scale 1.5) (30,30)-(2310,1050).
  const std::vector<Case> cases = {
      {"centred box",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 50},
       {1280, 720},
       {{590, 335}, {690, 385}}},
      {"centred box, twice the screen",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 50},
       {2560, 1440},
       {{1180, 670}, {1380, 770}}},
      {"top-right corner, pivot top-right, moved in",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -5},
       {120, 60},
       {1280, 720},
       {{1130, 635}, {1250, 695}}},
      {"top-right corner on a wide phone",
       {1, 1},
       {1, 1},
       {1, 1},
       {-10, -5},
       {120, 60},
       {2340, 1080},
       {{2115, 952.5f}, {2295, 1042.5f}}},
      {"quest row from the top (pivot top-left)",
       {0, 1},
       {0, 1},
       {0, 1},
       {0, -100},
       {300, 50},
       {1280, 720},
       {{20, 550}, {320, 600}}},
      {"stretched across, fixed height at the bottom",
       {0, 0},
       {1, 0},
       {.5f, 0},
       {0, 10},
       {-20, 80},
       {1280, 720},
       {{30, 30}, {1250, 110}}},
      {"stretched across a wide phone",
       {0, 0},
       {1, 0},
       {.5f, 0},
       {0, 10},
       {-20, 80},
       {2340, 1080},
       {{45, 45}, {2295, 165}}},
      {"stretched both ways, inset",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-100, -100},
       {1280, 720},
       {{70, 70}, {1210, 650}}},
      {"right half",
       {.5f, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {1280, 720},
       {{640, 20}, {1260, 700}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One child serves all the cases, so each case sets all five fields and nothing is carried
    // over from the one before.
    rt.anchor_min = c.amin, rt.anchor_max = c.amax, rt.pivot = c.pivot;
    rt.anchored_position = c.pos, rt.size_delta = c.size;
    eng::ui::CanvasLayout l = eng::ui::layout_canvas(canvas, c.screen);
    // For the top-right corner on the wide phone the scale is 1080 / 720 = 1.5 and the panel ends
    // at (2310,1050). The offset (-10,-5) becomes (-15,-7.5), putting the corner at (2295,1042.5),
    // and the size becomes 180x90, so the box starts at (2115,952.5).
    expect_rect(node(l, child).rect, c.want);
  }
}

TEST_F(LayoutTest, ChildOrderInactiveObjectsAndPassThroughObjects) {
  eng::GameObject& a = box("A", {0, 0}, {10, 10});
  eng::GameObject& group = engine.create("Group", &canvas.game_object());  // no RectTransform
  eng::GameObject& b = box("B", {5, 5}, {10, 10}, &group);
  eng::GameObject& hidden = box("Hidden", {0, 0}, {10, 10});
  box("UnderHidden", {0, 0}, {10, 10}, &hidden);
  // Created last but placed under A, so it must be listed right after A and before Group.
  eng::GameObject& c = box("C", {0, 0}, {10, 10}, &a);
  hidden.set_active(false);

  eng::ui::CanvasLayout l = eng::ui::layout_canvas(canvas, {800, 600});
  std::vector<std::string> names;
  for (const auto& n : l.nodes) names.push_back(n.object->name());
  // Parents come before their children and siblings keep their creation order. An inactive object
  // takes its whole subtree with it, so UnderHidden is missing too.
  EXPECT_THAT(names, ::testing::ElementsAre("Canvas", "A", "C", "Group", "B"));
  // Without a RectTransform, Group takes over its parent's rectangle, and B is placed as if it sat
  // directly on the canvas.
  expect_rect(node(l, group).rect, {{0, 0}, {800, 600}});
  expect_rect(node(l, b).rect, {{5, 5}, {15, 15}});
  EXPECT_EQ(node(l, c).depth, 2);
}

TEST_F(LayoutTest, CanvasesBySortOrderAndNestedCanvasesBelongToTheirParent) {
  auto& top = make("Top").add_component<eng::ui::Canvas>();
  top.sort_order = 3;
  auto& back = make("Back").add_component<eng::ui::Canvas>();
  back.sort_order = -1;
  auto& off = make("Off").add_component<eng::ui::Canvas>();
  off.set_enabled(false);
  // A canvas inside another gets no layout of its own in the list, so Inner does not appear below.
  engine.create("Inner", &top.game_object()).add_component<eng::ui::Canvas>();

  std::vector<std::string> order;
  for (const auto& l : eng::ui::layout_canvases(engine, {800, 600}))
    order.push_back(l.canvas->game_object().name());
  // The fixture's canvas keeps its default order and falls between -1 and 3. The disabled one is
  // left out.
  EXPECT_THAT(order, ::testing::ElementsAre("Back", "Canvas", "Top"));
}

TEST_F(LayoutTest, TurnedRectanglesHitWhereTheyAreDrawn) {
  // A 200x40 bar turned 90 degrees about its centre at (400, 300).
  eng::GameObject& bar = engine.create("Speed", &canvas.game_object());
  auto& rt = bar.add_component<eng::ui::RectTransform>();
  // Anchors, pivot and position keep their defaults, which put the bar in the middle of the
  // 800x600 screen.
  rt.size_delta = {200, 40};
  rt.set_rotation_z(90);
  eng::ui::CanvasLayout l = eng::ui::layout_canvas(canvas, {800, 600});
  const auto& n = node(l, bar);
  // The quarter turn swaps the sides: 40 wide and 200 high around the same centre.
  expect_rect(n.output_bounds(), {{380, 200}, {420, 400}});
  EXPECT_TRUE(n.hit({400, 390}));
  EXPECT_FALSE(n.hit({490, 300}));              // where it would be unturned
  glm::vec2 local = l.to_local(n, {400, 350});  // 50 up the screen is +x along the bar
  EXPECT_NEAR(local.x, 50, 1e-3f);
  EXPECT_NEAR(local.y, 0, 1e-3f);
}

TEST_F(LayoutTest, ScrollViewClipsItsContent) {
  eng::GameObject& view = box("View", {100, 100}, {200, 300});
  // The ScrollRect clips what lies beneath it even though no content has been assigned to it.
  view.add_component<eng::ui::ScrollRect>();
  eng::GameObject& row = box("Row", {0, 280}, {200, 50}, &view);
  eng::ui::CanvasLayout l = eng::ui::layout_canvas(canvas, {800, 600});
  const auto& n = node(l, row);
  expect_rect(n.clip, {{100, 100}, {300, 400}});
  // The row covers y = 380 to 430 and the view ends at 400. Both this point and the next are
  // inside the row, so the clip alone tells them apart.
  EXPECT_TRUE(n.hit({150, 390}));
  EXPECT_FALSE(n.hit({150, 410}));  // the row sticks out above the view
}

TEST_F(LayoutTest, WorldCanvasIsLaidOutInItsPlane) {
  auto& bar = make("HealthBar").add_component<eng::ui::Canvas>();
  bar.render_mode = eng::ui::RenderMode::World;
  auto& rt = bar.game_object().add_component<eng::ui::RectTransform>();
  rt.size_delta = {2, 0.25f};
  // A pivot at the bottom centre puts the origin there, so a width of 2 runs from -1 to 1 and the
  // height starts at 0.
  rt.pivot = {0.5f, 0};
  bar.transform().set_position({10, 3, 5});
  eng::GameObject& fill = engine.create("Fill", &bar.game_object());
  auto& frt = fill.add_component<eng::ui::RectTransform>();
  frt.anchor_min = {0, 0};
  frt.anchor_max = {0.5f, 1};
  frt.size_delta = {0, 0};

  eng::ui::CanvasLayout l = eng::ui::layout_canvas(bar, {1280, 720});  // screen plays no part
  EXPECT_EQ(l.mode, eng::ui::RenderMode::World);
  expect_rect(l.nodes[0].rect, {{-1, 0}, {1, 0.25f}});
  expect_rect(node(l, fill).rect, {{-1, 0}, {0, 0.25f}});
  // The matrix carries a point from the canvas plane into the world. The canvas is moved but not
  // turned, so (1, 0.25, 0) plus (10, 3, 5) gives (11, 3.25, 5).
  glm::vec4 corner = l.world * glm::vec4(1, 0.25f, 0, 1);
  EXPECT_NEAR(corner.x, 11, 1e-4f);
  EXPECT_NEAR(corner.y, 3.25f, 1e-4f);
  EXPECT_NEAR(corner.z, 5, 1e-4f);
}

}  // namespace
