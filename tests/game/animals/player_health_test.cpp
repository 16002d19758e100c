// The player's health in a small hunt: kit animals strike his bodies, the
// manager turns the strikes into one blow a second, the bar follows every
// loss, and a death on foot or as the character fails the level through
// the level controller's waits. Bad damage never heals him.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/animals/Cage_Player_Health.h"
#include "game/animals/Damageable.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/PlayerAnimTag.h"
#include "game/animals/PlayerHealth.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "kits/animal/animal_fixture.h"
#include "kits/fps/fps_movement.h"
#include "kits/player/first_person_player.h"

namespace {

using eng::GameObject;

// Every ordering comparison with NaN is false, so a plain check for values below zero would let it
// through. The refusal tests therefore try it beside a negative number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts messages that contain the text, not occurrences: a message holding it twice adds one.
// Tests use this where a thing must be logged exactly once, which a plain contains check cannot
// show.
int Count(const eng::LogCapture& log, std::string_view what) {
  int n = 0;
  for (const auto& m : log.messages()) n += m.text.find(what) != std::string::npos;
  return n;
}

// The two bodies, each with its Damageable, the manager, the bar and a level
// controller whose fail dialog has its ending text third.
struct Hunt {
  GameObject* fps = nullptr;
  GameObject* character = nullptr;
  kit::FirstPersonPlayer* player = nullptr;
  PlayerHealthManager* manager = nullptr;
  FPS_Player_Health* health = nullptr;
  eng::ui::Slider* bar = nullptr;
  GameController* game = nullptr;
  GameObject* fail = nullptr;
  GameObject* flash = nullptr;

  // Builds the whole level by hand and wires the parts to each other directly. The raw pointers
  // belong to the scene, so they are good only while that scene is loaded.
  explicit Hunt(eng::Scene& s) {
    auto& flow = s.create("GameManager");
    fail = &s.create("FailDialogue");
    s.create("Panel", fail);
    s.create("TargetMissed", fail);
    s.create("Ending", fail).add_component<eng::ui::Text>();
    fail->set_active(false);

    fps = &s.create("FPS Player");
    fps->transform().set_position({0, 0, 0});
    player = &fps->add_component<kit::FirstPersonPlayer>();
    // The death on foot is timed from this value: the fail dialog is expected just after one
    // second.
    player->deathFadeTime = 1.0f;
    fps->add_component<Damageable>();
    character = &s.create("ThirdPersonController (Player)");
    character->add_component<Damageable>();
    auto& animator = character->add_component<eng::Animator>();
    animator.add_parameter("Death", eng::ParamType::Trigger);

    auto& hud = s.create("Health");
    hud.add_component<eng::ui::RectTransform>();
    bar = &hud.add_component<eng::ui::Slider>();
    flash = &s.create("PainFlash");
    auto& red = flash->add_component<eng::Animation>();
    auto clip = std::make_shared<eng::AnimationClip>("Pain");
    clip->add_curve("", eng::ClipChannel::LocalPositionX,
                    eng::AnimationCurve::linear(0, 1, 0.5f, 0));
    clip->wrap_mode = eng::WrapMode::Once;
    red.clip = clip;
    // The flash neither plays by itself nor starts active, so finding its object active later
    // means that a blow switched it on.
    red.play_automatically = false;
    flash->set_active(false);

    manager = &flow.add_component<PlayerHealthManager>();
    // Differs on purpose from the 12 that the strikes carry, so the health lost shows which of the
    // two amounts was used.
    manager->Player_Health_Dec_Val = 10.0f;
    manager->Fps_Player = fps;
    manager->Character_Player = character;
    manager->playerAnimator = &animator;
    game = &flow.add_component<GameController>();
    game->FailDialogue = fail;
    game->Fps_Player = fps;
    game->ThirdpersonPlayer_ = character;
    health = &flow.add_component<FPS_Player_Health>();
    health->Hslider = bar;
    health->Red_bg = &red;
    // This link lets a blow taken as the character reach the health component. The first-person
    // body keeps its own hit points.
    manager->fps_health_for_Simple_Chrt = health;
  }

  // Control as the level controller switches it. He stands where he is (the
  // field has no ground to walk on).
  void OnFoot(bool on) {
    // Exactly one body is active after the switch, and the manager is told the matching control.
    // Tests should change bodies through here so that the two never disagree.
    fps->set_active(on);
    if (player->movement) player->movement->set_enabled(false);
    character->set_active(!on);
    manager->Update_Player_Info(on ? PlayerControl::FPS : PlayerControl::TPS);
  }
};

class PlayerHealthTest : public test::AnimalTest {
 protected:
  // Each load of the level scene builds a new Hunt and drops the old one, so tests must read
  // through the hunt member again after a reload. Once the results scene has loaded, only the
  // scene name and the preferences may be checked, since the Hunt's pointers refer to objects of
  // the scene that was left.
  PlayerHealthTest() {
    GameController::Level_End = false;  // a static: an earlier test may have ended a level
    engine.register_scene("GamePlay", [this](eng::Scene& s) { hunt = std::make_unique<Hunt>(s); });
    engine.register_scene("LevelComplet", [](eng::Scene& s) { s.create("Results"); });
    engine.load_scene_now("GamePlay");
    // The ground is baked after the level has loaded, and two frames then let the new components
    // start before a test touches them.
    EXPECT_TRUE(nav.bake(test::flat_ground()));
    frames(2);
  }
  void play(double seconds) { frames(static_cast<int>(seconds * 60.0 + 0.5)); }
  std::string scene() { return engine.active_scene().name(); }

  // A kit animal standing a metre off `victim`, striking it once a second.
  kit::Animal& Striker(GameObject& victim, glm::vec3 at) {
    auto& o = make("Lion");
    o.set_tag("Animal");
    o.transform().set_position(at);
    auto& lion = o.add_component<kit::Animal>();
    lion.set_attack_damage(12.0f);
    // The reach covers both places the strikers stand in, 1.0 and 1.3 m from the victim, so
    // neither has to walk.
    lion.set_attack_reach(3.0f);
    lion.set_attack_target(&victim);
    lion.set_attack(true);
    return lion;
  }

  std::unique_ptr<Hunt> hunt;
};

TEST_F(PlayerHealthTest, AllAttackingAnimalsTogetherDealOneBlowASecond) {
  for (int animals : {1, 2}) {
    SCOPED_TRACE(animals);
    // A fresh level for each count gives full hit points and a blow counter of zero, so both runs
    // can expect the same numbers.
    engine.load_scene_now("GamePlay");
    frames(2);
    hunt->OnFoot(true);
    for (int i = 0; i < animals; ++i)
      Striker(*hunt->fps, {1.0f + 0.3f * static_cast<float>(i), 0, 0});
    // Waiting for the first blow fixes the starting point. The next 5.5 s then hold five more, and
    // the odd half second keeps the count away from a boundary. Six blows of 10 leave 100 - 60 =
    // 40, with one animal or with two.
    ASSERT_TRUE(run_until([&] { return hunt->manager->blowsTaken == 1; }, 3));
    play(5.5);
    EXPECT_EQ(hunt->manager->blowsTaken, 6);
    EXPECT_FLOAT_EQ(hunt->player->hitPoints, 40.0f)
        << "each blow is the manager's 10, not the strike's 12";
  }
}

TEST_F(PlayerHealthTest, ABlowLandsOnTheBodyActiveWhenItLands) {
  hunt->OnFoot(true);
  // A strike is not dealt at once: it lands about a second later. Switching bodies at 0.5 s and
  // looking at 1.1 s shows that the target is chosen on landing, not when the strike came in.
  hunt->manager->getDamaged({{1, 0, 0}, 12.0f});
  play(0.5);
  hunt->OnFoot(false);  // to the character before it lands
  play(0.6);
  EXPECT_EQ(hunt->manager->blowsTaken, 1);
  EXPECT_FLOAT_EQ(hunt->health->hit_val, 90.0f);
  // The inactive first-person body must show the same 90, or the player would regain health by
  // changing form.
  EXPECT_FLOAT_EQ(hunt->player->hitPoints, 90.0f) << "the two bodies share one health";
  EXPECT_TRUE(hunt->flash->active_self()) << "the character's blow flashes";
}

TEST_F(PlayerHealthTest, TheBarFollowsEveryLossButNoGain) {
  EXPECT_FLOAT_EQ(hunt->bar->max_value(), 100.0f);
  EXPECT_FLOAT_EQ(hunt->bar->value(), 100.0f);
  hunt->OnFoot(true);
  // The steps build on each other. After 25 and 5.5 the bar reads 69.5. The heal raises the hit
  // points to 89.5 while the bar stays. The loss of 30 then brings them to 59.5, and the bar shows
  // that value, not 69.5 - 30 = 39.5.
  struct Step {
    const char* what;
    float damage, heal;
    float bar;
  } const steps[] = {
      {"a hit", 25.0f, 0.0f, 75.0f},
      {"another", 5.5f, 0.0f, 69.5f},
      {"a heal does not show", 0.0f, 20.0f, 69.5f},
      {"the next loss shows from where it was", 30.0f, 0.0f, 59.5f},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.damage > 0.0f) hunt->player->ApplyDamage(s.damage, nullptr, true);
    if (s.heal > 0.0f) {
      hunt->player->HealPlayer(s.heal);
      // Hands the healed value to the bar by hand, so the step proves that a higher number is
      // ignored and not merely that nobody reported it.
      hunt->health->DecreaseHealth(hunt->player->hitPoints);
    }
    EXPECT_FLOAT_EQ(hunt->bar->value(), s.bar);
  }
}

TEST_F(PlayerHealthTest, DeathOnFootFailsTheLevelTwoSecondsAfterTheFade) {
  hunt->OnFoot(true);
  eng::LogCapture log(eng::LogLevel::Info);
  // More than the full 100, so the bar must stop at zero and not go below it.
  hunt->player->ApplyDamage(150.0f, nullptr, true);
  EXPECT_TRUE(log.contains("die-----"));
  EXPECT_FLOAT_EQ(hunt->bar->value(), 0.0f);
  play(0.9);  // the fade
  EXPECT_FALSE(hunt->fail->active_self());
  // Checks at 0.9 and 1.1 s bracket the one-second fade.
  play(0.2);
  EXPECT_TRUE(hunt->fail->active_self());
  EXPECT_TRUE(GameController::Level_End);
  // The strike comes after the death, and the second that follows would give it time to land. The
  // count staying at zero shows that it was dropped.
  hunt->manager->getDamaged({{1, 0, 0}, 12.0f});  // still struck while he lies there
  play(1.0);
  EXPECT_EQ(hunt->manager->blowsTaken, 0) << "a dead player takes no blows";
  // Since the death 1.1 + 1.0 + 0.8 = 2.9 s have passed, and the next wait makes it 3.2 s. The
  // scene change thus falls at about 3 s: one for the fade and two for the level controller.
  play(0.8);
  EXPECT_EQ(scene(), "GamePlay");
  play(0.3);
  EXPECT_EQ(scene(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
}

TEST_F(PlayerHealthTest, TheCharacterDiesOnTheTenthBlowAndTheLevelFailsSixSecondsLater) {
  hunt->OnFoot(false);
  eng::LogCapture log(eng::LogLevel::Info);
  // These calls go straight to the health component and bypass the manager. Nine steps of 10 leave
  // 10, just enough for one more blow.
  for (int i = 0; i < 9; ++i) hunt->health->Normal_Health_Dec();
  EXPECT_FLOAT_EQ(hunt->bar->value(), 10.0f);
  EXPECT_FALSE(log.contains("the character is dead"));
  hunt->manager->Land_Blow(10.0f);  // the tenth, through the manager
  EXPECT_FLOAT_EQ(hunt->bar->value(), 0.0f);
  EXPECT_EQ(Count(log, "the character is dead"), 1);
  EXPECT_TRUE(hunt->flash->active_self()) << "the fatal blow flashes too";
  // Dead: further blows change nothing and do not die again.
  hunt->manager->Land_Blow(10.0f);
  hunt->health->Normal_Health_Dec();
  // Only the tenth blow counts: the first nine never passed through the manager, and the one sent
  // after the death is not taken.
  EXPECT_EQ(hunt->manager->blowsTaken, 1);
  EXPECT_EQ(Count(log, "the character is dead"), 1);
  // The checks fall at 3.9, 4.1, 5.9 and 6.1 s after the death, so the dialog comes at about 4 s
  // and the scene change at about 6 s.
  play(3.9);
  EXPECT_FALSE(hunt->fail->active_self());
  play(0.2);
  EXPECT_TRUE(hunt->fail->active_self());
  play(1.8);
  EXPECT_EQ(scene(), "GamePlay");
  play(0.2);
  EXPECT_EQ(scene(), "LevelComplet");
  EXPECT_EQ(engine.prefs().get_string(PrefsKeys::LevelEnd), "GameOver");
}

TEST_F(PlayerHealthTest, DamageThatIsNotANumberOrNegativeIsRefusedAndLogged) {
  hunt->OnFoot(true);
  eng::LogCapture log(eng::LogLevel::Warning);
  // Each bad value is tried both as a strike and as a blow landed directly, because the two are
  // separate ways into the manager.
  for (float bad : {kNaN, -5.0f}) {
    hunt->manager->getDamaged({{0, 0, 0}, bad});
    hunt->manager->Land_Blow(bad);
  }
  hunt->manager->Player_Health_Dec_Val = -10.0f;  // a set-up fault
  // The strike itself is valid here; only the manager's own amount is bad. The wait outlasts the
  // one-second delay, so a blow that was going to land would have done so, and a negative one
  // would have shown up as healing.
  hunt->manager->getDamaged({{1, 0, 0}, 12.0f});
  play(1.1);
  hunt->health->DecreaseHealth(kNaN);
  EXPECT_EQ(Count(log, "refused"), 5);
  EXPECT_EQ(hunt->manager->blowsTaken, 0);
  EXPECT_FLOAT_EQ(hunt->player->hitPoints, 100.0f);
  EXPECT_FLOAT_EQ(hunt->bar->value(), 100.0f);
}

TEST_F(PlayerHealthTest, TheDeathEventLogsGameOverAndFiresTheDeathTrigger) {
  eng::LogCapture log(eng::LogLevel::Info);
  // The event is raised without any blow before it, so the log line, the flag and the trigger must
  // all come from what listens to it.
  hunt->manager->onPlayerDeathEvent.raise();
  EXPECT_TRUE(log.contains("Game Over"));
  EXPECT_TRUE(hunt->manager->playerDied);
  EXPECT_TRUE(hunt->character->get_component<eng::Animator>()->get_trigger("Death"));
  // The constant has to equal the animator's hash of this exact name. Renaming the parameter means
  // changing the constant as well.
  EXPECT_EQ(PlayerAnimTag::Death, static_cast<int>(eng::Animator::hash("Death")));
}

TEST_F(PlayerHealthTest, TheCageHurtsTheFirstPersonPlayerOnlyForFlesh) {
  hunt->OnFoot(true);
  auto& cage = make("Cage").add_component<Cage_Player_Health>();
  // The cage has an amount of its own, separate from the manager's 10.
  cage.Player_Health_Dec_Val = 15.0f;
  frames(1);
  auto& shark = make("Shark");
  shark.set_tag("Flesh");
  auto& rock = make("Rock");
  eng::LogCapture log(eng::LogLevel::Info);
  // The trigger callback is called directly, so no bodies have to overlap in a physics step. The
  // untagged rock goes first and must leave the full 100 untouched.
  cage.on_trigger_enter(rock.add_component<eng::BoxCollider>());
  EXPECT_FLOAT_EQ(hunt->player->hitPoints, 100.0f);
  cage.on_trigger_enter(shark.add_component<eng::BoxCollider>());
  EXPECT_FLOAT_EQ(hunt->player->hitPoints, 85.0f);
  // The logged text is a fixed word run together with the name of the object that entered.
  EXPECT_TRUE(log.contains("shaerkShark"));
  EXPECT_FLOAT_EQ(hunt->bar->value(), 85.0f);
}

// The older bar: a step by level, dead at 0.1, the level failed once.
class OlderHealthBar : public test::EngineTest {
 protected:
  // Sets up two separate measures of health: a bar object that shrinks by its x scale, and a
  // slider that the wild animals' damage lowers. The static level flag is cleared first, since a
  // value left by an earlier test would satisfy the later check on it without any death.
  OlderHealthBar() {
    GameController::Level_End = false;
    engine.register_scene("LevelComplet", [](eng::Scene& s) { s.create("Results"); });
    manager = &make("LevelManager");
    game = &manager->add_component<GameController>();
    weapons = &make("FPS Weapons");
    owner = &make("FPS Player");
    health = &owner->add_component<PlayerHealth>();
    health->LevelManager = manager;
    health->FPS_Weapons = weapons;
    bar = &make("Bar");
    health->PlayerHealthBar = bar;
    auto& s = make("Slider");
    s.add_component<eng::ui::RectTransform>();
    slider = &s.add_component<eng::ui::Slider>();
    slider->set_value(1.0f);
    health->slider_ = slider;
    frames(1);
  }
  // The step by level shows up in the bar's width, so the tests read this and not the slider.
  float scale() const { return bar->transform().local_scale().x; }

  GameObject* manager = nullptr;
  GameController* game = nullptr;
  GameObject* weapons = nullptr;
  GameObject* owner = nullptr;
  GameObject* bar = nullptr;
  PlayerHealth* health = nullptr;
  eng::ui::Slider* slider = nullptr;
};

TEST_F(OlderHealthBar, TheStepFollowsTheLevel) {
  struct Case {
    int level;
    float step;
  } const cases[] = {{0, 0.0f}, {1, 0.2f}, {2, 0.2f},  {3, 0.3f},  {4, 0.3f},   {5, 0.2f},
                     {6, 0.1f}, {7, 0.1f}, {8, 0.15f}, {9, 0.15f}, {10, 0.15f}, {11, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Back to full width before each case, so every step is measured from 1.0. The largest, 0.3,
    // leaves 0.7, which keeps all the cases well away from the death limit. Levels 0 and 11 lie
    // outside the table's range and take nothing.
    bar->transform().set_local_scale(glm::vec3(1.0f));
    engine.prefs().set_int(PrefsKeys::Level, c.level);
    health->DecreaseHealth();
    EXPECT_NEAR(scale(), 1.0f - c.step, 1e-5f);
  }
}

TEST_F(OlderHealthBar, AtTheEndTheWeaponsGoTheLevelFailsOnceAndTheBarGoesTwoSecondsLater) {
  engine.prefs().set_int(PrefsKeys::Level, 3);  // 0.3 a step
  eng::LogCapture log(eng::LogLevel::Info);
  // The width goes 1.0, 0.7, 0.4, 0.1 in three calls. The other two find it at the limit and must
  // neither shrink it nor repeat the death.
  for (int i = 0; i < 5; ++i) health->DecreaseHealth();
  EXPECT_NEAR(scale(), 0.1f, 1e-5f) << "at 0.1 it is not lowered again";
  EXPECT_EQ(Count(log, "playerDie"), 1);
  EXPECT_FALSE(weapons->active_self());
  EXPECT_TRUE(GameController::Level_End);

  // The wild animals' slider: a blow that would heal is refused, the death runs once.
  engine.load_scene_now("Empty");
  frames(1);
  // The fixture's objects belonged to the scene just left, so the player is made anew. From here
  // on the manager, weapons and bar members must not be used.
  owner = &make("FPS Player");
  auto& player = owner->add_component<kit::FirstPersonPlayer>();
  // With the level controller and weapons left unset, the death has to run to its end without
  // them.
  auto& older = owner->add_component<PlayerHealth>();  // no level controller this time
  auto& s = make("Slider");
  s.add_component<eng::ui::RectTransform>();
  auto& wild = s.add_component<eng::ui::Slider>();
  wild.set_value(0.5f);
  older.slider_ = &wild;
  frames(1);
  older.DecreaseHealth_by_WildAnimals(-0.3f);
  older.DecreaseHealth_by_WildAnimals(kNaN);
  EXPECT_FLOAT_EQ(wild.value(), 0.5f);
  EXPECT_EQ(Count(log, "refused"), 2);
  // Two hits take the slider from 0.5 through 0.3 to 0.1, the limit. The third arrives after that
  // and must not cause another death.
  for (int i = 0; i < 3; ++i) older.DecreaseHealth_by_WildAnimals(0.2f);
  // The log has been capturing since the first half of the test, so the total of two is one death
  // there and one here.
  EXPECT_EQ(Count(log, "playerDie"), 2) << "once for this bar";
  EXPECT_TRUE(player.dead) << "told \"Die\"";
  EXPECT_FALSE(older.One_Time_Sound);
  // About 1.9 s and then 2.1 s after the death, on either side of the two-second removal. In this
  // half it is the player's own object that goes inactive.
  frames(int(1.9 * 60));
  EXPECT_TRUE(owner->active_self());
  frames(int(0.2 * 60));
  EXPECT_FALSE(owner->active_self());
}

}  // namespace
