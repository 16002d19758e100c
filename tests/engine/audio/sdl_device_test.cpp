// The SDL device, run through SDL's "disk" driver, which writes what the
// callback mixed to a file in real time: the same schedule must come out
// sample for sample as the virtual device mixes it.
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio_fixture.h"

namespace {

struct Shot {
  double at;
  float pan, pitch;
};

// Schedules the same shots on the same sources in any engine.
void schedule(eng::Engine& engine, std::vector<eng::AudioSource*>& sources,
              const std::vector<Shot>& shots, std::shared_ptr<const eng::AudioClip> clip) {
  for (size_t i = 0; i < shots.size(); ++i) {
    auto& s = engine.create("shot").add_component<eng::AudioSource>();
    s.clip = clip;
    s.pan = shots[i].pan;
    s.pitch = shots[i].pitch;
    s.play_scheduled(shots[i].at);
    sources.push_back(&s);
  }
}

TEST(AudioSdlDevice, DiskDriverWritesWhatTheVirtualDeviceMixes) {
  auto file = std::filesystem::temp_directory_path() /
              ("longshot_audio_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  auto clip = test::sine_clip(0.08, 440.0);
  std::vector<Shot> shots;
  int64_t end_frame = 0, played_at = 0, mixed_total = 0;
  std::vector<float> written;
  {
    eng::Engine engine;
    engine.register_scene("S", [](eng::Scene&) {});
    engine.load_scene_now("S");
    auto& audio = engine.add_service<eng::AudioSystem>(engine);
    ASSERT_TRUE(audio.open_sdl_device());
    const double base = audio.dsp_time() + 0.3;
    for (int k = 0; k < 6; ++k)
      shots.push_back({base + k * 0.061, k % 2 ? 0.5f : -0.3f, 0.75f + 0.1f * float(k)});
    std::vector<eng::AudioSource*> sources;
    schedule(engine, sources, shots, clip);
    ASSERT_LT(audio.dsp_time(), base) << "scheduled in time";
    end_frame = std::llround((shots.back().at + 0.2) * 48000);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (audio.mixer().frames_mixed() < end_frame && std::chrono::steady_clock::now() < give_up) {
      engine.step(test::kFrame);  // the frame hook must not mix while SDL does
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(audio.mixer().frames_mixed(), end_frame);

    // Latency: a plain play() sounds from the first block the callback mixes
    // after the call (at worst one block later, if a callback was running).
    auto& now = engine.create("now").add_component<eng::AudioSource>();
    now.clip = test::constant_clip(4800, 0.5f);
    played_at = audio.mixer().frames_mixed();
    now.play();
    while (audio.mixer().frames_mixed() < played_at + 9600 &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.close_sdl_device();
    mixed_total = audio.mixer().frames_mixed();
    ASSERT_GE(mixed_total, played_at + 9600);
  }
  // SDL writes silence while the device waits to be unpaused: whatever the
  // file has beyond what the mixer made comes first.
  const int64_t prefix = int64_t(std::filesystem::file_size(file) / 8) - mixed_total;
  ASSERT_GE(prefix, 0);
  EXPECT_LE(prefix, 4 * 512);
  std::ifstream in(file, std::ios::binary);
  in.seekg(prefix * 8);
  written.resize(size_t(played_at + 9600) * 2);
  in.read(reinterpret_cast<char*>(written.data()), std::streamsize(written.size() * sizeof(float)));
  ASSERT_TRUE(in) << "the disk driver wrote float stereo at 48 kHz";
  in.close();
  std::filesystem::remove(file);
  int64_t onset = played_at;
  while (onset < played_at + 9600 && written[size_t(onset) * 2] == 0) ++onset;
  EXPECT_LE(onset - played_at, 512) << "within one 512-frame buffer (10.7 ms) of the call";
  written.resize(size_t(end_frame) * 2);

  // The same schedule on the virtual device.
  eng::Engine engine;
  engine.register_scene("S", [](eng::Scene&) {});
  engine.load_scene_now("S");
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  audio.set_capture(true);
  std::vector<eng::AudioSource*> sources;
  schedule(engine, sources, shots, clip);
  while (audio.mixer().frames_mixed() < end_frame) engine.step(test::kFrame);
  const auto& mixed = audio.captured();

  float loudest = 0, worst = 0;
  for (size_t i = 0; i < written.size(); ++i) {
    loudest = std::max(loudest, std::fabs(mixed[i]));
    worst = std::max(worst, std::fabs(mixed[i] - written[i]));
  }
  EXPECT_GT(loudest, 0.2f);
  EXPECT_EQ(worst, 0.0f) << "the device output differs from the virtual mix";
}

TEST(AudioSdlDevice, NoDeviceKeepsTheGameRunningSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  eng::Engine engine;
  engine.register_scene("S", [](eng::Scene&) {});
  engine.load_scene_now("S");
  auto& audio = engine.add_service<eng::AudioSystem>(engine);
  eng::LogCapture log;
  EXPECT_FALSE(audio.open_sdl_device());
  EXPECT_TRUE(log.contains("no sound", eng::LogLevel::Warning));
  EXPECT_FALSE(audio.sdl_device_open());
  auto& s = engine.create("s").add_component<eng::AudioSource>();
  s.clip = test::constant_clip(4800);
  s.play();
  engine.run_frames(30, test::kFrame);
  EXPECT_NEAR(audio.dsp_time(), 0.5, 1e-9) << "the virtual device keeps the clock";
  EXPECT_FALSE(s.is_playing());
}

}  // namespace
