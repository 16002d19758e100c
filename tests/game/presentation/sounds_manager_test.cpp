// The interface sounds and the stored sound switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "content/audio/sounds.h"
#include "content/scenes/build_list.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/button.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/SoundsManager.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;

namespace {

// Adds the audio system before any SoundsManager exists, so a manager's start already finds it.
// Each test then builds its manager through Manager(), which returns after the start has run.
class Sounds : public test::EngineTest {
 protected:
  Sounds() : audio(engine.add_service<eng::AudioSystem>(engine)) {}

  SoundsManager& Manager(bool with_clips = true) {
    auto& sounds = make("SoundsManager").add_component<SoundsManager>();
    // The clips are set between adding the component and its first frame, because the start makes
    // sources only for a manager that has clips. Set later, they would leave it without any.
    if (with_clips) {
      sounds.buttonClickSound = content::audio::sound(content::audio::Sound::ButtonClick);
      sounds.unlockSound = content::audio::sound(content::audio::Sound::UnlockFanfare);
    }
    frames(1);  // its start adds the sources
    return sounds;
  }
  std::vector<eng::AudioSource*> Sources(SoundsManager& s) {
    return s.game_object().get_components<eng::AudioSource>();
  }

  eng::AudioSystem& audio;
};

TEST_F(Sounds, WithTheSwitchOffClicksAndFanfaresAreSilentAndOneShotsInaudible) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "sound on" : "sound off");
    // Stored before the manager is made: its start has to pick the switch up from the preferences.
    engine.prefs().set_int(PrefsKeys::IsSoundOn, on ? 1 : 0);
    // Full volume before each pass, so the 0 expected with the sound off can only come from the
    // manager.
    audio.set_volume(1.0f);
    auto& sounds = Manager();
    auto sources = Sources(sounds);
    ASSERT_EQ(sources.size(), 2u);  // the click's and the fanfare's
    EXPECT_EQ(sounds.IsSoundOff(), !on);
    EXPECT_EQ(audio.volume(), on ? 1.0f : 0.0f);
    sounds.playButtonSound();
    sounds.UnlockAllSound();
    // With the sound off the sources are not started at all, rather than played at zero volume.
    EXPECT_EQ(sources[0]->is_playing(), on);
    EXPECT_EQ(sources[1]->is_playing(), on);
    // Counted after the click and the fanfare, which hold voices of their own when the sound is
    // on, so the difference below is the one-shot alone.
    const int voices = audio.voices_in_use();
    sounds.playOneShot(content::audio::sound(content::audio::Sound::DoorOpen));
    EXPECT_EQ(audio.voices_in_use(), voices + 1);  // issued either way
    engine.destroy(sounds.game_object());
    frames(1);
  }
}

TEST_F(Sounds, AScreenWithoutClipsHasNoSourcesAndStaysQuiet) {
  auto& sounds = Manager(false);
  EXPECT_TRUE(Sources(sounds).empty());
  sounds.playButtonSound();
  sounds.UnlockAllSound();
  sounds.playOneShot(content::audio::sound(content::audio::Sound::DoorOpen));
  // The one-shot was handed a real clip, yet it takes no voice either on a manager without
  // sources.
  EXPECT_EQ(audio.voices_in_use(), 0);
}

TEST_F(Sounds, TheSwitchIsStoredShownAndOutlastsAPausedHuntsResume) {
  auto& sounds = Manager();
  auto& on_face = make("SoundOnButton");
  auto& off_face = make("SoundOffButton");
  // The faces are attached after the start has run, so it is the switch calls below that must show
  // and hide them.
  sounds.soundOnButton = &on_face;
  sounds.soundOffButton = &off_face;

  sounds.SoundOff();
  // The fallback of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::IsSoundOn, -1), 0);
  EXPECT_EQ(audio.volume(), 0.0f);
  EXPECT_FALSE(on_face.active_self());
  EXPECT_TRUE(off_face.active_self());
  audio.set_volume(1.0f);  // the pause menu's resume
  frames(1);
  // While the switch is off the manager brings the volume back to 0 within a frame, whoever raised
  // it.
  EXPECT_EQ(audio.volume(), 0.0f);

  sounds.ToggleSound();
  EXPECT_EQ(engine.prefs().get_int(PrefsKeys::IsSoundOn, -1), 1);
  EXPECT_EQ(audio.volume(), 1.0f);
  EXPECT_TRUE(on_face.active_self());
  EXPECT_FALSE(off_face.active_self());
  // The correction works one way only: with the sound on, a volume lowered elsewhere is not raised
  // again.
  audio.set_volume(0.0f);  // a paused hunt keeps its silence with the sound on
  frames(1);
  EXPECT_EQ(audio.volume(), 0.0f);
}

// The player switches the sound off and quits; the next run of the game is
// silent from its first screen on.
TEST(SoundSwitch, ASecondRunWithTheSoundOffStartsSilent) {
  // The process id keeps test runs going on at the same time out of each other's data.
  const fs::path dir = fs::temp_directory_path() / ("longshot-sound-" + std::to_string(::getpid()));
  struct Case {
    std::optional<bool> switched_on;  // none: never touched
    float volume;
  };
  for (const Case c : {Case{false, 0.0f}, Case{true, 1.0f}, Case{std::nullopt, 1.0f}}) {
    SCOPED_TRACE(c.switched_on ? (*c.switched_on ? "switched on" : "switched off") : "untouched");
    // Without this the untouched case would read the switch stored by the case before it.
    fs::remove_all(dir);
    eng::EngineConfig config;
    config.data_dir = dir;
    {
      // The first run lives in its own block, so its engine is gone before the second one opens
      // the same directory.
      eng::Engine first(config);
      first.register_scene("Settings", [](eng::Scene&) {});
      first.load_scene_now("Settings");
      auto& sounds = first.create("SoundsManager").add_component<SoundsManager>();
      // Called before a single frame has run and with no audio system added, so storing the switch
      // may depend on neither.
      if (c.switched_on) *c.switched_on ? sounds.SoundOn() : sounds.SoundOff();
    }
    eng::Engine second(config);
    content::register_build_scenes(second);
    // Added before Home loads, so the stored switch has an audio system to act on by the first
    // frame.
    auto& audio = second.add_service<eng::AudioSystem>(second);
    ASSERT_TRUE(second.load_scene_now("Home"));
    second.step(test::kFrame);
    EXPECT_EQ(audio.mixer().master_volume(), c.volume);
  }
  fs::remove_all(dir);
}

// The player turns the sound off in the main menu, then erases his
// progress there: the switch reads on again, so the menu and every screen
// after it are heard, whatever silence was left behind.
TEST(SoundSwitch, ErasingProgressWithTheSoundOffBringsEveryScreenBackToFullVolume) {
  eng::Engine engine;
  content::register_build_scenes(engine);
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  auto press = [&engine](const char* name) {
    eng::GameObject* object = engine.find(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->get_component<eng::ui::Button>()->click()) << name;
    engine.run_frames(1, test::kFrame);
  };
  ASSERT_TRUE(engine.load_scene_now("Home"));
  engine.run_frames(1, test::kFrame);
  press("SoundOn");  // the face showing: pressing it turns the sound off
  ASSERT_EQ(audio.volume(), 0.0f);
  press("ClearProgressButton");
  press("Erase");
  ASSERT_FALSE(engine.prefs().has_key(PrefsKeys::IsSoundOn));
  // The menu itself is heard again, and its switch says so.
  EXPECT_EQ(audio.volume(), 1.0f);
  EXPECT_NE(engine.find("SoundOn"), nullptr);
  EXPECT_EQ(engine.find("SoundOff"), nullptr);

  for (std::string_view name : content::kSceneNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine.load_scene_now(std::string(name)));
    engine.run_frames(1, test::kFrame);
    EXPECT_EQ(audio.volume(), 1.0f);
    ASSERT_NE(SoundsManager::Instance, nullptr);
    EXPECT_FALSE(SoundsManager::Instance->IsSoundOff());
  }
}

}  // namespace
