#include <gmock/gmock.h>

#include "audio_fixture.h"
#include "engine/audio/audio_listener.h"

namespace {

using test::AudioTest;
using test::constant_clip;

// Automatic fire: the weapon keeps a shot scheduled a little ahead on the
// audio clock and alternates between two sources, so one shot's tail is
// never cut by the next. Every shot must land on its exact frame.
TEST_F(AudioTest, ScheduledShotsOnTwoSourcesLandOnTheirExactFrames) {
  auto shot = constant_clip(32, 1.0f);
  auto& a = source(shot, "A");
  auto& b = source(shot, "B");
  a.pan = -1.0f;  // A only in the left ear, B only in the right
  b.pan = 1.0f;
  frames(3);

  const double interval = 0.097, lead = 0.05, first = audio.dsp_time() + 0.06;
  const int shots = 12;
  std::vector<int64_t> expected;
  int next = 0;
  for (int f = 0; f < 120 && next < shots; ++f) {
    while (next < shots && first + next * interval < audio.dsp_time() + lead) {
      double at = first + next * interval;
      (next % 2 == 0 ? a : b).play_scheduled(at);
      EXPECT_TRUE((next % 2 == 0 ? a : b).is_playing()) << "a scheduled source counts as playing";
      expected.push_back(std::llround(at * 48000));
      ++next;
    }
    frames(1);
  }
  frames(30);
  ASSERT_EQ(next, shots);

  auto left = channel(0), right = channel(1);
  std::vector<int64_t> onsets;
  for (size_t i = 1; i < left.size(); ++i) {
    bool l = left[i] != 0 && left[i - 1] == 0, r = right[i] != 0 && right[i - 1] == 0;
    if (l || r) onsets.push_back(int64_t(i));
    if (l) {
      EXPECT_EQ(onsets.size() % 2, 1u) << "even shots play on A, at frame " << i;
    }
    if (r) {
      EXPECT_EQ(onsets.size() % 2, 0u) << "odd shots play on B, at frame " << i;
    }
  }
  EXPECT_EQ(onsets, expected);
  for (size_t k = 1; k < onsets.size(); ++k)
    EXPECT_EQ(onsets[k] - onsets[k - 1], expected[k] - expected[k - 1]);
  EXPECT_EQ(expected[2] - expected[0], 9312) << "0.194 s at 48 kHz";
}

TEST_F(AudioTest, PitchAndClipRateSetTheDuration) {
  struct Case {
    int clip_rate;
    float pitch;
    int64_t expected_frames;  // output frames at 48 kHz; every clip lasts 0.1 s
  } cases[] = {
      {48000, 1.0f, 4800}, {48000, 2.0f, 2400}, {48000, 0.5f, 9600},  {24000, 1.0f, 4800},
      {96000, 1.0f, 4800}, {24000, 2.0f, 2400}, {48000, 0.1f, 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clip_rate << " Hz clip at pitch " << c.pitch);
    auto& s = source(constant_clip(c.clip_rate / 10, 0.5f, c.clip_rate));
    s.pitch = c.pitch;
    audio.clear_captured();
    s.play();
    int frames_playing = 0;
    while (s.is_playing() && frames_playing < 200) frames(1), ++frames_playing;
    auto left = channel(0);
    int64_t sounding = std::count_if(left.begin(), left.end(), [](float x) { return x != 0; });
    EXPECT_NEAR(double(sounding), double(c.expected_frames), 2.0);
    EXPECT_NEAR(frames_playing, std::ceil(c.expected_frames / 800.0), 1.0);
    engine.destroy(s.game_object());
    frames(1);
  }
}

TEST_F(AudioTest, GlobalVolumeZeroSilencesAndOneRestores) {
  auto& s = source(constant_clip(4800, 0.5f));
  s.loop = true;
  s.play();
  frames(2);
  EXPECT_FLOAT_EQ(peak(channel(0, captured_frames() - 800)), 0.5f);

  audio.set_volume(0.0f);
  frames(1);  // glides down within this frame
  audio.clear_captured();
  const double before = audio.dsp_time();
  frames(10);
  EXPECT_EQ(peak(channel(0)), 0.0f);
  EXPECT_EQ(peak(channel(1)), 0.0f);
  EXPECT_TRUE(s.is_playing()) << "silenced, not stopped";
  EXPECT_DOUBLE_EQ(audio.dsp_time() - before, 10 * 800 / 48000.0) << "the clock runs while silent";

  audio.set_volume(1.0f);
  frames(2);
  EXPECT_FLOAT_EQ(peak(channel(0, captured_frames() - 800)), 0.5f);
  EXPECT_FLOAT_EQ(audio.volume(), 1.0f);

  audio.set_volume(7.0f);  // out of range is clamped
  EXPECT_FLOAT_EQ(audio.volume(), 1.0f);
}

TEST_F(AudioTest, ClockCountsRealFramesWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.1f, 0.00001f, 0.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    engine.time().set_time_scale(scale);
    const double before = audio.dsp_time();
    frames(60);
    EXPECT_NEAR(audio.dsp_time() - before, 1.0, 1e-9);
  }
  EXPECT_EQ(audio.mixer().frames_mixed(), 5 * 48000);
}

TEST_F(AudioTest, PointSoundsFadeWithDistanceAndPanToTheirSide) {
  make("ears").add_component<eng::AudioListener>();
  auto clip = constant_clip(2400, 0.8f);
  struct Case {
    glm::vec3 at;
    float left, right;
  } cases[] = {
      {{0, 0, 0.5f}, 0.8f, 0.8f},  // inside the 1 m minimum: full level
      {{0, 0, 2}, 0.4f, 0.4f},     // logarithmic: halves with each doubling
      {{0, 0, -4}, 0.2f, 0.2f},    // behind: same level
      {{0, 0, 8}, 0.1f, 0.1f},
      {{4, 0, 0}, 0.2f * 0.25f, 0.2f},  // to the right: the left ear hears less
      {{-4, 0, 0}, 0.2f, 0.2f * 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.z);
    audio.clear_captured();
    audio.play_clip_at_point(clip, c.at, 1.0f);
    frames(4);
    EXPECT_NEAR(peak(channel(0)), c.left, 1e-5);
    EXPECT_NEAR(peak(channel(1)), c.right, 1e-5);
  }

  // Turning the listener around swaps the ears.
  engine.find("ears")->transform().set_euler_angles({0, 180, 0});
  audio.clear_captured();
  audio.play_clip_at_point(clip, {4, 0, 0});
  frames(4);
  EXPECT_NEAR(peak(channel(0)), 0.2f, 1e-5);
  EXPECT_NEAR(peak(channel(1)), 0.05f, 1e-5);
}

TEST_F(AudioTest, SourceRolloffAndSpatialBlend) {
  make("ears").add_component<eng::AudioListener>();
  // A creature: fully 3D, linear roll-off to silence at 10 m.
  auto& s = source(constant_clip(48000, 0.5f));
  s.loop = true;
  s.spatial_blend = 1.0f;
  s.rolloff = eng::AudioRolloff::Linear;
  s.min_distance = 1.0f;
  s.max_distance = 10.0f;
  s.play();
  struct Case {
    float z, blend, level;
  } cases[] = {
      {0.5f, 1, 0.5f}, {5.5f, 1, 0.25f},     {10, 1, 0},
      {40, 1, 0},      {5.5f, 0.5f, 0.375f},  // half way between 2D (0.5) and 3D (0.25)
      {40, 0, 0.5f},                          // 2D ignores distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "z " << c.z << " blend " << c.blend);
    s.transform().set_position({0, 0, c.z});
    s.spatial_blend = c.blend;
    frames(1);  // the gain glides to the new value
    audio.clear_captured();
    frames(1);
    EXPECT_NEAR(peak(channel(0)), c.level, 1e-5);
    EXPECT_NEAR(peak(channel(1)), c.level, 1e-5);
  }
}

TEST_F(AudioTest, SourcesOnDestroyedOrInactiveObjectsStopCleanly) {
  auto loop_clip = constant_clip(4800, 0.25f);
  auto& looping = source(loop_clip, "looping");
  looping.loop = true;
  looping.play();
  looping.play_one_shot(constant_clip(48000, 0.25f), 1.0f);
  auto& other = source(loop_clip, "other");
  other.loop = true;
  other.play();
  frames(2);
  EXPECT_EQ(audio.voices_in_use(), 3);

  other.game_object().set_active(false);
  EXPECT_FALSE(other.is_playing());
  engine.destroy(looping.game_object());
  frames(2);
  audio.clear_captured();
  frames(3);
  EXPECT_EQ(peak(channel(0)), 0.0f) << "nothing of either source is heard";
  EXPECT_EQ(audio.voices_in_use(), 0) << "the mixer let go of every clip";

  // Back on, a source is silent until told to play (play_on_awake is off).
  other.game_object().set_active(true);
  frames(2);
  EXPECT_FALSE(other.is_playing());
  other.play();
  frames(1);
  EXPECT_TRUE(other.is_playing());
  // A disabled source refuses to play, with a warning.
  eng::LogCapture log;
  other.set_enabled(false);
  other.play();
  EXPECT_FALSE(other.is_playing());
  EXPECT_TRUE(log.contains("cannot play", eng::LogLevel::Warning));
}

TEST_F(AudioTest, PlayStopOneShotAndTime) {
  auto& s = source(constant_clip(48000, 0.5f));
  EXPECT_FALSE(s.is_playing());
  s.play();
  EXPECT_TRUE(s.is_playing()) << "playing as soon as asked";
  frames(30);
  EXPECT_NEAR(s.time(), 0.5, 1e-9);
  s.play();  // restarts
  frames(1);
  EXPECT_NEAR(s.time(), 800 / 48000.0, 1e-9);
  s.set_time(0.75);
  frames(1);
  EXPECT_NEAR(s.time(), 0.75 + 800 / 48000.0, 1e-9);

  // A one-shot rides over the clip and survives stop().
  s.play_one_shot(constant_clip(4800, 0.25f), 2.0f);
  frames(1);
  EXPECT_FLOAT_EQ(peak(channel(0, captured_frames() - 800)), 1.0f);
  s.stop();
  EXPECT_FALSE(s.is_playing());
  audio.clear_captured();
  frames(1);
  EXPECT_FLOAT_EQ(peak(channel(0)), 0.5f) << "only the one-shot, at volume x 2";
  frames(10);
  EXPECT_EQ(audio.voices_in_use(), 0);

  // Looping keeps going past the end; turning loop off lets it finish.
  s.loop = true;
  s.play();
  frames(90);
  EXPECT_TRUE(s.is_playing());
  s.loop = false;
  frames(70);
  EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, PauseHoldsVoicesAndScheduledStartsWhileTheClockRuns) {
  auto& s = source(constant_clip(48000, 0.5f));
  s.play();
  frames(6);
  auto& later = source(constant_clip(480, 0.5f), "later");
  later.play_scheduled(audio.dsp_time() + 0.05);
  audio.set_paused(true);
  const double held = s.time();
  audio.clear_captured();
  frames(12);
  EXPECT_EQ(peak(channel(0)), 0.0f);
  EXPECT_DOUBLE_EQ(s.time(), held);
  EXPECT_TRUE(later.is_playing()) << "still waiting";
  audio.set_paused(false);
  frames(1);
  EXPECT_NEAR(s.time(), held + 800 / 48000.0, 1e-9);
  EXPECT_FLOAT_EQ(peak(channel(0, captured_frames() - 800)), 1.0f)
      << "the late start plays at once";
}

// A prefab's source: the copy takes the settings, never the sounds, and
// play_on_awake starts it each time it comes on.
TEST_F(AudioTest, CopiesTakeSettingsAndPlayOnAwakeStartsThem) {
  auto& prefab = make("prefab");
  prefab.set_active(false);
  auto& tmpl = prefab.add_component<eng::AudioSource>();
  tmpl.clip = constant_clip(48000, 0.5f);
  tmpl.play_on_awake = true;
  tmpl.volume = 0.5f;

  auto& copy = engine.instantiate(prefab);
  auto* s = copy.get_component<eng::AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->is_playing());
  copy.set_active(true);
  EXPECT_TRUE(s->is_playing());
  EXPECT_FALSE(tmpl.is_playing());
  frames(1);
  EXPECT_FLOAT_EQ(peak(channel(0)), 0.25f);

  auto& second = engine.instantiate(copy);  // copied while playing
  auto* t = second.get_component<eng::AudioSource>();
  EXPECT_TRUE(t->is_playing()) << "its own play_on_awake";
  s->stop();
  EXPECT_TRUE(t->is_playing()) << "stopping one copy leaves the other";
  copy.set_active(false);
  copy.set_active(true);
  EXPECT_TRUE(s->is_playing()) << "back on, it plays again";
}

// Sources and listeners enabled before the audio service was added are found.
TEST(AudioService, AdoptsSourcesEnabledBeforeIt) {
  eng::Engine engine;
  engine.register_scene("S", [](eng::Scene&) {});
  engine.load_scene_now("S");
  auto& s = engine.create("early").add_component<eng::AudioSource>();
  s.clip = constant_clip(480);
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  s.play();
  EXPECT_TRUE(s.is_playing());
  engine.run_frames(2, test::kFrame);
  EXPECT_EQ(audio.voices_in_use(), 0);
}

}  // namespace
