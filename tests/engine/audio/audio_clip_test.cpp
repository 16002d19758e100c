/*
 * Checks how AudioClip decodes and encodes sound: WAV bytes built in memory by a small writer,
 * clips sent through to_wav and back, files on disk, and a real Ogg Vorbis file. The writer puts
 * an unrelated chunk ahead of the format chunk, so decoding its output also exercises chunk
 * skipping. Unusable inputs, several of them cut or patched from one good file, must give null and
 * one logged error each. Because failure shows as a null pointer, the tests assert on the pointer
 * before they read a clip.
 */
#include "engine/audio/audio_clip.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

namespace {

using eng::AudioClip;

// A WAV header and data chunk around raw sample bytes.
std::vector<uint8_t> wav(int format, int channels, int rate, int bits,
                         const std::vector<uint8_t>& data, bool extensible = false) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  int fmt_size = extensible ? 40 : 16;
  tag("RIFF");
  // The size counts what follows this field: "WAVE", then the format, LIST and data chunks with
  // their 8-byte headers. With a 16-byte format body and 4 data bytes that is 4 + 24 + 14 + 12 =
  // 54, in a 62-byte file.
  u32(uint32_t(4 + 8 + fmt_size + 8 + 6 + 8 + data.size()));
  tag("WAVE");
  tag("LIST");  // an unrelated chunk first, odd-sized and padded
  // The size says 5 although 6 bytes follow, since RIFF leaves the pad byte out of the count. A
  // reader that skipped only 5 would look for the next chunk one byte early.
  u32(5);
  out.insert(out.end(), {'i', 'n', 'f', 'o', '!', 0});
  tag("fmt ");
  u32(uint32_t(fmt_size));
  u16(uint16_t(extensible ? 0xFFFE : format));
  u16(uint16_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate * channels * bits / 8));
  u16(uint16_t(channels * bits / 8));
  u16(uint16_t(bits));
  if (extensible) {
    u16(22);
    u16(uint16_t(bits));
    u32(0);
    // With the tag 0xFFFE the real format code moves here, to the first two bytes of the 16-byte
    // sub-format field; the zeros fill the rest.
    u16(uint16_t(format));
    out.insert(out.end(), 14, 0);
  }
  tag("data");
  u32(uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(AudioClip, DecodesEveryWavSampleFormat) {
  float half = 0.5f;
  uint8_t f32[4];
  std::memcpy(f32, &half, 4);
  double quarter = -0.25;
  uint8_t f64[8];
  std::memcpy(f64, &quarter, 8);
  struct Case {
    const char* what;
    int format, bits;
    // The double case passes two pointers, which picks the vector's range constructor and copies
    // all 8 bytes.
    std::vector<uint8_t> one_sample;
    // Full scale is 1. Unsigned 8-bit centres on 128, so 192 gives 64 / 128 = 0.5; 16-bit 0xC000
    // is -16384 / 32768 = -0.5.
    float expected;
    bool extensible = false;
  } cases[] = {
      {"8-bit", 1, 8, {192}, 0.5f},
      {"16-bit", 1, 16, {0x00, 0xC0}, -0.5f},
      {"24-bit", 1, 24, {0x00, 0x00, 0x40}, 0.5f},
      {"32-bit", 1, 32, {0, 0, 0, 0xC0}, -0.5f},
      {"float", 3, 32, {f32[0], f32[1], f32[2], f32[3]}, 0.5f},
      {"double", 3, 64, {f64, f64 + 8}, -0.25f},
      {"extensible 16-bit", 1, 16, {0x00, 0x40}, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sample is stored twice and the second one is read back, so stepping by a wrong sample
    // size would show.
    std::vector<uint8_t> data = c.one_sample;
    data.insert(data.end(), c.one_sample.begin(), c.one_sample.end());
    auto clip = AudioClip::from_wav(wav(c.format, 1, 22050, c.bits, data, c.extensible));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sample_rate(), 22050);
    ASSERT_EQ(clip->frames(), 2);
    EXPECT_NEAR(clip->at(1), c.expected, 1e-6);
  }
}

TEST(AudioClip, WavRoundTripAndSurroundFoldsToStereo) {
  std::vector<float> s;
  // Even indices are left and odd ones right. Their different scales and signs expose swapped
  // channels, and a peak of 0.7 stays clear of clipping.
  for (int i = 0; i < 2000; ++i) s.push_back(float(std::sin(i * 0.01)) * ((i & 1) ? 0.3f : -0.7f));
  AudioClip original("tone", 2, 44100, s);
  EXPECT_EQ(original.frames(), 1000);
  EXPECT_NEAR(original.length(), 1000 / 44100.0, 1e-12);
  // Float samples must come back exactly; 16-bit ones may be off by one step, 1 / 32767.
  for (bool float32 : {false, true}) {
    auto back = AudioClip::from_wav(original.to_wav(float32));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->frames(), 1000);
    for (size_t i = 0; i < s.size(); ++i)
      ASSERT_NEAR(back->samples()[i], s[i], float32 ? 0.0f : 1.0f / 32767) << i;
  }
  auto path = std::filesystem::temp_directory_path() /
              ("longshot_clip_" + std::to_string(::getpid()) + ".wav");
  ASSERT_TRUE(original.save_wav(path));
  auto loaded = AudioClip::load(path);
  // Removed before the checks below, so a failed load leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->name(), path.stem().string());

  // Six channels, 16-bit: L = mean of 0, 2, 4; R = mean of 1, 3, 5.
  std::vector<uint8_t> frame;
  for (int16_t v : {3000, 600, 6000, 1200, 9000, 1800})
    frame.push_back(uint8_t(v)), frame.push_back(uint8_t(v >> 8));
  auto surround = AudioClip::from_wav(wav(1, 6, 48000, 16, frame));
  ASSERT_NE(surround, nullptr);
  EXPECT_EQ(surround->channels(), 2);
  // (3000 + 6000 + 9000) / 3 = 6000 on the left, (600 + 1200 + 1800) / 3 = 1200 on the right.
  EXPECT_NEAR(surround->at(0, 0), 6000 / 32768.0, 1e-6);
  EXPECT_NEAR(surround->at(0, 1), 1200 / 32768.0, 1e-6);
}

TEST(AudioClip, DamagedFilesGiveNullAndAnError) {
  std::vector<uint8_t> good = wav(1, 1, 8000, 16, {1, 0, 2, 0});
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  const size_t fmt = 12 + 8 + 6 + 8;  // after the LIST chunk: fmt body
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", std::vector<uint8_t>(64, 'x')},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"cut in the format chunk", std::vector<uint8_t>(good.begin(), good.begin() + long(fmt) + 6)},
      {"compressed", patched(fmt, {2, 0})},
      {"zero channels", patched(fmt + 2, {0, 0})},
      {"zero rate", patched(fmt + 4, {0, 0, 0, 0})},
      {"12-bit", patched(fmt + 14, {12, 0})},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.end() - 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture per case, so the count covers this input alone.
    eng::LogCapture log;
    EXPECT_EQ(AudioClip::from_wav(c.bytes), nullptr);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 1);
  }
  // A chunk claiming more bytes than the file has keeps what is there.
  auto huge = good;
  // The last 8 bytes are the data size and 4 sample bytes. Only the size is overwritten, so two
  // 16-bit mono frames remain.
  std::fill(huge.end() - 8, huge.end() - 4, 0xFF);
  auto clip = AudioClip::from_wav(huge);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->frames(), 2);

  eng::LogCapture log;
  EXPECT_EQ(AudioClip::from_ogg(std::vector<uint8_t>(200, 7)), nullptr);
  EXPECT_EQ(AudioClip::from_ogg({}), nullptr);
  EXPECT_EQ(AudioClip::load("/nonexistent/shot.wav"), nullptr);
  EXPECT_EQ(log.count(eng::LogLevel::Error), 3);
}

}  // namespace

namespace {

// tests/data/audio/tone440.ogg: 0.25 s of a 440 Hz sine at 22050 Hz, mono,
// made with `oggenc -q 2` from a generated WAV.
TEST(AudioClip, DecodesARealOggVorbisFile) {
  // Found relative to this source file, so the source tree must be reachable at run time.
  auto path = std::filesystem::path(__FILE__).parent_path() / "../../data/audio/tone440.ogg";
  auto clip = AudioClip::load(path);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->sample_rate(), 22050);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_NEAR(clip->length(), 0.25, 0.01);
  // The tone survives the lossy round trip: count zero crossings.
  const auto& s = clip->samples();
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  // A sine crosses zero twice a cycle: about 220 crossings in 0.25 s give 220 / 2 / 0.25 = 440.
  double hz = crossings / 2.0 / clip->length();
  EXPECT_NEAR(hz, 440.0, 15.0);
  float peak = 0;
  for (float v : s) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 12000.0f / 32768.0f, 0.05f);
}

}  // namespace
