// Pointers on canvases in the scene: world canvases through the camera's
// ray, camera canvases in front of their camera, and what lies nearest.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

namespace {

constexpr glm::vec2 kScreen{1280, 720};
constexpr glm::vec2 kMiddle = kScreen * 0.5f;

class WorldCanvasTest : public test::UiCanvasTest {
 protected:
  WorldCanvasTest() : events(make("EventSystem").add_component<eng::ui::EventSystem>()) {
    events.screen_size = kScreen;
    eng::GameObject& eye = make("Eye");
    eye.set_tag("MainCamera");
    main_camera = &eye.add_component<eng::Camera>();
    canvas.set_enabled(false);  // the fixture's screen canvas stays out of the way
  }

  // A 2 m x 1 m sign facing the camera at `pos` (200 x 100 canvas units of
  // 1 cm), with an image filling it.
  eng::ui::Canvas& sign(std::string name, glm::vec3 pos) {
    eng::GameObject& o = make(name);
    auto& c = o.add_component<eng::ui::Canvas>();
    c.render_mode = eng::ui::RenderMode::World;
    auto& rt = o.add_component<eng::ui::RectTransform>();
    rt.size_delta = {200, 100};
    o.transform().set_position(pos);
    o.transform().set_local_scale(glm::vec3(0.01f));
    eng::GameObject& face = engine.create(name + "Face", &o);
    auto& frt = face.add_component<eng::ui::RectTransform>();
    frt.anchor_min = {0, 0};
    frt.anchor_max = {1, 1};
    frt.size_delta = {0, 0};
    face.add_component<eng::ui::Image>();
    return c;
  }

  std::string hit_at(glm::vec2 p) {
    eng::GameObject* hit = events.raycast(p);
    return hit ? hit->name() : "";
  }

  eng::ui::EventSystem& events;
  eng::Camera* main_camera = nullptr;
};

TEST_F(WorldCanvasTest, TheRayFromTheCameraFindsTheNearestCanvasFirst) {
  struct Case {
    const char* what;
    glm::vec3 near_pos, far_pos;
    glm::vec2 point;
    const char* want;
  };
  const Case cases[] = {
      {"straight ahead, nearer wins", {0, 0, 5}, {0, 0, 10}, kMiddle, "NearFace"},
      {"order of creation does not matter", {0, 0, 10}, {0, 0, 5}, kMiddle, "FarFace"},
      // 1.5 m right at 5 m is off the near sign (1 m half width) but on the
      // far one, which is 3 m right at 10 m.
      {"past the edge of the near one", {0, 0, 5}, {3, 0, 10}, {0, 0}, "FarFace"},
      {"behind the camera", {0, 0, -5}, {0, 0, -10}, kMiddle, ""},
      {"beyond the far clip", {0, 0, 2000}, {0, 0, 3000}, kMiddle, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ui::Canvas& near = sign("Near", c.near_pos);
    eng::ui::Canvas& far = sign("Far", c.far_pos);
    glm::vec2 p = c.point;
    if (p == glm::vec2(0)) {
      // Where a point 1.5 m right of the middle at 5 m lands on screen.
      const float half_h = 5.0f * std::tan(glm::radians(main_camera->field_of_view * 0.5f));
      p = kMiddle + glm::vec2(1.5f / half_h * kScreen.y * 0.5f, 0.0f);
    }
    EXPECT_EQ(hit_at(p), c.want);
    engine.destroy(near.game_object());
    engine.destroy(far.game_object());
    frames();
  }
}

TEST_F(WorldCanvasTest, ATouchOnAWorldButtonClicksItUnlessAScreenWidgetCoversIt) {
  sign("Sign", {0, 0, 5});
  int clicks = 0;
  engine.find("SignFace")->add_component<eng::ui::Button>().on_click.subscribe([&] { ++clicks; });
  auto tap = [&](glm::vec2 p) {
    engine.input().script().touch_down(2, p);
    frames();
    engine.input().script().touch_up(2);
    frames(2);
  };
  tap(kMiddle);
  EXPECT_EQ(clicks, 1);
  tap({10, 10});  // off the sign
  EXPECT_EQ(clicks, 1);

  canvas.set_enabled(true);
  box("Cover", kMiddle - glm::vec2(50), {100, 100}).add_component<eng::ui::Image>();
  EXPECT_EQ(hit_at(kMiddle), "Cover");
  tap(kMiddle);
  EXPECT_EQ(clicks, 1);
}

TEST_F(WorldCanvasTest, AnEventCameraCastsTheRayInsteadOfTheMainOne) {
  eng::ui::Canvas& c = sign("Sign", {20, 0, 5});
  EXPECT_EQ(hit_at(kMiddle), "");
  eng::GameObject& side = make("SideEye");
  side.transform().set_position({20, 0, 0});
  side.add_component<eng::Camera>();
  c.camera = &side;
  EXPECT_EQ(hit_at(kMiddle), "SignFace");
  // A camera that does not see the canvas's layer does not touch it.
  side.get_component<eng::Camera>()->culling_mask = ~1u;
  EXPECT_EQ(hit_at(kMiddle), "");
}

TEST_F(WorldCanvasTest, ACameraCanvasSitsItsPlaneDistanceAwayAmongWorldCanvases) {
  sign("Sign", {0, 0, 5});
  canvas.set_enabled(true);
  canvas.render_mode = eng::ui::RenderMode::Camera;
  canvas.camera = &main_camera->game_object();
  box("Panel", kMiddle - glm::vec2(50), {100, 100}).add_component<eng::ui::Image>();

  canvas.plane_distance = 3.0f;
  EXPECT_EQ(hit_at(kMiddle), "Panel");
  canvas.plane_distance = 8.0f;  // now behind the sign
  EXPECT_EQ(hit_at(kMiddle), "SignFace");
  EXPECT_EQ(hit_at(kMiddle + glm::vec2(0, 300)), "");  // off both
  // Its camera's viewport bounds it: the left half of the screen only.
  canvas.plane_distance = 3.0f;
  main_camera->viewport = {0, 0, 0.5f, 1};
  EXPECT_EQ(hit_at({kMiddle.x + 30, kMiddle.y}), "");  // on the panel, outside the view
  EXPECT_EQ(hit_at({kMiddle.x - 20, kMiddle.y}), "Panel");
}

TEST_F(WorldCanvasTest, ASliderOnAWorldCanvasFollowsThePointerAcrossItsPlane) {
  eng::ui::Canvas& c = sign("Sign", {0, 0, 5});
  auto& slider = engine.find("SignFace")->add_component<eng::ui::Slider>();
  // Seen slanted: turned 40 degrees about Y, the plane still maps back.
  c.transform().set_euler_angles({0, 40, 0});
  frames();
  engine.input().script().touch_down(4, kMiddle);
  frames();
  EXPECT_NEAR(slider.normalized_value(), 0.5f, 0.02f);
  const glm::mat4 world = c.transform().local_to_world();
  const glm::vec4 at_three_quarters = world * glm::vec4(50.0f, 0.0f, 0.0f, 1.0f);
  const glm::vec4 clip = main_camera->projection_matrix(kScreen.x / kScreen.y) *
                         main_camera->view_matrix() * at_three_quarters;
  const glm::vec2 p = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * kScreen;
  engine.input().script().touch_move(4, p);
  frames();
  EXPECT_NEAR(slider.normalized_value(), 0.75f, 0.02f);
  engine.input().script().touch_up(4);
  frames();
}

}  // namespace
