#include "kits/fps/fps_weapon_switcher.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "kits/fps/rig_fixture.h"

namespace {

class SwitcherTest : public test::RigTest {
 protected:
  SwitcherTest()
      : rifle(add_weapon("Rifle")),
        unowned(add_weapon("Shotgun", false)),
        knife(add_weapon("Knife")),
        sniper(add_weapon("Sniper")),
        sw(*player->weapons) {
    sniper.isSniper = true;
    frames(40);  // the first owned weapon is drawn
  }
  // Presses a key and waits out the switch.
  void press_and_settle(eng::Key k) {
    input().tap(k);
    frames(40);
  }
  test::TestWeapon &rifle, &unowned, &knife, &sniper;
  kit::FpsWeaponSwitcher& sw;
};

TEST_F(SwitcherTest, DrawsTheFirstOwnedWeaponAndCyclesOverOwnedOnes) {
  EXPECT_EQ(sw.currentWeapon, 0);
  EXPECT_EQ(rifle.draws, 1);
  EXPECT_TRUE(rifle.game_object().active_self());
  EXPECT_FALSE(knife.game_object().active_self());
  EXPECT_FALSE(sw.switching);

  knife.cycleSelect = false;  // cycling passes it by; its number key still takes it
  press_and_settle(eng::Key::Tab);
  EXPECT_EQ(sw.currentWeapon, 3);
  EXPECT_EQ(sniper.draws, 1);
  EXPECT_FALSE(rifle.game_object().active_self());
  press_and_settle(eng::Key::Tab);
  EXPECT_EQ(sw.currentWeapon, 0);  // round again, past the unowned shotgun
  press_and_settle(eng::Key::Digit3);
  EXPECT_EQ(sw.currentWeapon, 2);
  press_and_settle(eng::Key::Digit2);  // not owned: nothing
  EXPECT_EQ(sw.currentWeapon, 2);
  EXPECT_EQ(unowned.draws, 0);
}

TEST_F(SwitcherTest, ASwitchHolstersThenDrawsWhileSwitching) {
  input().tap(eng::Key::Tab);
  frames(1);
  EXPECT_TRUE(sw.switching);
  EXPECT_EQ(sw.currentWeapon, 0);    // still putting the rifle away
  EXPECT_FALSE(sw.SelectWeapon(2));  // no second switch meanwhile
  frames(40);
  EXPECT_FALSE(sw.switching);
  EXPECT_EQ(sw.currentWeapon, 2);
  EXPECT_TRUE(knife.drawn_while_switching);
  EXPECT_FALSE(sw.SelectWeapon(2));  // already drawn
}

TEST_F(SwitcherTest, TheScopeButtonWorksOnlyOnTheSniperAndNextWeaponResetsIt) {
  eng::GameObject& overlay = make("Scope Overlay");
  eng::GameObject& slider_object = make("Zoom Slider");
  slider_object.add_component<eng::ui::RectTransform>();
  auto& slider = slider_object.add_component<eng::ui::Slider>();
  slider.set_max_value(4.0f);
  sw.Crosshair = &overlay;
  sw.mainSlider = &slider;
  slider.on_value_changed.add(&sw, &kit::FpsWeaponSwitcher::SliderValueChanged);

  sw.ScopeButton();  // the rifle has no scope
  EXPECT_TRUE(overlay.active_self());
  EXPECT_TRUE(rifle.zooms.empty());

  sw.SelectWeapon(3);  // the switch puts the scope away
  frames(40);
  EXPECT_FALSE(overlay.active_self());
  sw.ScopeButton();  // so the first press shows it
  EXPECT_TRUE(overlay.active_self());
  EXPECT_TRUE(slider_object.active_self());
  sniper.zooms.clear();
  sw.ScopeButton();  // and the second puts it away with its zoom
  EXPECT_FALSE(overlay.active_self());
  EXPECT_FALSE(slider_object.active_self());
  EXPECT_EQ(sniper.zooms, std::vector<int>{0});
  sw.ScopeButton();
  EXPECT_TRUE(overlay.active_self());

  slider.set_value(2.7f);  // truncated toward zero
  EXPECT_EQ(sniper.zooms.back(), 2);

  sw.NextWeapon();
  EXPECT_FALSE(overlay.active_self());
  EXPECT_FALSE(slider_object.active_self());
  EXPECT_EQ(sniper.zooms.back(), 0);
  EXPECT_FLOAT_EQ(slider.value(), 0.0f);
}

TEST_F(SwitcherTest, ReloadDuringASprintAsksTheWeaponAndCancelsTheSprint) {
  rifle.reload_answer = false;
  input().press(eng::Key::W);
  input().press(eng::Key::LeftShift);
  frames(40);
  ASSERT_TRUE(move->sprintActive);
  input().tap(eng::Key::R);
  frames(2);
  EXPECT_EQ(rifle.reload_checks, 1);
  EXPECT_TRUE(move->sprintActive);  // no reload started: the sprint goes on

  rifle.reload_answer = true;
  input().tap(eng::Key::R);
  frames(2);
  EXPECT_EQ(rifle.reload_checks, 2);
  EXPECT_TRUE(move->cancelSprint);
  EXPECT_FALSE(move->sprintActive);
  input().release(eng::Key::LeftShift);  // letting go of the sprint ends the cancel
  frames(1);
  EXPECT_FALSE(move->cancelSprint);
}

}  // namespace
