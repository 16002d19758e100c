/*
 * Checks an ammo readout made of two nested texts, a parent and a child, each with its own
 * AmmoText. The counts are written straight into both components, a frame is run, and the result
 * is read back from the Text string and the RectTransform position.
 */
#include "kits/fps/ammo_text.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "kits/fps/rig_fixture.h"

namespace {

class AmmoTextTest : public test::RigTest {
 protected:
  AmmoTextTest() {
    hud = &engine.create("AmmoHUD", &canvas);
    auto& rt = hud->add_component<eng::ui::RectTransform>();
    rt.anchor_min = rt.anchor_max = rt.pivot = {1.0f, 0.0f};
    rt.anchored_position = {-40.0f, 300.0f};
    hud->add_component<eng::ui::Text>();
    shadow = &hud->add_component<kit::AmmoText>();
    auto& child = engine.create("Counter", hud);
    auto& crt = child.add_component<eng::ui::RectTransform>();
    // Stretched over the whole parent, so the anchored position is just a small shift from the
    // parent's rectangle.
    crt.anchor_min = {0, 0};
    crt.anchor_max = {1, 1};
    crt.anchored_position = {-2.0f, 2.0f};
    child.add_component<eng::ui::Text>();
    counter = &child.add_component<kit::AmmoText>();
  }
  std::string shown(kit::AmmoText* t) {
    return t->game_object().get_component<eng::ui::Text>()->text();
  }
  glm::vec2 at(kit::AmmoText* t) {
    return t->game_object().get_component<eng::ui::RectTransform>()->anchored_position;
  }
  eng::GameObject* hud = nullptr;
  kit::AmmoText *shadow = nullptr, *counter = nullptr;
};

TEST_F(AmmoTextTest, ShowsTheCountsOfTheWeaponInHandAtItsOffsets) {
  frames(1);
  EXPECT_EQ(shown(counter), "");  // no weapon: no counts
  test::TestWeapon& rifle = add_weapon("Rifle");
  frames(30);
  for (kit::AmmoText* t : {shadow, counter}) {
    t->bulletsLeft = 5;
    t->ammo = 40;
  }
  frames(1);
  EXPECT_EQ(shown(shadow), "5 / 40");
  EXPECT_EQ(shown(counter), "5 / 40");
  EXPECT_EQ(at(shadow), glm::vec2(-40, 300));
  EXPECT_EQ(at(counter), glm::vec2(-2, 2));

  // Without a magazine only the spare count, moved by the offsets.
  for (kit::AmmoText* t : {shadow, counter}) {
    t->showMags = false;
    t->horizontalOffset = t->verticalOffset = 5.0f;
  }
  frames(1);
  EXPECT_EQ(shown(counter), "40");
  // The offset of 5 is added on both axes to each text's own position: -40 + 5 = -35 and 300 + 5 =
  // 305 here, -2 + 5 = 3 and 2 + 5 = 7 for the child.
  EXPECT_EQ(at(shadow), glm::vec2(-35, 305));
  EXPECT_EQ(at(counter), glm::vec2(3, 7));

  rifle.unarmed = true;  // empty hands show nothing
  frames(1);
  EXPECT_EQ(shown(shadow), "");
}

}  // namespace
