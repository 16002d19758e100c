// The hunter's rig as the shipped "GamePlay" scene builds it (the weapons
// armed from weapons.json), driven by SDL key events through the engine's
// input, as a desktop player drives it: the weapon button during a reload,
// the off-hand grenade, the flashlight, the weapons' shade and the view
// over a world re-centre.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/scenes/gameplay.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/sdl_input.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "game/animals/Animal.h"
#include "game/flow/GameController.h"
#include "game/flow/PrefsKeys.h"
#include "game/weapons/CameraControl.h"
#include "game/weapons/WeaponBehavior.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"
#include "kits/player/first_person_player.h"
#include "kits/player/touch_controls.h"
#include "support/hunt_scene.h"
#include "support/sdl_keys.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

class HuntRig : public ::testing::Test {
 protected:
  HuntRig() {
    test::use_sdl_input(engine, {1280, 720});
    test::own_every_weapon(engine);  // any weapon can be taken
    test::register_hunt(engine);
    test::start_hunt(engine, 1);
    engine.run_frames(3, kFrame);
    GameController::Instance->ObjectiveDialogueOk_Button_Click();  // first person
    Run(2.5);  // past the first two seconds, when weapons come up without a draw
    fps = engine.find_object_of_type<kit::FirstPersonPlayer>();
    switcher = fps->weapons.get();
  }
  ~HuntRig() override { engine.input().set_source(nullptr); }

  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += kFrame) engine.step(kFrame);
  }
  static void Key(SDL_Scancode sc, bool down) { test::push_key(sc, down); }
  void Tap(SDL_Scancode sc) {
    Key(sc, true);
    engine.step(kFrame);
    Key(sc, false);
    engine.step(kFrame);
  }

  // A fingertip down and up again at a point of the screen (SDL's touch
  // positions run 0..1 from the top left).
  void Touch(glm::vec2 at) {
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event e{};
      e.type = type;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 1;
      e.tfinger.x = at.x;
      e.tfinger.y = at.y;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
      engine.step(kFrame);
    }
    engine.step(kFrame);
  }
  // An on-screen button tapped as on a phone: a first finger on the screen
  // brings the controls back after the keyboard put them away.
  void TapButton(kit::TouchControls& controls, const eng::GameObject& button) {
    if (!controls.shown()) Touch({0.25f, 0.2f});
    ASSERT_TRUE(controls.shown());
    kit::ScreenPlacement at = kit::ScreenPlacement::of(button);
    ASSERT_TRUE(at.valid) << button.name();
    Touch({at.center.x / 1280.0f, 1.0f - at.center.y / 720.0f});
  }

  WeaponBehavior* Weapon(const std::string& name) const {
    for (eng::GameObject* o : switcher->weapons())
      if (auto* w = o->get_component<WeaponBehavior>(); w && w->weaponName == name) return w;
    return nullptr;
  }
  WeaponBehavior* Current() const {
    eng::GameObject* o = switcher->CurrentWeaponObject();
    return o ? o->get_component<WeaponBehavior>() : nullptr;
  }
  // Takes a weapon by its number key (slots 0-8 are the keys 1-9) and waits
  // until it is up.
  void Draw(const std::string& name) {
    WeaponBehavior* w = Weapon(name);
    ASSERT_TRUE(w);
    if (Current() == w) return;
    ASSERT_LT(w->weaponNumber, 9);
    Tap(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + w->weaponNumber));
    Run(switcher->switchTime + w->readyTime + 0.1);
    ASSERT_EQ(Current(), w);
  }

  eng::Engine engine;
  kit::FirstPersonPlayer* fps = nullptr;
  kit::FpsWeaponSwitcher* switcher = nullptr;
};

TEST_F(HuntRig, TheWeaponButtonGoesWhileAReloadRunsAndComesBackWithTheMagazine) {
  WeaponBehavior* sniper = Current();
  ASSERT_TRUE(sniper);
  ASSERT_EQ(sniper->weaponName, "sniper");
  auto* touch = engine.find_object_of_type<kit::TouchControls>();
  ASSERT_TRUE(touch && touch->next_weapon);
  eng::GameObject& button = touch->next_weapon->game_object();
  ASSERT_TRUE(button.active_in_hierarchy());

  // A full magazine refuses the reload: the button stays.
  Tap(SDL_SCANCODE_R);
  EXPECT_FALSE(sniper->reloadRunning());
  EXPECT_TRUE(button.active_self());

  sniper->bulletsLeft = 2;
  Tap(SDL_SCANCODE_R);
  Run(0.5);
  EXPECT_TRUE(sniper->reloadRunning());
  EXPECT_FALSE(button.active_self());

  Run(sniper->reloadTime);
  EXPECT_FALSE(sniper->reloadRunning());
  EXPECT_EQ(sniper->bulletsLeft, sniper->bulletsPerClip);
  EXPECT_TRUE(button.active_self());
}

TEST_F(HuntRig, GThrowsAGrenadeOffHandThatHurtsWhatIsInReachAndTheRifleComesBack) {
  WeaponBehavior* sniper = Current();
  WeaponBehavior* grenade = Weapon("grenade");
  ASSERT_TRUE(sniper && grenade);
  ASSERT_EQ(switcher->grenadeWeapon, grenade->weaponNumber);
  auto* pool = kit::TarnObjectPool::find(engine);
  ASSERT_TRUE(pool);
  const int entry = grenade->projectilePoolIndex;
  ASSERT_GT(entry, 0);
  const int grenades = grenade->ammo;

  // The pin comes out while G is held, the grenade in the off hand.
  Key(SDL_SCANCODE_G, true);
  Run(0.4);
  EXPECT_EQ(Current(), grenade);
  EXPECT_TRUE(switcher->offhandThrowActive);
  EXPECT_TRUE(switcher->pullGrenadeState);
  EXPECT_TRUE(grenade->pullAnimState);
  EXPECT_EQ(pool->active_count(entry), 0);
  // Other weapons cannot be taken mid-throw.
  Tap(SDL_SCANCODE_2);
  EXPECT_EQ(Current(), grenade);

  // Let go: it leaves the hand and flies.
  Key(SDL_SCANCODE_G, false);
  kit::GrenadeObject* thrown = nullptr;
  for (int i = 0; i < 120 && !thrown; ++i) {
    engine.step(kFrame);
    for (const auto& o : pool->objRegistry[entry].objects)
      if (o && o->active_self()) thrown = o->get_component<kit::GrenadeObject>();
  }
  ASSERT_TRUE(thrown) << "no grenade left the pool";
  EXPECT_FALSE(switcher->pullGrenadeState);
  EXPECT_EQ(grenade->ammo, grenades - 1);
  auto* body = thrown->game_object().get_component<eng::Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_GT(glm::length(body->velocity()), 5.0f);

  // The rifle is back in hand soon after, drawn quicker than from the holster.
  Run(grenade->releaseTime + switcher->switchTime + 0.1);
  EXPECT_EQ(Current(), sniper);
  EXPECT_FALSE(switcher->offhandThrowActive);
  EXPECT_FALSE(switcher->throwing());
  EXPECT_FLOAT_EQ(sniper->readyTimeAmt, sniper->readyTime * sniper->offhandThrowReadyMod);
  ASSERT_FALSE(thrown->exploded());

  // Just before it goes off, one animal stands by it and one well away.
  std::vector<Animal*> animals;
  for (Animal* a : engine.find_objects_of_type<Animal>())
    if (a->life > 50.0f && !a->death()) animals.push_back(a);
  ASSERT_GE(animals.size(), 2u);
  Animal* near = animals[0];
  Animal* far = animals[1];
  const float near_before = near->life, far_before = far->life;
  while (!thrown->exploded() && engine.time().time() < 60.0) {
    const glm::vec3 at = thrown->transform().position();
    near->transform().set_position(at + glm::vec3(thrown->radius * 0.4f, 0.0f, 0.0f));
    far->transform().set_position(at + glm::vec3(thrown->radius * 3.0f, 0.0f, 0.0f));
    engine.step(kFrame);
  }
  ASSERT_TRUE(thrown->exploded());
  // Seen going off where it lay: dust and smoke thrown up there.
  for (eng::ParticleSystem* cloud : {thrown->blastDust.get(), thrown->blastSmoke.get()}) {
    ASSERT_TRUE(cloud);
    EXPECT_GT(cloud->particle_count(), 0);
    EXPECT_LT(glm::distance(cloud->transform().position(), thrown->transform().position()), 0.01f);
  }
  const float near_life = near->life, far_life = far->life;
  engine.step(kFrame);
  EXPECT_LT(near_life, near_before) << "the blast missed the animal beside it";
  EXPECT_EQ(far_life, far_before) << "the blast reached beyond its radius";
}

// Taking the character in the middle of a weapon switch or a throw puts the
// rig away with it; the hunter comes back with a weapon he can use, and no
// grenade leaves the hand by itself.
TEST_F(HuntRig, TakingTheCharacterMidSwitchOrMidThrowLeavesTheWeaponsUsable) {
  WeaponBehavior* sniper = Current();
  WeaponBehavior* pistol = Weapon("pistol");
  WeaponBehavior* grenade = Weapon("grenade");
  ASSERT_TRUE(sniper && pistol && grenade);
  struct Case {
    const char* name;
    SDL_Scancode key;
    WeaponBehavior* back;  // in hand once he returns
  } cases[] = {{"mid-switch", SDL_SCANCODE_2, pistol}, {"mid-throw", SDL_SCANCODE_G, pistol}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int grenades = grenade->ammo;
    Key(c.key, true);
    Run(0.1);
    GameController::Instance->SwitchControls();  // to the character
    Key(c.key, false);
    Run(0.5);
    GameController::Instance->SwitchControls();  // and back
    Run(1.5);
    EXPECT_FALSE(switcher->switching);
    EXPECT_FALSE(switcher->throwing());
    EXPECT_FALSE(switcher->offhandThrowActive);
    EXPECT_EQ(Current(), c.back);
    EXPECT_EQ(grenade->ammo, grenades);
  }
  Draw("sniper");  // a switch still goes through
}

TEST_F(HuntRig, FAndTheLightButtonTurnTheLampOnAndOffOnTheWeaponsThatCarryOne) {
  struct Case {
    const char* weapon;
    bool lamp;
  } cases[] = {
      {"sniper", true}, {"pistol", true}, {"mp5", true}, {"shotgun", false}, {"knife", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weapon);
    Draw(c.weapon);
    WeaponBehavior* w = Current();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->useLight, c.lamp);
    if (!c.lamp) {
      EXPECT_FALSE(w->spot);
      Tap(SDL_SCANCODE_F);
      EXPECT_FALSE(w->lightOn);
      continue;
    }
    ASSERT_TRUE(w->spot && w->point && w->lightConeMesh && w->lightBaseObj);
    EXPECT_FALSE(w->spot->enabled());
    Tap(SDL_SCANCODE_F);
    EXPECT_TRUE(w->lightOn);
    EXPECT_TRUE(w->spot->is_active_and_enabled());
    EXPECT_TRUE(w->point->is_active_and_enabled());
    EXPECT_TRUE(w->lightConeMesh->is_active_and_enabled());
    // The beam goes where the hunter looks.
    const glm::vec3 look = fps->mainCamera->transform().forward();
    EXPECT_GT(glm::dot(w->spot->transform().forward(), look), 0.9f);
    // Holstered and drawn again it is still on; the LIGHT button puts it out.
    Draw("knife");
    Draw(c.weapon);
    EXPECT_TRUE(w->spot->is_active_and_enabled());
    auto* touch = engine.find_object_of_type<kit::TouchControls>();
    ASSERT_TRUE(touch && touch->flashlight);
    TapButton(*touch, touch->flashlight->game_object());
    EXPECT_FALSE(w->lightOn);
    EXPECT_FALSE(w->spot->enabled());
    EXPECT_FALSE(w->point->enabled());
    EXPECT_FALSE(w->lightConeMesh->enabled());
  }
}

TEST_F(HuntRig, EveryWeaponShadesWithTheSwitchersColour) {
  const eng::Color dusk{0.2f, 0.25f, 0.4f, 1.0f};
  switcher->shadeColor = dusk;
  Draw("pistol");
  WeaponBehavior* pistol = Current();
  EXPECT_EQ(pistol->shadeColor, dusk);
  // In the shadow the model darkens to that colour.
  pistol->shadeWeapon = pistol->manualShadingMode = pistol->shaded = true;
  Run(2.0);
  auto* model = pistol->weaponMesh->get_component<eng::MeshRenderer>();
  ASSERT_TRUE(model);
  const eng::Color tint = model->material().get_color("_Color");
  EXPECT_NEAR(tint.r, dusk.r, 0.02f);
  EXPECT_NEAR(tint.b, dusk.b, 0.02f);
}

// A re-centre moves the world and the player together: the view stays on
// him and keeps its smoothing, where a teleport of the player alone is a
// forced move that drops the smoothing for a while.
TEST_F(HuntRig, AWorldReCentreKeepsTheViewOnThePlayerAndItsSmoothing) {
  auto* view = fps->mainCamera->get_component<CameraControl>();
  ASSERT_TRUE(view);
  eng::Transform& player = fps->game_object().transform();
  for (bool recentre : {false, true}) {
    SCOPED_TRACE(recentre ? "re-centred" : "teleported");
    Run(1.0);
    const float smoothing = view->lerpSpeedAmt;
    ASSERT_GT(smoothing, 0.0f);
    player.set_position(player.position() + glm::vec3(40.0f, 0.0f, 25.0f));
    if (recentre) view->WorldRecentred();
    engine.step(kFrame);
    EXPECT_LT(glm::distance(view->tempLerpPos, view->targetPos), 0.01f);
    Run(0.3);
    EXPECT_EQ(view->lerpSpeedAmt, recentre ? smoothing : 0.0f);
  }
}

}  // namespace
