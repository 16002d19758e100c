#include "kits/minimap/minimap.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace {

// A 220-unit map showing 60 m to the rim: 110 / 60 units per metre.
constexpr float kUnits = 110.0f / 60.0f;

class MinimapTest : public test::EngineTest {
 protected:
  MinimapTest() : canvas(make("Canvas")) {
    canvas.add_component<eng::ui::Canvas>();
    fps = &make("FPS Player");
    fps->transform().set_position({10, 2, 20});
    chrt = &make("ThirdPersonController (Player)");
    chrt->transform().set_position({-30, 1, 5});
    jeep = &make("Jeep");
    jeep->transform().set_position({100, 0, -40});
  }
  kit::Minimap& make_map() {
    kit::Minimap& map = kit::Minimap::create(canvas);
    map.playerTransform_fps = fps;
    map.playerTransform_Character = chrt;
    map.playerTransform_jeep = jeep;
    map.UpdatePlayer_Transform("fps");
    return map;
  }
  kit::MinimapMarker& marker(std::string name, glm::vec3 pos) {
    eng::GameObject& o = make(std::move(name));
    o.transform().set_position(pos);
    return o.add_component<kit::MinimapMarker>();
  }
  static glm::vec2 anchored(const kit::MinimapMarker& m) {
    return m.markerImage->game_object().get_component<eng::ui::RectTransform>()->anchored_position;
  }

  eng::GameObject& canvas;
  eng::GameObject* fps;
  eng::GameObject* chrt;
  eng::GameObject* jeep;
};

TEST_F(MinimapTest, SwitchesBetweenTheRigsByTheGamesNames) {
  kit::Minimap& map = make_map();
  struct Case {
    const char* which;
    eng::GameObject* want;
  };
  const Case cases[] = {
      {"fps", fps},   {"chrt", chrt},
      {"jeep", jeep}, {"car", jeep},  // unknown: keeps the current one
      {"", jeep},     {"FPS", jeep},  // names are exact
      {"fps", fps},
  };
  for (const Case& c : cases) {
    map.UpdatePlayer_Transform(c.which);
    EXPECT_EQ(map.playerTransform.get(), c.want) << '"' << c.which << '"';
    frames(1);
    // The camera follows whoever it is, straight above at the stored height.
    glm::vec3 cam = map.map_camera()->transform().position();
    glm::vec3 want = c.want->transform().position() + glm::vec3(0, kit::Minimap::kDefaultHeight, 0);
    EXPECT_NEAR(glm::length(cam - want), 0.0f, 1e-3f) << c.which;
    EXPECT_NEAR(glm::dot(map.map_camera()->transform().forward(), eng::kVecDown), 1.0f, 1e-5f);
  }

  // A rig that is gone (or never set) is not switched to.
  engine.destroy(*chrt);
  eng::LogCapture log;
  EXPECT_FALSE(map.UpdatePlayer_Transform("chrt"));
  EXPECT_EQ(map.playerTransform.get(), fps);
  EXPECT_TRUE(log.contains("chrt", eng::LogLevel::Warning));
}

TEST_F(MinimapTest, BuildsAnOrthographicCameraIntoARenderTextureShownByTheImage) {
  kit::Minimap& map = make_map();
  frames(1);
  eng::Camera* cam = map.map_camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographic_size, map.view_radius);
  EXPECT_EQ(cam->target, map.texture());
  auto* image = map.game_object().get_component<eng::ui::Image>();
  ASSERT_TRUE(image && image->sprite);
  EXPECT_EQ(image->sprite->name, map.sprite_name());
  EXPECT_FALSE(image->raycast_target);
  // The map sits in the top-right corner.
  auto* rt = map.game_object().get_component<eng::ui::RectTransform>();
  EXPECT_EQ(rt->anchor_min, glm::vec2(1, 1));
  EXPECT_FLOAT_EQ(map.map_size(), 220.0f);

  // Hiding the minimap's object stops its camera.
  map.game_object().set_active(false);
  EXPECT_FALSE(cam->enabled());
  map.game_object().set_active(true);
  EXPECT_TRUE(cam->enabled());

  // Destroying it takes its camera along.
  eng::Ref<eng::Camera> held = cam;
  engine.destroy(map.game_object());
  EXPECT_FALSE(held);
}

// Every third frame draws the picture, starting with the first one shown
// (again after the map or its canvas was hidden); the markers follow every
// frame.
TEST_F(MinimapTest, ThePictureIsRedrawnEveryFewFramesAndTheMarkersEveryFrame) {
  kit::Minimap& map = make_map();
  map.redraw_interval = 3;
  kit::MinimapMarker& deer = marker("Deer", {10, 0, 30});
  std::string drawn;
  auto* screen = canvas.get_component<eng::ui::Canvas>();
  for (int i = 0; i < 11; ++i) {
    if (i == 5) {  // hidden and shown again: drawn at once
      map.game_object().set_active(false);
      map.game_object().set_active(true);
    }
    screen->set_enabled(i != 7 && i != 8);  // its canvas off: nothing drawn
    deer.transform().set_position({10, 0, 30.0f + static_cast<float>(i)});
    frames(1);
    drawn += map.map_camera()->enabled() ? 'x' : '.';
    EXPECT_FLOAT_EQ(anchored(deer).y, (10.0f + static_cast<float>(i)) * kUnits) << i;
  }
  EXPECT_EQ(drawn, "x..x.x...x.");
}

TEST_F(MinimapTest, CameraHeightIsAStoredSetting) {
  engine.prefs().set_float(kit::Minimap::kHeightKey, 80.0f);
  kit::Minimap& map = make_map();
  frames(1);
  EXPECT_FLOAT_EQ(map.camera_height(), 80.0f);
  EXPECT_NEAR(map.map_camera()->transform().position().y, 2.0f + 80.0f, 1e-3f);

  map.set_camera_height(150.0f);
  EXPECT_FLOAT_EQ(engine.prefs().get_float(kit::Minimap::kHeightKey), 150.0f);
  eng::LogCapture log;
  for (float bad : {-5.0f, 0.0f, std::nanf(""), INFINITY}) map.set_camera_height(bad);
  EXPECT_FLOAT_EQ(map.camera_height(), 150.0f);
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 4);

  // A hand-edited store does not put the camera underground.
  engine.prefs().set_float(kit::Minimap::kHeightKey, -3.0f);
  kit::Minimap& second = kit::Minimap::create(canvas);
  EXPECT_FLOAT_EQ(second.camera_height(), kit::Minimap::kDefaultHeight);
}

TEST_F(MinimapTest, MarkersSitAtTheProjectedOffsetNorthUpOrPlayerUp) {
  kit::Minimap& map = make_map();
  fps->transform().set_euler_angles({0, 90, 0});  // facing east
  const glm::vec3 p = fps->transform().position();
  struct Case {
    glm::vec3 offset;   // from the player, metres
    glm::vec2 north;    // on a north-up map, units
    glm::vec2 heading;  // on a player-up map (the player faces east)
  };
  const Case cases[] = {
      {{30, 0, 0}, {30, 0}, {0, 30}},   // east: ahead
      {{0, 5, 30}, {0, 30}, {-30, 0}},  // north (height does not count): to the left
      {{-12, 0, -20}, {-12, -20}, {20, -12}},
  };
  std::vector<kit::MinimapMarker*> markers;
  for (const Case& c : cases) markers.push_back(&marker("Animal", p + c.offset));
  for (bool up : {false, true}) {
    map.player_up = up;
    frames(1);
    EXPECT_NEAR(map.map_yaw(), up ? 90.0f : 0.0f, 1e-3f);
    for (size_t i = 0; i < markers.size(); ++i) {
      glm::vec2 want = (up ? cases[i].heading : cases[i].north) * kUnits;
      EXPECT_NEAR(markers[i]->map_position().x, want.x, 1e-3f) << i << (up ? " up" : " north");
      EXPECT_NEAR(markers[i]->map_position().y, want.y, 1e-3f) << i << (up ? " up" : " north");
      EXPECT_EQ(anchored(*markers[i]), markers[i]->map_position());
      EXPECT_TRUE(markers[i]->in_range());
    }
    // The arrow turns with the player only on a north-up map.
    auto* arrow = map.player_arrow()->get_component<eng::ui::RectTransform>();
    EXPECT_NEAR(eng::delta_angle(arrow->rotation_z(), up ? 0.0f : -90.0f), 0.0f, 1e-3f);
  }
}

TEST_F(MinimapTest, MarkersBeyondTheRimClampOrHide) {
  kit::Minimap& map = make_map();
  const glm::vec3 p = fps->transform().position();
  kit::MinimapMarker& far = marker("Far", p + glm::vec3(90, 0, 120));  // 150 m away
  kit::MinimapMarker& near = marker("Near", p + glm::vec3(0, 0, -50));
  frames(1);
  EXPECT_TRUE(far.on_rim());
  EXPECT_NEAR(glm::length(far.map_position()), 110.0f, 1e-3f);
  EXPECT_NEAR(far.map_position().x / far.map_position().y, 90.0f / 120.0f, 1e-4f);
  EXPECT_TRUE(far.markerImage->enabled());
  EXPECT_FALSE(near.on_rim());

  // A square map clamps to its edge, not the circle.
  map.shape = kit::MinimapShape::Square;
  frames(1);
  EXPECT_NEAR(far.map_position().y, 110.0f, 1e-3f);
  EXPECT_NEAR(far.map_position().x, 110.0f * 90.0f / 120.0f, 1e-3f);

  map.clamp_markers_to_rim = false;
  frames(1);
  EXPECT_FALSE(far.in_range());
  EXPECT_FALSE(far.markerImage->enabled());
  EXPECT_TRUE(near.markerImage->enabled());
  far.transform().set_position(p + glm::vec3(10, 0, 10));  // comes back in range
  frames(1);
  EXPECT_TRUE(far.markerImage->enabled());
}

TEST_F(MinimapTest, MarkerImagesShowHideAndGoWithTheirMarker) {
  // One marker before the minimap exists, one after.
  kit::MinimapMarker& early = marker("Early", {0, 0, 0});
  kit::Minimap& map = make_map();
  kit::MinimapMarker& late = marker("Late", {5, 0, 5});
  late.color = eng::Color::blue;
  frames(1);
  for (kit::MinimapMarker* m : {&early, &late}) {
    ASSERT_TRUE(m->markerImage) << m->game_object().name();
    EXPECT_TRUE(m->markerImage->game_object().is_child_of(*map.markers_root()));
    EXPECT_TRUE(m->markerImage->game_object().active_in_hierarchy());
  }
  EXPECT_EQ(late.markerImage->color, eng::Color::blue);
  eng::GameObject& image = late.markerImage->game_object();

  late.hide();
  EXPECT_FALSE(image.active_self());
  late.show();
  EXPECT_TRUE(image.active_self());
  // Disabled: hidden, and back as it was when enabled again.
  late.set_enabled(false);
  EXPECT_FALSE(image.active_self());
  late.set_enabled(true);
  EXPECT_TRUE(image.active_self());
  late.hide();
  late.set_enabled(false);
  late.set_enabled(true);
  EXPECT_FALSE(image.active_self());  // still hidden by the game
  late.show();
  // The marker's object going inactive hides it too.
  late.game_object().set_active(false);
  EXPECT_FALSE(image.active_self());
  late.game_object().set_active(true);
  EXPECT_TRUE(image.active_self());

  // Removing the marker removes its image.
  eng::Ref<eng::GameObject> held = &image;
  engine.destroy(late);
  EXPECT_FALSE(held);
  frames(1);
  EXPECT_TRUE(early.markerImage);
}

TEST_F(MinimapTest, AGivenImageIsUsedAndACloneMakesItsOwn) {
  kit::Minimap& map = make_map();
  // An image set before the marker meets the minimap is the one shown.
  eng::GameObject& icon = engine.create("Jeep Icon", &canvas);
  auto& given = icon.add_component<eng::ui::Image>();
  given.color = eng::Color::green;
  jeep->set_active(false);
  kit::MinimapMarker& m = jeep->add_component<kit::MinimapMarker>();
  m.markerImage = &given;
  jeep->set_active(true);
  frames(1);
  EXPECT_EQ(m.markerImage.get(), &given);
  EXPECT_TRUE(icon.is_child_of(*map.markers_root()));
  EXPECT_EQ(given.color, eng::Color::green);  // its own look is kept
  EXPECT_TRUE(icon.active_self());

  // A template with a marker: each copy gets an image of its own.
  kit::MinimapMarker& original = marker("Gazelle", {1, 0, 1});
  frames(1);
  eng::GameObject& copy = engine.instantiate(original.game_object());
  frames(1);
  auto* copied = copy.get_component<kit::MinimapMarker>();
  ASSERT_TRUE(copied && copied->markerImage);
  EXPECT_NE(copied->markerImage.get(), original.markerImage.get());
  EXPECT_TRUE(copied->markerImage->game_object().is_child_of(*map.markers_root()));
  eng::Ref<eng::GameObject> copy_image = &copied->markerImage->game_object();
  engine.destroy(copy);
  EXPECT_FALSE(copy_image);
  EXPECT_TRUE(original.markerImage);
}

}  // namespace
