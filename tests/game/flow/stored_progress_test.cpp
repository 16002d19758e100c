/*
 * Checks what the game keeps between runs and how it is erased. One group fills a store, calls
 * clearpref and looks for leftovers, first in the fixture's engine and then on disk by reopening
 * the same directory after the engine has gone. Another makes sure that a running SoundsManager
 * notices the erased sound setting. The last group pins the exact text of the key names and the
 * rule by which a stored integer is read as a boolean, since a change to either would orphan or
 * misread values already saved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsConstants.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/PropertiesKeys.h"
#include "game/flow/clearpref.h"
#include "game/presentation/SoundsManager.h"
#include "support/engine_fixture.h"

namespace {

class StoredProgress : public test::EngineTest {
 protected:
  // A shorthand for the engine's own store. The engine belongs to the base class, so it exists
  // before this reference is bound.
  eng::PrefsStore& prefs = engine.prefs();
};

// Writes integers, a float and a string, so that the erase is tried on each type of value in use
// here.
TEST_F(StoredProgress, ClearAllPrefsReturnsTheGameToAFreshInstall) {
  prefs.set_int(PrefsKeys::Level, 7);
  prefs.set_int(PrefsKeys::unlocking_no_pref, 7);
  prefs.set_float(PrefsKeys::TotalCoins, 1500.0f);
  prefs.set_int(PrefsKeys::First_Time_Cash, 1);
  prefs.set_int(PrefsKeys::tutorial1, 1);
  prefs.set_int(PrefsKeys::indication_, 1);
  prefs.set_int(PrefsKeys::ItemCash("Jeep_Red"), 1);
  prefs.set_string(PrefsKeys::localaizedFileName, "localizedText_fr");

  auto& button = make("ClearButton").add_component<clearpref>();
  ASSERT_TRUE(button.call("clearallpraf"));  // as the button's click binding does

  // has_key is asked because a read would hide a leftover: a key stored as 0 and a missing one
  // both read as 0.
  for (auto key : {PrefsKeys::Level, PrefsKeys::unlocking_no_pref, PrefsKeys::TotalCoins,
                   PrefsKeys::First_Time_Cash, PrefsKeys::tutorial1, PrefsKeys::indication_,
                   PrefsKeys::localaizedFileName}) {
    EXPECT_FALSE(prefs.has_key(key)) << key;
  }
  // This key is built from an item's name and stands in no fixed list, so an erase that went
  // through known keys would miss it.
  EXPECT_FALSE(prefs.has_key(PrefsKeys::ItemCash("Jeep_Red")));
  EXPECT_EQ(prefs.get_int(PrefsKeys::Level), 0);
  // Gives the fallback passed in, now that the stored French file name is gone.
  EXPECT_EQ(prefs.get_string(PrefsKeys::localaizedFileName, PrefsKeys::DefaultLocalizedFile),
            "localizedText_en");
}

TEST_F(StoredProgress, ErasingWithTheSoundOffTurnsItBackOnAtOnce) {
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  // Stored before the manager's first frame, so that it starts muted; the volume of 0 asserted
  // below confirms the starting point.
  prefs.set_int(PrefsKeys::IsSoundOn, 0);
  auto& sounds = make("SoundsManager").add_component<SoundsManager>();
  frames(1);
  ASSERT_EQ(audio.volume(), 0.0f);
  make("ClearButton").add_component<clearpref>().clearallpraf();
  // A missing sound key counts as sound on, and one frame is enough for the volume to go from 0
  // back to 1.
  frames(1);
  EXPECT_FALSE(sounds.IsSoundOff());
  EXPECT_EQ(audio.volume(), 1.0f);
}

TEST(StoredProgressOnDisk, AnErasedStoreStaysErasedAfterAFlush) {
  auto dir =
      std::filesystem::temp_directory_path() /
      ("longshot-clear-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(getpid()));
  // The seed and process id make a clash unlikely; a directory left over under the same name is
  // still removed, or old keys could be read back.
  std::filesystem::remove_all(dir);
  {
    eng::EngineConfig config;
    config.data_dir = dir;
    eng::Engine engine(config);
    engine.prefs().set_int(PrefsKeys::unlocking_no_pref, 5);
    // Puts the 5 on disk before the erase. Without it the key might never have been written, and
    // its absence at the end would prove nothing.
    engine.prefs().flush();
    engine.register_scene("Home",
                          [](eng::Scene& s) { s.create("menu").add_component<clearpref>(); });
    engine.load_scene_now("Home");
    engine.find_object_of_type<clearpref>()->clearallpraf();
  }  // a clean exit flushes
  // Opened only after the block above has destroyed the engine, so this reads what the final flush
  // left on disk.
  auto reopened = eng::PrefsStore::open(dir);
  EXPECT_FALSE(reopened->has_key(PrefsKeys::unlocking_no_pref));
  // Lets go of the store before its directory is deleted.
  reopened.reset();
  std::filesystem::remove_all(dir);
}

// The object name goes in unchanged, space included, followed by the suffix. Saved games depend on
// the exact spelling, down to the small "v" in "_Item_video" and the double underscore in
// "First__Time_Cash".
TEST(StoredKeys, FamiliesAreBuiltFromTheObjectName) {
  EXPECT_EQ(PrefsKeys::ItemCash("Quad Bike"), "Quad Bike_Item_Cash");
  EXPECT_EQ(PrefsKeys::ItemStatus("Quad Bike"), "Quad Bike_Item_Status");
  EXPECT_EQ(PrefsKeys::ItemVideo("Quad Bike"), "Quad Bike_Item_video");
  EXPECT_EQ(PrefsKeys::KitToggle("Longshot Games", "Longshot", "invertmouse"),
            "Longshot Games.Longshot.invertmouse");
  // The keys the constants class shares with the main table agree with it.
  EXPECT_EQ(PrefsConstants::SELECTED_VEHILCE, PrefsKeys::SelectedVehicle);
  EXPECT_EQ(PrefsConstants::TOTAL_CURRENCY, PrefsKeys::TotalCoins);
  EXPECT_EQ(PrefsConstants::VEHICLE_DRIVED_ONCE, PrefsKeys::VehicleDrivedOnce);
  EXPECT_EQ(PrefsKeys::First_Time_Cash, "First__Time_Cash");
}

// The fallback is for a missing key. A stored 0 or 2 reads as false even when the fallback is
// true, so this is not the usual "anything but zero" rule.
TEST(StoredKeys, KitBooleansAreOnOnlyWhenTheStoredIntegerIsOne) {
  auto prefs = eng::PrefsStore::open_in_memory();
  struct Case {
    const char* what;
    void (*store)(eng::PrefsStore&);
    bool fallback;
    bool expected;
  };
  const Case cases[] = {
      {"missing, default on", [](eng::PrefsStore&) {}, true, true},
      {"missing, default off", [](eng::PrefsStore&) {}, false, false},
      {"stored 1", [](eng::PrefsStore& p) { p.set_int("k", 1); }, false, true},
      {"stored 0", [](eng::PrefsStore& p) { p.set_int("k", 0); }, true, false},
      {"stored 2", [](eng::PrefsStore& p) { p.set_int("k", 2); }, true, false},
      {"stored as a float", [](eng::PrefsStore& p) { p.set_float("k", 1.0f); }, false, false},
  };
  for (const Case& c : cases) {
    // The cases share the key "k", so a value from the case before would spoil the "missing" ones.
    prefs->delete_all();
    c.store(*prefs);
    EXPECT_EQ(PropertiesKeys::GetBool(*prefs, "k", c.fallback), c.expected) << c.what;
  }
  PropertiesKeys::SetBool(*prefs, "k", true);
  EXPECT_EQ(prefs->get_int("k"), 1);
  PropertiesKeys::SetBool(*prefs, "k", false);
  // The fallback of 7 shows that false is stored as a real 0 and that the key is not simply
  // removed.
  EXPECT_EQ(prefs->get_int("k", 7), 0);
}

}  // namespace
