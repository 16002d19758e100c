// The weapon selection "CarChooseScene" as the build ships it, pressed by a
// finger where its buttons are drawn: paging that stops at the first and
// wraps past the last with one weapon shown, bars from the weapons' own
// tuning, locked weapons that show their lock and price and cannot be
// played, and the choice, stored
// on play, in the hunter's hands when "GamePlay" starts after a restart.
#include "content/scenes/weapon_selection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/build_list.h"
#include "content/weapons/weapon_table.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "game/economy/Weaponinfo.h"
#include "game/economy/Weaponselection.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"
#include "support/engine_fixture.h"
#include "support/hunt_scene.h"
#include "support/temp_dir.h"

namespace {

namespace wp = content::weapons;

// The shipped weapons, in the file's order (the index the store keeps).
constexpr int kKnife = 0, kPistol = 1, kSniper = 7, kGrenade = 10;

class WeaponSelection : public ::testing::Test {
 protected:
  WeaponSelection() { Start(); }

  // A game on the player's data folder, as after a launch.
  void Start() {
    engine.reset();
    eng::EngineConfig config;
    config.data_dir = data.path();
    engine = std::make_unique<eng::Engine>(config);
    content::register_build_scenes(*engine);
    test::register_hunt(*engine);  // the hunt without its grass
  }

  void Open() {
    engine->load_scene_now("CarChooseScene");
    engine->run_frames(1, test::kFrame);
    screen = Weaponselection::Instance;
    ASSERT_NE(screen, nullptr);
  }

  // A finger down on the middle of `name` as it is drawn on a 1280x720
  // screen, lifted on the next frame. False when it is not on screen.
  bool Tap(std::string_view name) {
    eng::GameObject* target = engine->find(name);
    if (!target) return false;
    for (const auto& layout : eng::ui::layout_canvases(*engine, {1280.0f, 720.0f}))
      if (const eng::ui::LayoutNode* node = layout.find(*target)) {
        auto& finger = engine->input().script();
        finger.touch_down(1, node->rect.center());
        engine->run_frames(1, test::kFrame);
        finger.touch_up(1);
        engine->run_frames(2, test::kFrame);
        return true;
      }
    return false;
  }

  // The weapons whose objects are shown, by Number.
  std::vector<int> Shown() const {
    std::vector<int> shown;
    for (Weaponinfo* w : engine->find_objects_of_type<Weaponinfo>(true))
      if (w->game_object().active_in_hierarchy()) shown.push_back(w->Number);
    return shown;
  }

  bool Active(std::string_view name) const {
    eng::GameObject* o = engine->find(name);
    return o && o->active_in_hierarchy();
  }

  test::TempDir data{"weapon-selection"};
  std::unique_ptr<eng::Engine> engine;
  Weaponselection* screen = nullptr;
};

TEST_F(WeaponSelection, PagesOneWeaponAtATimeAndWrapsPastTheLast) {
  Open();
  ASSERT_EQ(screen->Weapons.size(), 11u);
  // A fresh install opens on the one weapon it owns.
  EXPECT_EQ(Weaponselection::selected_weapon, kSniper);
  EXPECT_EQ(Shown(), std::vector<int>{kSniper});
  EXPECT_TRUE(Active("PlayButton"));

  for (int expected = kSniper - 1; expected >= 0; --expected) {
    ASSERT_TRUE(Tap("PreviousButton"));
    EXPECT_EQ(Weaponselection::selected_weapon, expected);
    EXPECT_EQ(Shown(), std::vector<int>{expected});
  }
  // On the first the previous arrow goes (the showroom test presses it
  // anyway); past the last, the first comes round again.
  EXPECT_FALSE(Active("PreviousButton"));
  EXPECT_FALSE(Active("PlayButton"));  // the knife is locked
  EXPECT_TRUE(Active("PriceButton"));
  while (Weaponselection::selected_weapon != kGrenade) ASSERT_TRUE(Tap("NextButton"));
  ASSERT_TRUE(Tap("NextButton"));
  EXPECT_EQ(Weaponselection::selected_weapon, kKnife);
  EXPECT_EQ(Shown(), std::vector<int>{kKnife});
  EXPECT_FALSE(Active("PreviousButton"));
}

// The bars are the weapon's tuning in weapons.json put on 0..100: damage
// per hit over 200, damage a second over 250, range over 600 m.
TEST_F(WeaponSelection, BarsShowEachWeaponsOwnTuning) {
  Open();
  struct Case {
    int weapon;
    float power, range, damage;
  } cases[] = {
      {kSniper, 32.0f, 100.0f, 50.0f},  // 100 a hit, one shot in 1.25 s, 600 m
      {2, 67.76f, 10.0f, 72.0f},        // the shotgun: 12 pellets of 12, 0.85 s, 60 m
      {kGrenade, 80.0f, 5.0f, 100.0f},  // 200 a throw fills the damage bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    Weaponselection::selected_weapon = c.weapon;
    screen->fill_current_weapon_att();
    EXPECT_NEAR(screen->Power->fill_amount(), c.power / 100.0f, 1e-3f);
    EXPECT_NEAR(screen->Range->fill_amount(), c.range / 100.0f, 1e-3f);
    EXPECT_NEAR(screen->Damage->fill_amount(), c.damage / 100.0f, 1e-3f);
  }
  Weaponselection::selected_weapon = kSniper;
  screen->fill_current_weapon_att();
  EXPECT_EQ(screen->Nametext->text(), "Sniper Rifle");
}

TEST_F(WeaponSelection, ALockedWeaponShowsItsLockAndPriceAndIsNotPlayed) {
  Open();
  while (Weaponselection::selected_weapon != kPistol) ASSERT_TRUE(Tap("PreviousButton"));
  EXPECT_TRUE(screen->Lock->enabled());
  EXPECT_FALSE(Active("PlayButton"));
  ASSERT_TRUE(Active("PriceButton"));
  EXPECT_EQ(screen->price->text(), "500");
  EXPECT_TRUE(Active("Cost"));

  // Play pressed anyway (a script, a stale frame): nothing stored, no hunt,
  // the wallet asks for the price instead.
  screen->play();
  engine->run_frames(60, test::kFrame);
  EXPECT_EQ(engine->active_scene().name(), "CarChooseScene");
  EXPECT_FALSE(engine->prefs().has_key(PrefsKeys::SelectedCArsIndex));
  EXPECT_FALSE(engine->prefs().has_key(PrefsKeys::SelectedCArs));
  EXPECT_TRUE(Active("Unlocked_"));
  ASSERT_TRUE(Tap("AskCancelButton"));

  // A weapon for a video has no price to show.
  while (Weaponselection::selected_weapon != kKnife) ASSERT_TRUE(Tap("PreviousButton"));
  EXPECT_TRUE(Active("PriceButton"));
  EXPECT_FALSE(Active("Cost"));
}

// The price button opens the wallet's dialog for the shown weapon: a fresh
// install's 500 coins buy the pistol, not the shotgun; a video weapon
// offers the video, and without one (no ad manager here) stays locked.
TEST_F(WeaponSelection, ThePriceButtonOpensTheWalletsDialogForTheShownWeapon) {
  struct Case {
    int weapon;
    const char* asked;     // the panel the price button opens
    const char* confirm;   // the button pressed on it
    const char* answered;  // the panel after
    bool owned;
  } cases[] = {
      {2, "Unlocked_", "UnlockButton", "NotEnoughCash_", false},  // the shotgun, 1500
      {kKnife, "WatchVideoDialogue", "WatchButton", "NoVideoDialogue", false},
      {kPistol, "Unlocked_", "UnlockButton", "Success_", true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    while (Weaponselection::selected_weapon > c.weapon) ASSERT_TRUE(Tap("PreviousButton"));
    while (Weaponselection::selected_weapon < c.weapon) ASSERT_TRUE(Tap("NextButton"));
    ASSERT_TRUE(Tap("PriceButton"));
    EXPECT_TRUE(Active(c.asked));
    ASSERT_TRUE(Tap(c.confirm));
    EXPECT_TRUE(Active(c.answered));
    for (const char* ok : {"NotEnoughOkButton", "NoVideoOkButton", "SuccessOkButton"})
      if (Active(ok)) ASSERT_TRUE(Tap(ok));
    EXPECT_FALSE(Active("UnlockDialogue"));
    EXPECT_EQ(Active("PlayButton"), c.owned);
    EXPECT_EQ(Active("PriceButton"), !c.owned);
    EXPECT_EQ(screen->Lock->enabled(), !c.owned);
  }
  EXPECT_EQ(engine->prefs().get_float(PrefsKeys::TotalCoins), 0.0f);
}

TEST_F(WeaponSelection, TheChosenWeaponIsInTheHuntersHandsAfterARestart) {
  Open();
  // Bought with the coins a fresh install starts with.
  while (Weaponselection::selected_weapon != kPistol) ASSERT_TRUE(Tap("PreviousButton"));
  ASSERT_TRUE(Tap("PriceButton"));
  ASSERT_TRUE(Tap("UnlockButton"));
  ASSERT_TRUE(Tap("SuccessOkButton"));
  ASSERT_TRUE(Tap("PlayButton"));
  EXPECT_EQ(engine->active_scene().name(), "GamePlay");
  {  // on disk at once, not only when the game closes
    auto file = eng::PrefsStore::open(data.path());
    EXPECT_EQ(file->get_int(PrefsKeys::SelectedCArsIndex, -1), kPistol);
  }

  Start();  // the game closed and opened again
  EXPECT_EQ(engine->prefs().get_int(PrefsKeys::SelectedCArsIndex), kPistol);
  EXPECT_EQ(engine->prefs().get_string(PrefsKeys::SelectedCArs), "Weapon_pistol");
  test::start_hunt(*engine, 1);
  engine->run_frames(3, test::kFrame);
  GameController::Instance->ObjectiveDialogueOk_Button_Click();  // into first person
  engine->run_frames(3, test::kFrame);
  auto* hunter = engine->find_object_of_type<kit::FirstPersonPlayer>();
  ASSERT_TRUE(hunter && hunter->weapons);
  eng::GameObject* held = hunter->weapons->CurrentWeaponObject();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->get_component<WeaponBehavior>()->weaponName, "pistol");

  Open();  // and the screen opens on it, still owned
  EXPECT_EQ(Weaponselection::selected_weapon, kPistol);
  EXPECT_TRUE(Active("PlayButton"));
}

// What the store says against what the hunter holds and the screen opens
// on: a choice he does not own, or off the list, is the sniper, said in
// the log.
TEST_F(WeaponSelection, AStoredChoiceThePlayerDoesNotOwnFallsBackToTheSniper) {
  const wp::LoadResult table = wp::load(wp::default_weapons_file());
  ASSERT_TRUE(table.ok());
  struct Case {
    const char* what;
    int index;           // -100: nothing stored
    const char* unlock;  // an unlock key written, or null
    const char* held;
    bool logged;
  } cases[] = {
      {"nothing chosen yet", -100, nullptr, "sniper", false},
      {"the sniper", kSniper, nullptr, "sniper", false},
      {"a bought pistol", kPistol, "Weapon_pistol_Item_Cash", "pistol", false},
      {"a knife unlocked by a video", kKnife, "Weapon_knife_Item_video", "knife", false},
      {"a pistol not bought", kPistol, nullptr, "sniper", true},
      {"a video weapon with a coin key", kKnife, "Weapon_knife_Item_Cash", "sniper", true},
      {"past the last weapon", 11, nullptr, "sniper", true},
      {"below the first", -1, nullptr, "sniper", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine->prefs().delete_all();
    if (c.index != -100) engine->prefs().set_int(PrefsKeys::SelectedCArsIndex, c.index);
    if (c.unlock) engine->prefs().set_int(c.unlock, 1);
    eng::LogCapture log;
    EXPECT_EQ(content::held_weapon(table, engine->prefs()), c.held);
    EXPECT_EQ(log.contains("holding sniper", eng::LogLevel::Warning), c.logged);
    Open();
    ASSERT_NE(table.find(c.held), nullptr);
    EXPECT_EQ(screen->Weapons[static_cast<size_t>(Weaponselection::selected_weapon)]
                  ->game_object()
                  .name(),
              std::string("Weapon_") + c.held);
  }
}

TEST_F(WeaponSelection, BackLeadsToTheGarage) {
  Open();
  ASSERT_TRUE(Tap("BackButton"));
  EXPECT_EQ(engine->active_scene().name(), "Garage");
}

}  // namespace
