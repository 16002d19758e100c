// The weapon's trigger: the fire gate and each reason it refuses a shot,
// automatic fire on the audio clock's beat and its restart after a pause,
// slow motion, the fire modes and bursts, the view kick by pose, the scope.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/weapons/weapon_fixture.h"
#include "kits/fps/pooled_objects.h"
#include "kits/fps/tarn_object_pool.h"

namespace {

using test::kFrame;

// Adds nothing to the shared rig; it gives the plain tests a suite name of their own, and each
// test still gets a freshly built rig.
class WeaponFire : public test::WeaponTest {};

// --- The gate --------------------------------------------------------------

struct Refusal {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Runs on a settled weapon that would otherwise fire, so what it changes is what closes the
  // gate. It may fire shots or run frames itself.
  std::function<void(test::WeaponTest&)> arrange;
  // Compared with lastRefusal() as exact text, so rewording a message in the weapon breaks its
  // case here.
  const char* reason;
};

// WithParamInterface adds only the parameter, because WeaponTest already brings the test base
// class; TestWithParam would bring in a second one.
class FireGateRefuses : public test::WeaponTest, public ::testing::WithParamInterface<Refusal> {};

// Fire() is called directly, with no frame in between, so flags set by arrange reach the gate
// before the rig can write over them.
TEST_P(FireGateRefuses, WithItsReasonAndNoShot) {
  const Refusal& c = GetParam();
  settle();
  c.arrange(*this);
  // The counters are read after arrange, because several cases fire a real shot to set themselves
  // up. Only the refused call may leave them unchanged.
  const int shots = weapon->shotsFired();
  const int left = weapon->bulletsLeft, ammo = weapon->ammo;
  EXPECT_FALSE(weapon->Fire());
  EXPECT_STREQ(weapon->lastRefusal(), c.reason);
  EXPECT_EQ(weapon->shotsFired(), shots);
  EXPECT_EQ(weapon->bulletsLeft, left);
  EXPECT_EQ(weapon->ammo, ammo);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, FireGateRefuses,
    ::testing::Values(
        Refusal{"EmptyMagazine", [](test::WeaponTest& t) { t.weapon->bulletsLeft = 0; },
                "empty magazine"},
        Refusal{"NoAmmunitionWithoutReload",
                [](test::WeaponTest& t) {
                  t.weapon->doReload = false;
                  t.weapon->ammo = 0;
                },
                "no ammunition"},
        Refusal{"SemiAutomaticHeld",
                [](test::WeaponTest& t) {
                  // The trigger has to be held through real frames so that the weapon's own update
                  // spends the one shot of this pull. The later direct Fire() then finds it still
                  // held.
                  t.weapon->semiAuto = true;
                  t.controls.fire = true;
                  t.run(0.1);  // the held trigger fired once
                },
                "semi-automatic: release the trigger"},
        Refusal{"CameraRotating",
                [](test::WeaponTest& t) {
                  t.rig.camera->get_component<CameraControl>()->rotating = true;
                },
                "camera rotating"},
        Refusal{"UnderWater",
                [](test::WeaponTest& t) {
                  t.weapon->fireableUnderwater = false;
                  t.move->holdingBreath = true;
                },
                "under water"},
        Refusal{"MagazineReloading", [](test::WeaponTest& t) { t.sights->reloading = true; },
                "reloading"},
        Refusal{"ShellsStillLoading",
                [](test::WeaponTest& t) {
                  // Loading one cartridge at a time is what turns the refusal from "reloading"
                  // into "loading shells". Two batches are then two cartridges, and the single one
                  // in the magazine falls short of that.
                  t.weapon->bulletsToReload = 1;
                  t.weapon->bulletsLeft = 1;  // fewer than two batches in
                  t.sights->reloading = true;
                },
                "loading shells"},
        Refusal{"PoseCannotShoot", [](test::WeaponTest& t) { t.weapon->canShoot = false; },
                "pose: cannot shoot"},
        Refusal{"Switching", [](test::WeaponTest& t) { t.switcher->switching = true; },
                "switching weapons"},
        Refusal{"RecoveringFromSprint",
                [](test::WeaponTest& t) { t.weapon->recoveryTime = static_cast<float>(t.now()); },
                "recovering from a sprint"},
        Refusal{"DrawingTheWeapon",
                [](test::WeaponTest& t) { t.weapon->startTime = static_cast<float>(t.now()); },
                "drawing the weapon"},
        Refusal{"FireRate", [](test::WeaponTest& t) { EXPECT_TRUE(t.weapon->Fire()); },
                "fire rate"},
        Refusal{"SlowMotionGameTime",
                [](test::WeaponTest& t) {
                  // The scale is set before the shot so that both clocks run from it at different
                  // speeds. With a rate of 0.097 s, 0.8 of it is 0.078 s: the audio clock has
                  // passed that after five frames, while game time has not.
                  t.set_time_scale(0.5f);
                  EXPECT_TRUE(t.weapon->Fire());
                  // 0.083 s of audio clock (past 0.8 of the rate) but only
                  // 0.042 s of game time.
                  t.step(5);
                },
                "fire rate (slow motion)"},
        Refusal{"NotYetScheduled",
                [](test::WeaponTest& t) {
                  // One millisecond is far less than the 14 ms that still separate 0.083 s from
                  // the beat at 0.097 s, so the shot is too early to be placed on the clock.
                  t.weapon->schedulingTime = 0.001;
                  EXPECT_TRUE(t.weapon->Fire());
                  t.step(5);  // 0.083 s: past 0.8 of the rate, before the beat
                },
                "not yet scheduled"}),
    [](const auto& info) { return std::string(info.param.name); });

// With a magazine, a shot takes bulletsLeft from 30 to 29 and leaves the supply at 90. With
// doReload off, the next one takes the supply from 90 to 89. The 0.2 s between them clears the
// 0.097 s fire rate.
TEST_F(WeaponFire, AnOpenGateSpendsOneCartridgePerShot) {
  settle();
  ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
  EXPECT_EQ(weapon->bulletsLeft, 29);
  EXPECT_EQ(weapon->ammo, 90);
  weapon->doReload = false;
  run(0.2);
  ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
  EXPECT_EQ(weapon->ammo, 89) << "a weapon without a magazine fires from its supply";
}

// --- Automatic fire on the audio clock ---------------------------------------

TEST_F(WeaponFire, AutomaticFireKeepsTheBeatAndRestartsAfterAPause) {
  settle();
  controls.fire = true;
  run(1.5);
  controls.fire = false;
  // A copy, since the list grows during the second hold. Its size later serves as the index of the
  // first shot after the pause.
  const auto first = weapon->shotSounds();
  // At 0.097 s a shot, 1.5 s has room for about fifteen; fourteen leaves a little slack for the
  // start.
  ASSERT_GE(first.size(), 14u);
  for (size_t i = 1; i < first.size(); ++i) {
    EXPECT_TRUE(first[i].scheduled);
    // The tolerance is far below a frame's 17 ms, so this passes only if each time is built from
    // the previous beat and not from the frame that fired it. The rate is a float, so it is
    // widened here rather than written as 0.097, which would differ by more than the tolerance.
    EXPECT_NEAR(first[i].at - first[i - 1].at, double(weapon->fireRate), 1e-12) << "shot " << i;
  }
  run(0.5);
  // The trigger again: the first shot starts the beat at the clock's time.
  double pressed_at = 0.0;
  // Replacing the hook drops the fixture's own, so apply_controls() must be called here or the
  // trigger never reaches the input. The hand updates before the weapon, so this reads the clock
  // in the same frame in which the weapon sees the press. Zero means that no press has been seen
  // yet.
  hand->each_frame = [&] {
    apply_controls();
    if (controls.fire && pressed_at == 0.0) pressed_at = weapon->audioTime();
  };
  controls.fire = true;
  run(0.5);
  const auto all = weapon->shotSounds();
  ASSERT_GT(all.size(), first.size() + 3);
  const auto restart = all[first.size()];
  EXPECT_DOUBLE_EQ(restart.at, pressed_at);
  // Half a second of release has to show as a gap. A beat carried on through the pause would leave
  // only 0.097 s between the two shots.
  EXPECT_GT(restart.at - first.back().at, 0.097 + 0.3);
  for (size_t i = first.size() + 1; i < all.size(); ++i)
    EXPECT_NEAR(all[i].at - all[i - 1].at, double(weapon->fireRate), 1e-12);
  // The magazine emptied by exactly the shots that left.
  EXPECT_EQ(weapon->bulletsLeft, 30 - static_cast<int>(all.size()));
}

// At a quarter speed, 120 frames are 2 s of real time but 0.5 s of game time, enough for about
// five shots at 0.097 s each; three are asked for.
TEST_F(WeaponFire, SlowMotionLimitsByGameTimeAndPlaysTheSoundAtOnce) {
  settle();
  engine.time().set_time_scale(0.25f);
  std::vector<double> game_times;
  int seen = 0;
  hand->each_frame = [&] { apply_controls(); };
  controls.fire = true;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    // Polling after each frame catches shots one by one, because a frame advances game time by
    // only about 4 ms, well under the fire rate.
    if (weapon->shotsFired() != seen) {
      seen = weapon->shotsFired();
      game_times.push_back(now());
    }
  }
  ASSERT_GE(game_times.size(), 3u);
  for (size_t i = 1; i < game_times.size(); ++i)
    EXPECT_GE(game_times[i] - game_times[i - 1], 0.097 - 1e-6) << "game time between shots";
  for (const auto& s : weapon->shotSounds()) EXPECT_FALSE(s.scheduled);
  // Real time (the audio clock) between shots is four times as long.
  const auto& sounds = weapon->shotSounds();
  // 0.097 s of game time is 0.388 s on the audio clock. One frame is allowed off, since shots
  // start on frame boundaries.
  EXPECT_GE(sounds[1].at - sounds[0].at, 0.097 * 4 - kFrame);
}

// --- Fire modes ------------------------------------------------------------

struct ModeCycle {
  const char* name;
  // The starting flags. Every case begins in semi-automatic, so the first step is the mode after
  // the first press.
  bool burst_fire, burst_and_auto;
  // More than one pellet changes the flash fade rate: the table expects 2.0 in all modes with
  // eight pellets.
  int pellets;
  // semi, burst, auto as seen after each press, with the flash fade rate.
  std::vector<std::pair<const char*, float>> steps;
};

class FireModes : public test::WeaponTest, public ::testing::WithParamInterface<ModeCycle> {};

// semiAuto is tested first because it outranks burstFire: a weapon that starts with both set, as
// in SemiAndBurst, counts as "semi".
const char* mode_of(const WeaponBehavior& w) {
  if (w.semiAuto) return "semi";
  return w.burstFire ? "burst" : "auto";
}

TEST_P(FireModes, CycleOnTheModeButton) {
  const ModeCycle& c = GetParam();
  weapon->fireModeSelectable = true;
  weapon->semiAuto = true;
  weapon->burstFire = c.burst_fire;
  weapon->burstAndAuto = c.burst_and_auto;
  weapon->projectileCount = c.pellets;
  settle();
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE(i);
    controls.fire_mode = true;
    // The hand clears a press after one frame, so the second frame runs with the button up and the
    // next turn of the loop is a new press.
    frames(2);
    EXPECT_STREQ(mode_of(*weapon), c.steps[i].first);
    EXPECT_FLOAT_EQ(weapon->muzzleFlashReduction, c.steps[i].second);
  }
}

// Where a cycle is longer than its modes, the extra press proves that it wraps: with burst and
// auto both allowed, the fourth press gives "burst" again.
INSTANTIATE_TEST_SUITE_P(
    Cycles, FireModes,
    ::testing::Values(
        ModeCycle{"BurstAndAuto",
                  false,
                  true,
                  1,
                  {{"burst", 6.5f}, {"auto", 6.5f}, {"semi", 3.5f}, {"burst", 6.5f}}},
        ModeCycle{"SemiAndAuto", false, false, 1, {{"auto", 6.5f}, {"semi", 3.5f}, {"auto", 6.5f}}},
        ModeCycle{"SemiAndBurst", true, false, 1, {{"burst", 6.5f}, {"semi", 3.5f}}},
        ModeCycle{"PelletsFadeSlowly",
                  false,
                  true,
                  8,
                  {{"burst", 2.0f}, {"auto", 2.0f}, {"semi", 2.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponFire, AWeaponWithoutModesIgnoresTheButton) {
  settle();
  controls.fire_mode = true;
  frames(2);
  EXPECT_STREQ(mode_of(*weapon), "auto");
}

// Three shots need only about 0.2 s, so a full second of holding shows that the trigger alone does
// not start another burst. The two frames with it released are what arm the next one, bringing the
// total to six.
TEST_F(WeaponFire, ABurstFiresItsShotsAndWaitsForTheTriggerAgain) {
  weapon->burstFire = true;
  weapon->burstShots = 3;
  settle();
  controls.fire = true;
  run(1.0);
  EXPECT_EQ(weapon->shotsFired(), 3);
  EXPECT_FALSE(weapon->burstRunning());
  controls.fire = false;
  frames(2);
  controls.fire = true;
  run(1.0);
  EXPECT_EQ(weapon->shotsFired(), 6);
}

// --- Semi-automatic and the dry click ------------------------------------------

TEST_F(WeaponFire, SemiAutomaticFiresOncePerPull) {
  weapon->semiAuto = true;
  settle();
  for (int pull = 1; pull <= 3; ++pull) {
    controls.fire = true;
    run(0.3);
    controls.fire = false;
    frames(2);
    EXPECT_EQ(weapon->shotsFired(), pull);
  }
}

// --- View kick by pose --------------------------------------------------------

struct KickCase {
  const char* name;
  bool crouch, walking, zoomed, prone;
  // The first factor scales both the upward and the sideways kick, the second only the roll.
  float up_side_mult, roll_mult;
};

class ViewKick : public test::WeaponTest, public ::testing::WithParamInterface<KickCase> {};

// The three base strengths differ so that a mix-up between them would show. Standing still at the
// hip gives 4 × 1.75 = 7 up, 2 × 1.75 = 3.5 sideways and 10 × 0.5 = 5 roll.
TEST_P(ViewKick, StrengthsFollowThePose) {
  const KickCase& c = GetParam();
  weapon->kickUp = 4.0f;
  weapon->kickSide = 2.0f;
  weapon->kickRoll = 10.0f;
  settle();
  controls.crouch = c.crouch;
  controls.walking = c.walking;
  controls.zoomed = c.zoomed;
  controls.prone = c.prone;
  // The pose flags travel from the controls through the hand to the rig during a frame, so Fire()
  // must not come before they have been applied.
  frames(2);
  ASSERT_TRUE(weapon->Fire()) << weapon->lastRefusal();
  EXPECT_FLOAT_EQ(weapon->kickUpAmt, 4.0f * c.up_side_mult);
  EXPECT_FLOAT_EQ(weapon->kickSideAmt, 2.0f * c.up_side_mult);
  EXPECT_FLOAT_EQ(weapon->kickRollAmt, 10.0f * c.roll_mult);
}

// Walking raises the crouched factor from 1.75 to 2.75, while standing and crouching still share
// 1.75. Zoomed and prone leave the base strengths unscaled.
INSTANTIATE_TEST_SUITE_P(
    Poses, ViewKick,
    ::testing::Values(KickCase{"HipStandingStill", false, false, false, false, 1.75f, 0.5f},
                      KickCase{"CrouchWalking", true, true, false, false, 2.75f, 0.5f},
                      KickCase{"CrouchedStill", true, false, false, false, 1.75f, 0.5f},
                      KickCase{"Zoomed", false, false, true, false, 1.0f, 1.0f},
                      KickCase{"Prone", false, false, false, true, 1.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponFire, TheKickTurnsTheViewUpAndClimbsWhenAsked) {
  weapon->useViewClimb = true;
  settle();
  // Folds angles above 180 into negatives, so that a view just above level, read as 358, becomes
  // −2. Without this an upward kick across zero would look like a large rise in pitch, and up is
  // the falling direction.
  auto pitch_now = [&] {
    float p = rig.camera->transform().local_euler_angles().x;
    return p > 180.0f ? p - 360.0f : p;
  };
  const float pitch_before = pitch_now();
  ASSERT_TRUE(weapon->Fire());
  // Read with no frame in between, so the turn has to happen inside Fire() itself.
  const float pitch = pitch_now();
  EXPECT_LT(pitch, pitch_before) << "the view kicks up";
  EXPECT_GT(look->recoilY, 0.0f);
}

// --- Scope zoom -------------------------------------------------------------

TEST_F(WeaponFire, ScopeZoomStepsATenthOfTheWayAndResetsAtOnce) {
  auto* camera = rig.camera->get_component<eng::Camera>();
  camera->field_of_view = 60.0f;
  weapon->FPScamera = camera;
  weapon->ZoomFOVLists = {60.0f, 30.0f, 15.0f};
  settle();
  ASSERT_FLOAT_EQ(weapon->fovTemp, 60.0f);
  weapon->ZooMvalue(2);
  EXPECT_FLOAT_EQ(camera->field_of_view, 55.5f);
  EXPECT_TRUE(weapon->Zooming);
  // Each step leaves nine tenths of the distance, so the 40.5 degrees still to go shrink to about
  // 0.009 after eighty steps, just inside the tolerance.
  for (int i = 0; i < 80; ++i) weapon->ZooMvalue(2);
  EXPECT_NEAR(camera->field_of_view, 15.0f, 0.01f);
  weapon->ZooMvalue(0);
  EXPECT_FLOAT_EQ(camera->field_of_view, 60.0f);
  EXPECT_FALSE(weapon->Zooming);
  // Out of the list: the level stays, one step is still taken toward it.
  weapon->ZooMvalue(1);
  EXPECT_FLOAT_EQ(camera->field_of_view, 57.0f);
  // The list has three levels, so 5 is refused and level 1 stays the target: 57 moves on by 2.7 to
  // 54.3.
  weapon->ZooMvalue(5);
  EXPECT_EQ(weapon->IndexZoom, 1);
  EXPECT_FLOAT_EQ(camera->field_of_view, 57.0f + (30.0f - 57.0f) / 10.0f);
  // A negative level keeps the zoom on.
  weapon->ZooMvalue(-1);
  EXPECT_TRUE(weapon->Zooming);
  weapon->ZoomFOVLists.clear();
  const float fov = camera->field_of_view;
  weapon->ZooMvalue(1);
  EXPECT_FLOAT_EQ(camera->field_of_view, fov) << "an empty list changes nothing";
}

TEST_F(WeaponFire, AScopeLevelChosenOnceIsReachedFrameByFrame) {
  auto* camera = rig.camera->get_component<eng::Camera>();
  camera->field_of_view = 60.0f;
  weapon->FPScamera = camera;
  weapon->ZoomFOVLists = {60.0f, 30.0f, 15.0f};
  settle();
  weapon->ZooMvalue(2);  // a slider of whole levels reports the level once
  run(1.5);
  EXPECT_NEAR(camera->field_of_view, 15.0f, 0.05f);
  weapon->ZooMvalue(0);
  // One more frame has to pass after the reset, to show that the frame-by-frame approach no longer
  // pulls toward the earlier level.
  step();
  EXPECT_FLOAT_EQ(camera->field_of_view, 60.0f) << "the reset stays reset";
}

}  // namespace

// --- Bows and off-hand strikes ---------------------------------------------------

class Bow : public test::WeaponTest {
 protected:
  // Builds the arrow with its collider, body and ArrowObject before it is registered, then keeps
  // the index that Register returns, which also finds the arrows again in flying(). With
  // maxHoldTime at 1 s, seconds of holding read directly as the draw's strength: 0.5 s gives 0.5.
  Bow() {
    auto& arrow = make("Arrow");
    arrow.add_component<eng::BoxCollider>().set_size({0.02f, 0.02f, 0.7f});
    arrow.add_component<eng::Rigidbody>().set_mass(0.05f);
    arrow.add_component<kit::ArrowObject>();
    pool = rig.pool->get_component<kit::TarnObjectPool>();
    weapon->projectilePoolIndex = pool->Register(arrow, 4);
    weapon->fireOnRelease = true;
    weapon->doReload = false;
    weapon->ammo = 5;
    weapon->maxHoldTime = 1.0f;
    weapon->pullTime = 0.3f;
    weapon->releaseTime = 0.2f;
    weapon->fireRate = 0.5f;
    weapon->projectileForce = 2.0f;
    weapon->pullProjectileForce = true;
  }
  // Returns the first active arrow, or null when none is out. Empty slots are skipped. With
  // several in flight it would not tell which was shot last.
  kit::ArrowObject* flying() const {
    for (const auto& e : pool->objRegistry[weapon->projectilePoolIndex].objects)
      if (e && e->active_self()) return e->get_component<kit::ArrowObject>();
    return nullptr;
  }
  kit::TarnObjectPool* pool = nullptr;
};

TEST_F(Bow, FiresOnReleaseWithTheStrengthOfItsDraw) {
  settle();
  controls.fire = true;
  run(0.5);
  EXPECT_EQ(weapon->shotsFired(), 0) << "nothing leaves while the string is drawn";
  EXPECT_NEAR(weapon->fireHoldMult, 0.5f, 0.05f);
  controls.fire = false;
  // The release takes 0.2 s: after 0.1 s the arrow is still held back, and after 0.3 s in total it
  // has gone.
  run(0.1);
  EXPECT_EQ(weapon->shotsFired(), 0) << "the release takes its time";
  run(0.2);
  ASSERT_EQ(weapon->shotsFired(), 1);
  EXPECT_EQ(weapon->ammo, 4);
  kit::ArrowObject* arrow = flying();
  ASSERT_NE(arrow, nullptr) << "the arrow comes from the pool";
  // The strength of the draw must reach the arrow itself, because the weapon's own value is
  // already back at zero by now.
  EXPECT_NEAR(arrow->speedFactor, 0.5f, 0.05f);
  EXPECT_FLOAT_EQ(weapon->fireHoldMult, 0.0f) << "the draw starts over";
  run(1.0);
  EXPECT_EQ(weapon->shotsFired(), 1) << "one arrow per draw";
}

// The trigger stays held throughout, so it is the lowering, and not a release, that ends the draw.
// No arrow may be left waiting to go.
TEST_F(Bow, ADrawIsCancelledWhenTheWeaponIsLowered) {
  settle();
  controls.fire = true;
  run(0.4);
  move->hideWeapon = true;
  step();
  EXPECT_FLOAT_EQ(weapon->fireHoldMult, 0.0f);
  EXPECT_FALSE(weapon->fireOnReleaseState);
}

TEST_F(WeaponFire, AnOffHandStrikeTakesNoCartridgeAndIsRefusedDuringABurstOrADraw) {
  weapon->offhandMeleeAttack = true;
  weapon->burstFire = true;
  weapon->burstShots = 3;
  settle();
  controls.melee = true;
  step();
  EXPECT_TRUE(weapon->meleeActive);
  // The strike goes through the same shot counter as a bullet, so shotsFired is not a measure of
  // cartridges spent.
  EXPECT_EQ(weapon->shotsFired(), 1);
  EXPECT_EQ(weapon->bulletsLeft, 30) << "a strike passes the ammunition tests";
  EXPECT_TRUE(weapon->silentShots);
  run(0.4);
  EXPECT_FALSE(weapon->meleeActive) << "over after meleeAttackTime";

  controls.fire = true;
  step();
  // After a single frame the burst still has shots to come, as they are 0.097 s apart, which makes
  // this the moment to try a strike.
  ASSERT_TRUE(weapon->burstRunning());
  controls.melee = true;
  step();
  EXPECT_FALSE(weapon->meleeActive) << "not while a burst runs";
  controls.fire = false;
  // Lets the burst run out, so that the next refusal can only come from the draw.
  run(0.5);

  weapon->fireHoldMult = 0.3f;  // a drawn bow or grenade
  controls.melee = true;
  step();
  EXPECT_FALSE(weapon->meleeActive) << "not while a draw is held";
}

TEST_F(WeaponFire, AnEmptyWeaponClicksOncePerPull) {
  // 24000 samples at 48000 per second last 0.5 s. Both pulls fit into about 0.25 s, so the first
  // click is still playing and holds its voice when the second is counted.
  weapon->noammoSnd = eng::AudioClip::make("click", 1, 48000, std::vector<float>(24000, 0.1f));
  settle();
  // Emptied after settling, and the supply along with the magazine, so that no reload can refill
  // the weapon.
  weapon->bulletsLeft = 0;
  weapon->ammo = 0;
  const int quiet = audio.voices_in_use();
  controls.fire = true;
  run(0.2);
  EXPECT_EQ(audio.voices_in_use(), quiet + 1) << "one click, however long the trigger is held";
  EXPECT_EQ(weapon->shotsFired(), 0);
  controls.fire = false;
  step();
  controls.fire = true;
  step(2);
  EXPECT_EQ(audio.voices_in_use(), quiet + 2);
}

TEST_F(WeaponFire, TheModelShrinksAwayInThirdPersonAndComesBack) {
  auto& model = make("Model");
  model.set_parent(&weapon->game_object(), false);
  // A scale other than 1 shows that the model's own size is restored and not a default. It is set
  // before settling, so the weapon meets the model at this size first.
  model.transform().set_local_scale(glm::vec3(0.7f));
  model.add_component<eng::Animation>().play_automatically = false;
  weapon->weaponMesh = &model;
  settle();
  auto* view = rig.camera->get_component<CameraControl>();
  // Held in third person for a frame (the camera control would switch back
  // on its own only on its button).
  hand->each_frame = [&] {
    apply_controls();
    view->thirdPersonActive = true;
  };
  step();
  EXPECT_FLOAT_EQ(model.transform().local_scale().x, 0.001f);
  hand->each_frame = [&] {
    apply_controls();
    view->thirdPersonActive = false;
  };
  step();
  EXPECT_FLOAT_EQ(model.transform().local_scale().x, 0.7f);
}
