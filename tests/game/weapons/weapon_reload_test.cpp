// Reloading: the magazine from the spare cartridges, the automatic reload
// of an empty magazine, shell by shell with its last shell and firing out of
// it, cancelling by sprinting (or finishing early past half-way), and no
// reload in the first seconds of a level.
#include <gtest/gtest.h>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "game/weapons/weapon_fixture.h"

namespace {

using test::kFrame;

// Drives a weapon through reloads in simulated time and checks the cartridge counts, the sights'
// reloading flag and the switch button at chosen moments. The base fixture sets the button, the
// sounds and a one-second reloadTime; the fixtures built on it add a table of cases, a model with
// a clip, or the shell-by-shell kind. A test sets the counts, then a control, then steps the
// frames that bring the control to the weapon. A reload only moves cartridges from the spares to
// the magazine, so their sum stays the same until a shot is fired.
std::shared_ptr<const eng::AudioClip> tone(const char* name) {
  // 4800 samples at 48000 a second last 0.1 s, well inside a one-second reload. The name is what
  // later tells one clip from the other.
  return eng::AudioClip::make(name, 1, 48000, std::vector<float>(4800, 0.1f));
}

class WeaponReload : public test::WeaponTest {
 protected:
  // True gives the magazine kind, false the shell-by-shell kind. The default lets the test macros
  // build the fixture without arguments.
  explicit WeaponReload(bool magazine = true) : WeaponTest(magazine) {
    button = &make("SwitchWeapon");
    weapon->SwitchWeapn_Btn = button;
    weapon->reloadSnd = tone("reload");
    weapon->reloadLastSnd = tone("last shell");
    // One second, so the times passed to run() read directly as fractions of a reload.
    weapon->reloadTime = 1.0f;
  }
  eng::AudioSource& other_source() const {
    // Takes the second audio source on the weapons object, so that object must carry at least two.
    return *rig.weapons->get_components<eng::AudioSource>()[1];
  }
  eng::GameObject* button = nullptr;
};

struct MagazineCase {
  int left, spare, want_left, want_spare;
};

class MagazineReload : public WeaponReload, public ::testing::WithParamInterface<MagazineCase> {};

TEST_P(MagazineReload, FillsFromTheSpareCartridgesAfterReloadTime) {
  const MagazineCase& c = GetParam();
  settle();
  weapon->bulletsLeft = c.left;
  weapon->ammo = c.spare;
  controls.reload = true;
  step();
  EXPECT_TRUE(sights->reloading);
  EXPECT_FALSE(button->active_self()) << "no switching while a reload runs";
  EXPECT_FALSE(weapon->Fire()) << "a magazine weapon fires nothing while it reloads";
  // 0.9 s stops short of the one-second reload and 0.2 s more crosses it: the cartridges arrive
  // together at the end, not bit by bit.
  run(0.9);
  EXPECT_EQ(weapon->bulletsLeft, c.left);
  run(0.2);
  EXPECT_EQ(weapon->bulletsLeft, c.want_left);
  EXPECT_EQ(weapon->ammo, c.want_spare);
  EXPECT_FALSE(sights->reloading);
  EXPECT_TRUE(button->active_self());
}

// The load is the smaller of the free places and the spares. With room for 30, {5, 100} has 25
// free and keeps 75 spare, while {29, 1} uses up its single spare.
INSTANTIATE_TEST_SUITE_P(Spares, MagazineReload,
                         ::testing::Values(MagazineCase{5, 10, 15, 0},  // 25 fired, 10 spare
                                           MagazineCase{5, 100, 30, 75}, MagazineCase{29, 1, 30, 0},
                                           MagazineCase{0, 30, 30, 0}));

TEST_F(WeaponReload, TheButtonDoesNothingWhenFullOrOutOfSpares) {
  settle();
  controls.reload = true;
  step();
  EXPECT_FALSE(sights->reloading) << "a full magazine";
  weapon->bulletsLeft = 10;
  weapon->ammo = 0;
  controls.reload = true;
  step();
  EXPECT_FALSE(sights->reloading) << "nothing to load";
  EXPECT_FALSE(weapon->reloadRunning());
}

TEST_F(WeaponReload, AnEmptyMagazineReloadsByItself) {
  settle();
  weapon->bulletsLeft = 1;
  // This shot spends the last cartridge and no reload control is set, so the reload seen below is
  // the weapon's own doing.
  ASSERT_TRUE(weapon->Fire());
  EXPECT_EQ(weapon->bulletsLeft, 0);
  run(0.2);
  EXPECT_TRUE(sights->reloading);
  run(1.0);
  EXPECT_EQ(weapon->bulletsLeft, 30);
  EXPECT_EQ(weapon->ammo, 60);
}

TEST_F(WeaponReload, NoneInTheFirstTwoSecondsOfALevel) {
  run(0.5);
  weapon->bulletsLeft = 10;
  controls.reload = true;
  step();
  EXPECT_FALSE(sights->reloading);
  EXPECT_TRUE(button->active_self()) << "the switch button comes straight back";
  // A reload begun at 0.5 s would be over by about 1.5 s. At 1.7 s the magazine still holds 10, so
  // the early press was dropped, not kept for later.
  run(1.2);
  EXPECT_EQ(weapon->bulletsLeft, 10);
  run(0.5);  // past 2 s the same press works
  controls.reload = true;
  step();
  EXPECT_TRUE(sights->reloading);
}

TEST_F(WeaponReload, HolsteringDuringAReloadLeavesNoReloadBehind) {
  settle();
  weapon->bulletsLeft = 10;
  controls.reload = true;
  run(0.5);
  ASSERT_TRUE(sights->reloading);
  // Half of the reload has run. Cartridges move only when a reload completes, so the magazine must
  // still hold 10 afterwards.
  weapon->game_object().set_active(false);
  EXPECT_FALSE(sights->reloading) << "the next weapon may fire";
  EXPECT_TRUE(button->active_self());
  EXPECT_EQ(weapon->bulletsLeft, 10);
}

// --- Sprinting during a magazine reload ---------------------------------------

class SprintDuringReload : public WeaponReload {
 protected:
  SprintDuringReload() {
    auto& model = make("Model");
    model.set_parent(&weapon->game_object());
    auto& anim = model.add_component<eng::Animation>();
    anim.play_automatically = false;
    auto clip = std::make_shared<eng::AnimationClip>("Reload");
    clip->set_length(1.0f);
    anim.add_clip(clip, "Reload");
    weapon->weaponMesh = &model;
  }
  eng::AnimationState* reload_clip() {
    // The state can be null, so a caller checks it before reading the speed.
    return weapon->weaponMesh->get_component<eng::Animation>()->state("Reload");
  }
};

TEST_F(SprintDuringReload, PastHalfWayCompletesIt) {
  settle();
  weapon->bulletsLeft = 10;
  controls.reload = true;
  run(0.7);
  controls.sprint = true;
  // Two frames are far less than the 0.3 s still to go, so a full magazine here comes from
  // finishing early. The 20 cartridges loaded bring the spares from 90 to 70.
  step(2);
  EXPECT_EQ(weapon->bulletsLeft, 30);
  EXPECT_EQ(weapon->ammo, 70);
  EXPECT_FALSE(sights->reloading);
  EXPECT_FALSE(weapon->reloadRunning());
}

TEST_F(SprintDuringReload, BeforeHalfWayCancelsItAndPlaysTheClipBack) {
  settle();
  weapon->bulletsLeft = 10;
  controls.reload = true;
  run(0.3);
  controls.sprint = true;
  step(2);
  EXPECT_EQ(weapon->bulletsLeft, 10);
  EXPECT_EQ(weapon->ammo, 90);
  EXPECT_FALSE(sights->reloading);
  EXPECT_FALSE(weapon->reloadRunning());
  ASSERT_NE(reload_clip(), nullptr);
  // A negative speed runs the clip backwards, here half as fast again as it plays forwards.
  EXPECT_FLOAT_EQ(reload_clip()->speed, -1.5f * weapon->reloadAnimSpeed);
  // Standing again, a still unfilled magazine is not reloaded by itself
  // (it is not empty); the button does it.
  controls.sprint = false;
  run(2.0);
  EXPECT_EQ(weapon->bulletsLeft, 10);
}

// --- Shell by shell --------------------------------------------------------------

class ShellReload : public WeaponReload {
 protected:
  ShellReload() : WeaponReload(false) {
    weapon->bulletsPerClip = 6;
    weapon->bulletsLeft = 6;
    weapon->ammo = 20;
  }
};

TEST_F(ShellReload, OneShellAtOnceThenOnePerReloadTimeTheLastWithItsOwnSound) {
  settle();
  weapon->bulletsLeft = 3;
  std::vector<std::pair<double, int>> loads;  // time, shells in after it
  std::vector<std::string> sounds;
  int seen = 3;
  // Assigning the hook replaces what it held, so it has to pass the controls on itself. It looks
  // at the weapon once a frame, which is why the times below are allowed one frame of error.
  hand->each_frame = [&] {
    apply_controls();
    if (weapon->bulletsLeft != seen) {
      seen = weapon->bulletsLeft;
      loads.emplace_back(now(), seen);
      sounds.push_back(other_source().clip ? other_source().clip->name() : "");
    }
  };
  controls.reload = true;
  const double pressed = now();
  run(4.0);
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads.back().second, 6);
  EXPECT_NEAR(loads[0].first, pressed + kFrame, kFrame * 1.01) << "the first shell goes in at once";
  EXPECT_NEAR(loads[1].first - loads[0].first, 1.0, kFrame * 1.01);
  EXPECT_NEAR(loads[2].first - loads[1].first, 1.0, kFrame * 1.01);
  // Three shells take the magazine from 3 to 6. Those that make it 4 and 5 have the ordinary
  // sound, the one that fills it has the other.
  EXPECT_EQ(sounds, (std::vector<std::string>{"reload", "reload", "last shell"}));
  EXPECT_EQ(weapon->ammo, 17);
  EXPECT_FALSE(sights->reloading);
}

TEST_F(ShellReload, RunningOutOfSparesEndsTheChain) {
  settle();
  weapon->bulletsLeft = 2;
  weapon->ammo = 2;
  controls.reload = true;
  // Two shells need little more than a second, so a chain that ran on would show within the four.
  // The weapon ends with 2 + 2 = 4 of its 6 places filled.
  run(4.0);
  EXPECT_EQ(weapon->bulletsLeft, 4);
  EXPECT_EQ(weapon->ammo, 0);
  EXPECT_FALSE(weapon->reloadRunning());
  EXPECT_FALSE(sights->reloading);
  EXPECT_TRUE(button->active_self());
}

TEST_F(ShellReload, HoldingFireShootsOnceTwoShellsAreInAndAReloadTimeHasPassed) {
  settle();
  weapon->bulletsLeft = 2;
  controls.reload = true;
  step();
  const double first_shell = now();
  ASSERT_EQ(weapon->bulletsLeft, 3);
  double shot_at = -1.0;
  hand->each_frame = [&] {
    apply_controls();
    // The negative start value marks that no shot has been seen, so only the first one is timed.
    if (shot_at < 0.0 && weapon->shotsFired() > 0) {
      shot_at = now();
      controls.fire = false;  // one shot is enough
    }
  };
  controls.fire = true;
  run(3.0);
  ASSERT_GT(shot_at, 0.0) << "it fired out of the reload";
  // The second shell went in after one reload time; the shot a reload
  // time after that, instead of a third shell.
  EXPECT_NEAR(shot_at - first_shell, 2.0, 2 * kFrame);
  // The shot ended the chain.
  EXPECT_FALSE(weapon->reloadRunning());
  EXPECT_EQ(weapon->bulletsReloaded, 0);
  // 2 at the start, two shells loaded, one fired: 3.
  EXPECT_EQ(weapon->bulletsLeft, 3);
}

// A batch the data gets wrong (none, and no reload time) still loads one
// shell per frame at most: a pass that loads nothing must not run again in
// the same frame, or the frame never ends.
TEST_F(ShellReload, ABatchOfNoShellsStillWaitsBetweenPasses) {
  settle();
  weapon->bulletsToReload = 0;
  weapon->reloadTime = 0.0f;
  weapon->bulletsLeft = 2;
  controls.reload = true;
  step();
  EXPECT_LT(weapon->bulletsLeft, 6) << "a shell or two in the first frame, not the whole tube";
  controls.reload = false;
  run(1.0);
  EXPECT_EQ(weapon->bulletsLeft, 6);
  EXPECT_FALSE(weapon->reloadRunning());
}

}  // namespace
