// Listening by numbers: every synthesized sound is checked for what makes
// it that sound. Set LONGSHOT_AUDIO_DUMP=<dir> to also write them all as
// WAV files to listen to.
#include "content/audio/sounds.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "content/audio/sound_analysis.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace {

namespace ca = content::audio;
using ca::AnimalSound;
using ca::Sound;
using ca::WeaponClass;

// The view points to the clip's samples instead of copying them, so the clip must stay alive for
// as long as the view is used.
ca::SignalView view(const eng::AudioClip& c) {
  return {c.samples().data(), c.samples().size(), c.sample_rate()};
}
// Bare samples carry no rate, so they are taken to be at kSampleRate. This serves the audio
// captured from the mixer.
ca::SignalView view(const std::vector<float>& s) {
  return {s.data(), s.size(), ca::kSampleRate};
}

// Takes its argument by value, so the sort leaves the caller's order alone. An even count gives
// the upper of the two middle values, 3 for {1, 2, 3, 4}, and an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The voiced pitch of a sound: every voiced window, the medians of its
// first and last 15%, the median and the 90th percentile of all.
struct Melody {
  std::vector<double> hz;
  // voiced_share counts against the windows that are not silent. All five stay 0 if no window is
  // voiced.
  double voiced_share = 0, first = 0, last = 0, mid = 0, top = 0;
};
Melody melody(const eng::AudioClip& c, double min_hz, double max_hz) {
  // A window must span at least 2.5 periods of the lowest pitch sought for the repetition to show,
  // and at least 30 ms. From 30 Hz up that is 83 ms; from 400 Hz up, 2.5 periods would be 6 ms, so
  // the 30 ms floor applies.
  double window = std::max(0.03, 2.5 / min_hz);
  auto track = ca::pitch_track(view(c), window, 0.015, min_hz, max_hz, 0.5);
  Melody m;
  int loud = 0;
  for (auto& f : track) {
    // Silent windows are left out of loud, so a pause does not lower the voiced share, while a
    // loud window without a pitch does.
    if (f.clarity == 0 && f.hz == 0) continue;  // a silent window
    ++loud;
    if (f.hz > 0) m.hz.push_back(f.hz);
  }
  // Everything below divides by the count or indexes the lists, so it needs at least one voiced
  // window.
  if (m.hz.empty()) return m;
  m.voiced_share = double(m.hz.size()) / loud;
  // 15% rounded down, but at least one window: 40 voiced windows give 6 at each end, and 5 give 1
  // instead of 0.
  size_t edge = std::max<size_t>(1, m.hz.size() * 15 / 100);
  m.first = median({m.hz.begin(), m.hz.begin() + long(edge)});
  m.last = median({m.hz.end() - long(edge), m.hz.end()});
  m.mid = median(m.hz);
  std::vector<double> sorted = m.hz;
  std::sort(sorted.begin(), sorted.end());
  // The 90th percentile stands in for the maximum, so a few windows with a misjudged pitch cannot
  // set the top. For 40 values it is the one at index 36.
  m.top = sorted[sorted.size() * 9 / 10];
  return m;
}

TEST(Sounds, GunshotsCrackAndRingDownBroadband) {
  // Carries the previous weapon's length through the loop. The list must therefore run from the
  // longest shot to the shortest, and the huge start value lets the first one pass.
  double longer_than = 1e9;
  for (auto w :
       {WeaponClass::Sniper, WeaponClass::Shotgun, WeaponClass::Rifle, WeaponClass::Pistol}) {
    SCOPED_TRACE(ca::to_string(w));
    auto clip = ca::gunshot(w);
    auto v = view(*clip);
    EXPECT_LT(ca::attack_time(v), 0.002) << "a sharp attack";
    EXPECT_LT(ca::onset_index(v), 50u);

    // The opening is checked two ways: a flat spectrum rules out a few pure tones, and a minimum
    // share of energy in each of three bands rules out noise confined to one range.
    auto early = ca::magnitude_spectrum(v, 0, 2048);  // the first 43 ms
    EXPECT_GT(ca::spectral_flatness(early, ca::kSampleRate, 300, 12000), 0.1) << "noise, not tones";
    for (auto [lo, hi] : {std::pair{100.0, 1000.0}, {1000.0, 4000.0}, {4000.0, 12000.0}})
      EXPECT_GT(ca::band_energy_fraction(early, ca::kSampleRate, lo, hi), 0.04) << lo << "-" << hi;

    auto env = ca::rms_envelope(v, 0.02);
    // Guards the fixed index into the envelope below. With 20 ms steps, entry 5 begins at 100 ms.
    ASSERT_GT(env.size(), 10u);
    EXPECT_LT(env[5], env[0] * 0.5f) << "decays within 100 ms";
    EXPECT_LT(env.back(), env[0] * 0.03f) << "dies out";
    // Starts 0.2 s in, past the crack. Its share of energy above 4 kHz must be under half of the
    // opening's share.
    auto late = ca::magnitude_spectrum(v, ca::kSampleRate / 5, 8192);
    EXPECT_LT(ca::band_energy_fraction(late, ca::kSampleRate, 4000, 20000),
              ca::band_energy_fraction(early, ca::kSampleRate, 4000, 20000) * 0.5)
        << "the tail is darker than the crack";

    double length = ca::audible_length(v, -40);
    EXPECT_LT(length, longer_than) << "sniper > shotgun > rifle > pistol";
    longer_than = length;
  }
}

TEST(Sounds, ClicksAreShortBrightTransients) {
  for (auto s : {Sound::DryClick, Sound::TypingTick, Sound::ButtonClick}) {
    SCOPED_TRACE(ca::to_string(s));
    auto v = view(*ca::sound(s));
    EXPECT_LT(ca::audible_length(v, -40), 0.06);
    EXPECT_LT(ca::attack_time(v), 0.001);
    auto spec = ca::magnitude_spectrum(v, 0, 1024);
    EXPECT_GT(ca::spectral_centroid(spec, ca::kSampleRate), 1200) << "bright";
  }
  // Reloading is a few separate clicks.
  auto reload = ca::sound(Sound::ReloadClicks);
  auto env = ca::rms_envelope(view(*reload), 0.005);
  float top = *std::max_element(env.begin(), env.end());
  int clicks = 0;
  // Counts upward crossings of 30% of the peak, so a click lasting several windows counts once.
  // With a peak of 1, the levels 0.1, 0.5, 0.8, 0.2, 0.4 give two.
  for (size_t i = 1; i < env.size(); ++i) clicks += env[i] > top * 0.3f && env[i - 1] <= top * 0.3f;
  EXPECT_GE(clicks, 3);
  EXPECT_LE(clicks, 4);
  EXPECT_LT(reload->length(), 1.0);
}

TEST(Sounds, EngineLoopHumsSteadilyLoopsSeamlesslyAndRisesWithPitch) {
  auto engine_clip = ca::sound(Sound::EngineLoop);
  const auto& s = engine_clip->samples();
  Melody m = melody(*engine_clip, 30, 400);
  EXPECT_GT(m.voiced_share, 0.95);
  for (double hz : m.hz) ASSERT_NEAR(hz, 60.0, 1.2) << "a steady fundamental";
  // When the loop repeats, the last sample is followed by the first. That jump is inaudible as a
  // click if it is no larger than the biggest step the waveform already takes between neighbours.
  float biggest_step = 0;
  for (size_t i = 1; i < s.size(); ++i)
    biggest_step = std::max(biggest_step, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), biggest_step) << "no click at the loop seam";

  // Revving: a looping source at a higher pitch, heard through the mixer.
  for (float pitch : {1.0f, 1.5f, 2.25f}) {
    SCOPED_TRACE(pitch);
    // A new engine for each pitch keeps the previous pitch's captured audio out of the
    // measurement.
    eng::Engine engine;
    engine.register_scene("S", [](eng::Scene&) {});
    engine.load_scene_now("S");
    auto& audio = engine.add_service<eng::AudioSystem>(engine);
    // Capturing is switched on before the source plays, so the recording includes its first
    // frames.
    audio.set_capture(true);
    auto& src = engine.create("jeep").add_component<eng::AudioSource>();
    src.clip = engine_clip;
    src.loop = true;
    src.pitch = pitch;
    src.play();
    engine.run_frames(90, 1.0 / 60);  // 1.5 s: past several loop seams
    std::vector<float> left;
    // The captured samples alternate between left and right, so every second one, from index 0,
    // makes up the left channel.
    for (size_t i = 0; i < audio.captured().size(); i += 2) left.push_back(audio.captured()[i]);
    auto track = ca::pitch_track(view(left), 0.1, 0.05, 30, 400, 0.5);
    // The tolerance grows with the pitch, staying at 2.5%: at 2.25 the target is 135 Hz, give or
    // take about 3.4. A gap at a loop seam would fail as well, because an unpitched window reads 0
    // Hz.
    for (auto& f : track) ASSERT_NEAR(f.hz, 60.0 * pitch, 1.5 * pitch) << "at " << f.time;
  }
}

// What each animal sounds like: the pitch band of its call and, for some,
// the shape of the call's contour; a hit is short and strikes at once, a
// death sinks.
TEST(Sounds, AnimalCallsHitsAndDeaths) {
  // Any makes no demand on the contour, Rising compares the end with the start, and RiseFall wants
  // a peak above both ends.
  enum Shape { Any, Rising, RiseFall };
  struct Case {
    AnimalName animal;
    double lo, hi;  // median pitch of the call, Hz
    Shape shape = Any;
  } cases[] = {
      {AnimalName::Horse1, 500, 1000, RiseFall},
      {AnimalName::Horse2, 450, 950},
      {AnimalName::Horse3, 500, 1050},
      {AnimalName::Horse4, 480, 1000},
      {AnimalName::Horse5, 520, 1100},
      {AnimalName::SingleHorseCart, 450, 950},
      {AnimalName::Gazelle, 380, 560},
      {AnimalName::RandomAnimal, 380, 560},
      {AnimalName::Zebra, 300, 720},
      {AnimalName::Giraffe, 80, 120},
      {AnimalName::Gorilla, 180, 330, Rising},
      {AnimalName::Lion, 80, 220, RiseFall},
      {AnimalName::Lioness, 100, 270, RiseFall},
      {AnimalName::Tiger, 90, 240, RiseFall},
      {AnimalName::Leopard, 120, 200},
      {AnimalName::Cougar, 450, 900},
      {AnimalName::Buffalo, 70, 115},
      {AnimalName::Rhino, 75, 145},
      {AnimalName::Hyena, 300, 1000, Rising},
      {AnimalName::Elephant, 380, 570},
      {AnimalName::Crocodile, 48, 75},
      {AnimalName::Spider, 1700, 2700},
      {AnimalName::dino, 45, 145, RiseFall},
      {AnimalName::stegosaurus, 50, 100},
  };
  // Ties the table to the number of animal names, so adding a name without a row here fails.
  ASSERT_EQ(std::size(cases), size_t(kAnimalNameCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(to_string(c.animal));
    auto call = ca::animal_sound(c.animal, AnimalSound::Call);
    // The search range is wider than the accepted band, so a call outside the band is measured and
    // rejected instead of being missed. The lion's 80 to 220 Hz is searched from 48 to 352.
    Melody m = melody(*call, c.lo * 0.6, c.hi * 1.6);
    ASSERT_FALSE(m.hz.empty());
    EXPECT_GT(m.voiced_share, 0.6) << "a voice, not a noise";
    EXPECT_GE(m.mid, c.lo);
    EXPECT_LE(m.mid, c.hi);
    auto [low, high] = std::minmax_element(m.hz.begin(), m.hz.end());
    // The highest voiced window must lie over 15% above the lowest, which a monotone drone would
    // not manage.
    EXPECT_GT(*high / *low, 1.15) << "the pitch moves";
    if (c.shape == Rising) {
      EXPECT_GT(m.last, m.first * 1.3);
    } else if (c.shape == RiseFall) {
      // The peak has to stand 25% above both ends: a call that starts at 100 Hz and ends at 90
      // needs a top above 125.
      EXPECT_GT(m.top, m.first * 1.25);
      EXPECT_GT(m.top, m.last * 1.25);
    }

    auto hit = ca::animal_sound(c.animal, AnimalSound::Hit);
    EXPECT_LT(hit->length(), 0.45);
    auto env = ca::rms_envelope(view(*hit), 0.01);
    // The first 10 ms must already reach 40% of the loudest level, so a hit that fades in fails.
    EXPECT_GT(env[0], *std::max_element(env.begin(), env.end()) * 0.4f) << "strikes at once";

    auto death = ca::animal_sound(c.animal, AnimalSound::Death);
    EXPECT_GE(death->length(), 1.2);
    // The lower limit drops to 0.3 of the call's band, because a dying voice sinks far below the
    // call: for the lion the search starts at 24 Hz.
    Melody dying = melody(*death, c.lo * 0.3, c.hi * 1.6);
    // More than five voiced windows ensure that the first and last medians come from different
    // windows.
    ASSERT_GT(dying.hz.size(), 5u);
    EXPECT_LT(dying.last, dying.first * 0.8) << "the voice sinks";
  }
  // Compares the clip pointers, so an unknown animal must yield the very same clip object as
  // RandomAnimal, not just one that sounds alike.
  EXPECT_EQ(ca::animal_sound(AnimalName(99), AnimalSound::Call),
            ca::animal_sound(AnimalName::RandomAnimal, AnimalSound::Call));
}

TEST(Sounds, PlayerVoiceFanfareAndPickup) {
  Melody hurt = melody(*ca::sound(Sound::PlayerHurt), 80, 400);
  Melody death = melody(*ca::sound(Sound::PlayerDeath), 50, 400);
  EXPECT_LT(hurt.last, hurt.first * 0.9);
  EXPECT_LT(death.last, death.first * 0.7);
  EXPECT_GT(ca::sound(Sound::PlayerDeath)->length(), 3 * ca::sound(Sound::PlayerHurt)->length());

  // C5 E5 G5 C6: four notes, rising in a major chord.
  auto fanfare = ca::sound(Sound::UnlockFanfare);
  auto track = ca::pitch_track(view(*fanfare), 0.03, 0.01, 300, 1500, 0.6);
  std::vector<double> notes;
  for (auto& f : track) {
    if (f.hz <= 0) continue;
    // A new note begins when the pitch moves more than 8% from the last one stored. That ignores
    // wobble but catches the smallest step in the tune, E5 to G5, which is about 19%.
    if (notes.empty() || std::fabs(f.hz / notes.back() - 1) > 0.08) notes.push_back(f.hz);
  }
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_NEAR(notes[0], 523.25, 8);
  // The ratios are those of equal temperament: 4 semitones give 2^(4/12) = 1.26, 7 give 1.498 and
  // 12 give 2. Measuring against the first note keeps the chord test independent of its exact
  // tuning.
  EXPECT_NEAR(notes[1] / notes[0], 1.26, 0.02);
  EXPECT_NEAR(notes[2] / notes[0], 1.5, 0.02);
  EXPECT_NEAR(notes[3] / notes[0], 2.0, 0.03);

  Melody pickup = melody(*ca::sound(Sound::FuelPickup), 250, 2000);
  EXPECT_GT(pickup.last, pickup.first * 1.8) << "a rising chime";
}

TEST(Sounds, BowKnifeDoorsAndFeet) {
  // The bow: drawn with a rising, swelling creak; released with a twang.
  auto pull = ca::sound(Sound::BowPull);
  auto pull_env = ca::rms_envelope(view(*pull), 0.1);
  // With 100 ms steps this compares the level about 0.7 s in with the level about 0.1 s in.
  EXPECT_GT(pull_env[7], pull_env[1] * 2) << "swells as it is drawn";
  Melody drawn = melody(*pull, 70, 400);
  EXPECT_GT(drawn.last, drawn.first * 1.3);
  auto release = ca::sound(Sound::BowRelease);
  EXPECT_LT(ca::attack_time(view(*release)), 0.002);
  // The measurement starts at sample 480, which leaves the snap of the release out and hears the
  // string ringing.
  EXPECT_NEAR(ca::estimate_pitch(view(*release), 480, 2400, 100, 400).hz, 196, 4) << "the string";

  // The knife: a swish that swells and fades, brightest mid-swing.
  auto knife = view(*ca::sound(Sound::KnifeSwing));
  EXPECT_GT(ca::attack_time(knife), 0.05) << "no hard attack";
  // Two slices of equal length, one near the start and one later in the swing, so that their
  // spectra can be compared directly.
  auto start = ca::magnitude_spectrum(knife, 1200, 2048),
       middle = ca::magnitude_spectrum(knife, 6000, 2048);
  EXPECT_GT(ca::spectral_centroid(middle, ca::kSampleRate),
            1.5 * ca::spectral_centroid(start, ca::kSampleRate));
  EXPECT_GT(ca::spectral_flatness(middle, ca::kSampleRate, 300, 8000), 0.05);

  // Doors: opening creaks on; closing is a low thud.
  auto close = view(*ca::sound(Sound::DoorClose));
  EXPECT_LT(ca::attack_time(close), 0.005);
  EXPECT_LT(ca::spectral_centroid(ca::magnitude_spectrum(close, 0, 4096), ca::kSampleRate), 600);
  EXPECT_GT(ca::audible_length(view(*ca::sound(Sound::DoorOpen)), -30), 0.7);

  // Feet: short steps that differ; landing is heavier and lower.
  std::set<std::vector<float>> steps;
  // Sums the centroids of the variants and is divided by their count below, so the landing is
  // compared with an average step and not with a single one.
  double step_centroid = 0;
  for (int i = 0; i < ca::kFootstepVariants; ++i) {
    auto step = ca::footstep(i);
    EXPECT_LT(ca::audible_length(view(*step), -40), 0.2);
    EXPECT_LT(ca::attack_time(view(*step)), 0.01);
    // Identical sample lists collapse in the set, so its size equals the number of variants only
    // if no two steps are the same.
    steps.insert(step->samples());
    step_centroid +=
        ca::spectral_centroid(ca::magnitude_spectrum(view(*step), 0, 4096), ca::kSampleRate);
  }
  EXPECT_EQ(steps.size(), size_t(ca::kFootstepVariants));
  // The index wraps in both directions. The negative case needs care, since the C++ remainder of
  // -1 is -1, not the last variant.
  EXPECT_EQ(ca::footstep(ca::kFootstepVariants + 1), ca::footstep(1));
  EXPECT_EQ(ca::footstep(-1), ca::footstep(ca::kFootstepVariants - 1));
  auto land = view(*ca::sound(Sound::Land));
  EXPECT_LT(ca::spectral_centroid(ca::magnitude_spectrum(land, 0, 4096), ca::kSampleRate),
            step_centroid / ca::kFootstepVariants);
  EXPECT_GT(ca::audible_length(land, -40), ca::audible_length(view(*ca::footstep(0)), -40));
  EXPECT_GT(ca::attack_time(view(*ca::sound(Sound::Jump))), 0.01) << "a push, not a hit";
}

TEST(Sounds, AllSoundsAreCleanAndNamedOnce) {
  auto all = ca::all_sounds();
  std::set<std::string> names;
  const char* dump = std::getenv("LONGSHOT_AUDIO_DUMP");
  for (auto& [name, clip] : all) {
    SCOPED_TRACE(name);
    // insert reports false for a name already present. Names also become file names in the dump,
    // where a duplicate would overwrite the earlier sound.
    EXPECT_TRUE(names.insert(name).second);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sample_rate(), ca::kSampleRate);
    EXPECT_GT(clip->frames(), 0);
    float peak = 0;
    for (float x : clip->samples()) {
      // Checked sample by sample, because std::max(peak, NaN) keeps peak and the limits below
      // would not notice.
      ASSERT_TRUE(std::isfinite(x));
      peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LE(peak, 1.0f);
    // The lower limit catches clips that are silent or far too quiet; the upper one keeps samples
    // within full scale.
    EXPECT_GT(peak, 0.3f);
    // Null when the variable is unset, in which case nothing is written.
    if (dump) {
      std::filesystem::create_directories(dump);
      EXPECT_TRUE(clip->save_wav(std::filesystem::path(dump) / (name + ".wav")));
    }
  }
  // Four weapon classes, sixteen single sounds, four footsteps, and a call, hit and death for each
  // animal name. With the 24 names in the table of calls that makes 24 + 72 = 96, and adding a
  // sound means changing this sum.
  EXPECT_EQ(all.size(), 4u + 16u + 4u + 3u * kAnimalNameCount);
}

}  // namespace
