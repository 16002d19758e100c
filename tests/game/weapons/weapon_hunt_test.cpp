// The hunter's weapons as the hunt ships them: the real "GamePlay" scene
// with the rig armed from weapons.json, played through SDL events into the
// engine loop (keys, and fingers on the on-screen buttons): the scope's
// first press, the sprint clips on the weapon pivot, and a shell-by-shell
// reload that hands the weapon back with its last shell.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "content/scenes/gameplay.h"
#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/platform/sdl_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/slider.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/player_input.h"
#include "kits/player/touch_controls.h"
#include "support/hunt_scene.h"

namespace {

constexpr glm::ivec2 kScreen{1280, 720};
// One simulated step. The tests count time in these frames, so their tolerances are given as
// multiples of it.
constexpr double kFrame = 1.0 / 60.0;

// Each test gets its own engine and a freshly started level 1. The constructor starts the hunt,
// answers the objective dialogue and waits; the helpers then push SDL events and step frames,
// because an event has no effect until a frame runs.
class HuntWeapons : public ::testing::Test {
 protected:
  HuntWeapons() {
    test::use_sdl_input(engine, kScreen);
    test::own_every_weapon(engine);  // any weapon can be taken
    test::register_hunt(engine);
    test::start_hunt(engine, 1);
    run(0.1);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();
    run(2.5);  // reloads and draws wait out the level's first two seconds
    eng::GameObject* holder = engine.find("Weapons");
    // Without a holder the switcher stays null, so the tests assert it first; `draw` uses it
    // unchecked.
    switcher = holder ? holder->get_component<kit::FpsWeaponSwitcher>() : nullptr;
  }
  // The body runs before the members are destroyed, so `engine` is still alive to let go of its
  // input source.
  ~HuntWeapons() override { engine.input().set_source(nullptr); }

  // The added half rounds to the nearest frame, as a quotient like 5.9999 would otherwise lose
  // one: 0.1 s is 6 frames, 2.5 s is 150, and `run(kFrame)` is exactly one.
  void run(double seconds) { engine.run_frames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

  WeaponBehavior* current() const {
    return switcher ? dynamic_cast<WeaponBehavior*>(switcher->CurrentWeapon()) : nullptr;
  }

  // SDL_PushEvent returns 1 when the event is queued, 0 when it is filtered out and a negative
  // number on error, so only 1 passes. SDL copies the event, so the local may go.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    push(e);
  }
  // Down and up fall in separate frames, so the key is seen held for one of them. A tap therefore
  // costs two frames, which the reload test subtracts again.
  void tap(SDL_Scancode sc) {
    key(sc, true);
    run(kFrame);
    key(sc, false);
    run(kFrame);
  }
  // A finger down and up again on the on-screen button captioned as the
  // player sees it, wherever the layout put it.
  void touch(const eng::Ref<kit::TouchButton>& button) {
    ASSERT_TRUE(button && button->is_active_and_enabled());
    auto* events = engine.find_object_of_type<eng::ui::EventSystem>();
    ASSERT_NE(events, nullptr);
    // The ray may strike a child of the button, so the hit object's parents are climbed until the
    // button or the root is reached.
    auto on_button = [&](glm::vec2 p) {
      for (eng::GameObject* o = events->raycast(p); o; o = o->parent())
        if (o == &button->game_object()) return true;
      return false;
    };
    // A negative x means nothing found yet, and both loops stop on the first hit. Probes sit 8
    // pixels apart starting at 4, so 160 by 90 points cover the screen.
    glm::vec2 at{-1.0f};
    for (float y = 4; y < kScreen.y && at.x < 0; y += 8)
      for (float x = 4; x < kScreen.x && at.x < 0; x += 8)
        if (on_button({x, y})) at = {x, y};
    ASSERT_GE(at.x, 0.0f) << "the button is nowhere on the screen";
    SDL_Event e{};
    // Down and up carry the same touch and finger ids, so they read as one contact.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / kScreen.x;
    // SDL gives finger positions as fractions of the window with y running down, while the
    // layout's y runs up: a point at y = 180 of 720 is sent as 0.75.
    e.tfinger.y = 1.0f - at.y / kScreen.y;
    e.type = SDL_FINGERDOWN;
    push(e);
    run(kFrame);
    e.type = SDL_FINGERUP;
    push(e);
    run(kFrame);
  }
  // Draws the weapon in `slot` with its number key and waits for it.
  WeaponBehavior* draw(int slot) {
    // Slot 0 is the 1 key, and the scancodes for 1 to 9 follow one another, so the slot must lie
    // in 0 to 8. A weapon already in hand gets no key press.
    if (switcher->currentWeapon != slot) tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + slot));
    run(1.2);
    return current();
  }
  // The first null weapon ends the search. Returns -1 when no weapon has the name, so callers
  // check what `draw` gave them.
  int slot_of(const std::string& name) const {
    for (int i = 0; switcher && switcher->weapon(i); ++i)
      if (auto* w = dynamic_cast<WeaponBehavior*>(switcher->weapon(i)); w->weaponName == name)
        return i;
    return -1;
  }

  eng::Engine engine;
  kit::FpsWeaponSwitcher* switcher = nullptr;
};

// --- The scope ----------------------------------------------------------------

// Whether `under` is drawn before `over`: by its canvas's sort order, and
// within one canvas by the order of its objects.
bool DrawnUnder(eng::GameObject& under, eng::GameObject& over) {
  auto* a = under.get_component_in_parent<eng::ui::Canvas>();
  auto* b = over.get_component_in_parent<eng::ui::Canvas>();
  if (!a || !b) return false;
  // Two canvases with equal sort orders count as not under, since nothing here settles which is
  // drawn first.
  if (a != b) return a->sort_order < b->sort_order;
  int order = 0, ia = -1, ib = -1;
  // Numbers the tree parent first, then children in order: a canvas is 0, its first child 1, that
  // child's own child 2, the next child 3. A higher number is drawn later. It is a std::function
  // so that it can call itself.
  std::function<void(eng::GameObject&)> walk = [&](eng::GameObject& o) {
    if (&o == &under) ia = order;
    if (&o == &over) ib = order;
    ++order;
    for (eng::GameObject* c : o.children()) walk(*c);
  };
  walk(a->game_object());
  // An index still at -1 was not met in the walk, and then the answer is false.
  return ia >= 0 && ib >= 0 && ia < ib;
}

// Both ways of pressing go through the same open, zoom and close cycle. After that the scope is
// hidden by other means, to check that the next press still opens it.
TEST_F(HuntWeapons, TheFirstPressOfTheScopeShowsItOnTheButtonAndOnZ) {
  ASSERT_NE(switcher, nullptr);
  WeaponBehavior* sniper = current();
  ASSERT_TRUE(sniper && sniper->isSniper) << "the hunt opens with the sniper rifle";
  eng::GameObject* overlay = switcher->Crosshair.get();
  ASSERT_TRUE(overlay && switcher->mainSlider);
  eng::GameObject& slider = switcher->mainSlider->game_object();
  auto* touch_controls = engine.find_object_of_type<kit::TouchControls>();
  ASSERT_NE(touch_controls, nullptr);
  const struct {
    const char* how;
    std::function<void()> press;
  } presses[] = {
      {"the SCOPE button", [&] { touch(touch_controls->scope); }},
      {"the Z key", [&] { tap(SDL_SCANCODE_Z); }},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.how);
    // Each pass must leave the scope hidden, or the next way's first press would close it instead.
    ASSERT_FALSE(overlay->active_self());
    p.press();
    EXPECT_TRUE(overlay->active_self()) << "the first press shows the scope";
    EXPECT_TRUE(slider.active_self()) << "with its zoom slider";
    for (eng::GameObject* control :
         {&touch_controls->scope->game_object(), &touch_controls->fire->game_object(), &slider})
      EXPECT_TRUE(DrawnUnder(*overlay, *control))
          << control->name() << " stays in sight over the scope's dark edges";
    switcher->mainSlider->set_value(2.0f);
    run(0.5);
    EXPECT_LT(sniper->FPScamera->field_of_view, sniper->fovTemp) << "the slider zooms";
    p.press();
    EXPECT_FALSE(overlay->active_self()) << "the second press puts it away";
    EXPECT_FALSE(slider.active_self());
    // The view must be back at exactly its unzoomed value within the frames of the press itself;
    // no time is given for easing.
    EXPECT_FLOAT_EQ(sniper->FPScamera->field_of_view, sniper->fovTemp) << "and the zoom with it";
  }
  // Put away by something else (a weapon switch), one press brings it back.
  tap(SDL_SCANCODE_Z);
  ASSERT_TRUE(overlay->active_self());
  // Hidden without a key press: if the toggle still remembered the scope as open, the next press
  // would only close it.
  switcher->HideScope();
  tap(SDL_SCANCODE_Z);
  EXPECT_TRUE(overlay->active_self()) << "a press after the scope was hidden for the player";
  // Taking the character's body puts the rig away, scope and all.
  GameController::Instance->SwitchControls();
  run(kFrame);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_FALSE(slider.active_self());
  // Switches back, so that the rig is in use again for the rifle below.
  GameController::Instance->SwitchControls();
  run(0.5);
  // A weapon without a scope ignores the key.
  WeaponBehavior* rifle = draw(slot_of("m4"));
  ASSERT_TRUE(rifle && !rifle->isSniper);
  tap(SDL_SCANCODE_Z);
  EXPECT_FALSE(overlay->active_self());
}

// --- The sprint clips -----------------------------------------------------------

TEST_F(HuntWeapons, SprintingPlaysTheSprintClipOnThePivotAndHoldsTheFireModeButton) {
  ASSERT_NE(switcher, nullptr);
  eng::GameObject* pivot = engine.find("Weapon Pivot");
  ASSERT_NE(pivot, nullptr);
  auto* clips = pivot->get_component<eng::Animation>();
  ASSERT_NE(clips, nullptr);
  const struct {
    const char* weapon;
    const char* clip;
  } cases[] = {{"mp5", "RifleSprinting"}, {"pistol", "PistolSprinting"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weapon);
    WeaponBehavior* w = draw(slot_of(c.weapon));
    ASSERT_TRUE(w && w->weaponName == c.weapon);
    eng::AnimationState* sprint = clips->state(c.clip);
    ASSERT_NE(sprint, nullptr);
    const float before = switcher->sprintSwitchTime;
    const bool semi = w->semiAuto;
    // Held with `key` rather than tapped, so the run lasts through the 36 frames that follow.
    key(SDL_SCANCODE_LSHIFT, true);
    key(SDL_SCANCODE_W, true);
    run(0.6);
    EXPECT_TRUE(clips->is_playing(c.clip)) << "the weapon swings low for the run";
    EXPECT_GT(sprint->speed, 0.0f);
    // The same 0.35 mark is used both ways: the clip must pass it during the run and be back below
    // it a second after.
    EXPECT_GT(sprint->normalized_time(), 0.35f);
    EXPECT_GT(switcher->sprintSwitchTime, before) << "the switcher hears when the sprint began";
    const float into_sprint = switcher->sprintSwitchTime;
    key(SDL_SCANCODE_LSHIFT, false);
    key(SDL_SCANCODE_W, false);
    run(kFrame);
    // B arrives one frame after the sprint keys are let go, while the clip is still running
    // backwards.
    tap(SDL_SCANCODE_B);
    EXPECT_EQ(w->semiAuto, semi) << "no fire-mode change while the weapon comes up from the run";
    EXPECT_LT(sprint->speed, 0.0f) << "it comes back up out of it";
    EXPECT_GT(switcher->sprintSwitchTime, into_sprint);
    run(1.0);
    EXPECT_LT(sprint->normalized_time(), 0.35f);
    // Only a weapon with selectable modes can show that the key works again.
    if (w->fireModeSelectable) {
      tap(SDL_SCANCODE_B);
      EXPECT_NE(w->semiAuto, semi) << "the fire mode changes once the weapon is up";
    }
  }
}

// --- Shell by shell -------------------------------------------------------------

TEST_F(HuntWeapons, AShellReloadIsReadyTheMomentTheLastShellIsIn) {
  ASSERT_NE(switcher, nullptr);
  WeaponBehavior* shotgun = draw(slot_of("shotgun"));
  ASSERT_TRUE(shotgun && !shotgun->magazineWeapon());
  ASSERT_EQ(shotgun->bulletsToReload, 1);
  // Three shells short, so the chain has a first, a middle and a last shell.
  shotgun->bulletsLeft = shotgun->bulletsPerClip - 3;
  const int spare = shotgun->ammo;
  tap(SDL_SCANCODE_R);
  // The tap has already run two frames, so the press lies that far back.
  const double pressed = engine.time().time() - 2 * kFrame;
  EXPECT_EQ(shotgun->bulletsLeft, shotgun->bulletsPerClip - 2) << "the first shell at once";
  // The time limit makes a stalled chain fail the assertion below instead of looping forever.
  while (shotgun->bulletsLeft < shotgun->bulletsPerClip &&
         engine.time().time() - pressed < 4 * shotgun->reloadTime)
    run(kFrame);
  ASSERT_EQ(shotgun->bulletsLeft, shotgun->bulletsPerClip);
  // Three shells take two waits, as the first goes in at once: they land at 0, 1 and 2 reload
  // times. The tolerance is three frames, 0.05 s.
  EXPECT_NEAR(engine.time().time() - pressed, 2 * shotgun->reloadTime, 3 * kFrame)
      << "then one shell per reload time";
  EXPECT_EQ(shotgun->ammo, spare - 3);
  run(kFrame);
  EXPECT_FALSE(shotgun->reloadRunning()) << "full: nothing left to load";
  // Fired one frame after the tube is full, so any wait left over from the reload would show as a
  // refusal.
  EXPECT_TRUE(shotgun->Fire()) << shotgun->lastRefusal();
}

}  // namespace
