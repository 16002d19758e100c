/*
 * Decodes WAV and Ogg Vorbis bytes into float clips and encodes clips back to WAV. load() reads a
 * whole file and picks the decoder by its first bytes. Both decoders validate the stream, reduce
 * it to one or two channels and finish through make(), so the constructor has the last word on
 * channel count, rate and sample values. Failures before that point log an error and return null.
 * save_wav() writes the bytes that to_wav() builds.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace eng {

namespace {

// Assembles the value from single bytes, so neither alignment nor the host's byte order matters:
// 44 AC 00 00 in hex gives 44100.
uint32_t rd_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t rd_u16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Writes little-endian fields into a buffer sized up front.
struct ByteWriter {
  // Next byte to write. Every call moves it on, so the buffer must already have room for all the
  // fields.
  uint8_t* at;
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) *at++ = uint8_t(v >> (8 * i));
  }
  void u16(uint16_t v) {
    *at++ = uint8_t(v);
    *at++ = uint8_t(v >> 8);
  }
  // The array length 5 counts the literal's terminator, which is not written.
  void tag(const char (&t)[5]) {
    std::memcpy(at, t, 4);
    at += 4;
  }
};

// One sample of a PCM or float WAV, as a float in [-1, 1].
float decode_sample(const uint8_t* p, int format, int bits) {
  if (format == 3) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      // NaN and infinity become silence here, because clamp alone would let NaN through.
      return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
  }
  switch (bits) {
    case 8:
      // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, and 255 gives about 0.992.
      return (float(p[0]) - 128.0f) / 128.0f;
    case 16:
      return float(int16_t(rd_u16(p))) / 32768.0f;
    case 24: {
      // The three bytes go into the top of the word so that the shift back down copies the sign
      // bit: FF FF FF becomes -1, not 16777215.
      int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      return float(v) / 8388608.0f;
    }
    default:
      return float(double(int32_t(rd_u32(p))) / 2147483648.0);
  }
}

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sample_rate, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(std::clamp(channels, 1, 2)),
      sample_rate_(std::clamp(sample_rate, 1, kMaxSampleRate)),
      samples_(std::move(samples)) {
  // Uses the clamped member, so the divisor is never zero. Five stereo samples become four.
  samples_.resize(samples_.size() - samples_.size() % size_t(channels_));
  for (float& s : samples_)
    if (!std::isfinite(s)) s = 0.0f;
}

// Walks the chunks first and judges the format afterwards, so the format chunk may come before or
// after the data, and unknown chunks are skipped.
std::shared_ptr<const AudioClip> AudioClip::from_wav(std::span<const uint8_t> bytes,
                                                     std::string name) {
  auto fail = [&](const char* why) -> std::shared_ptr<const AudioClip> {
    log::error("Audio clip '{}': not a usable WAV file ({})", name, why);
    return nullptr;
  };
  const size_t n = bytes.size();
  const uint8_t* d = bytes.data();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
    return fail("no RIFF/WAVE header");

  int format = 0, channels = 0, rate = 0, bits = 0, block = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  size_t at = 12;
  while (at + 8 <= n) {
    const uint8_t* chunk = d + at;
    size_t size = rd_u32(chunk + 4);
    size_t body = at + 8;
    // Bytes really present after the chunk header. The loop condition keeps this from going below
    // zero, and the declared size is not relied on alone.
    size_t avail = n - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("short format chunk");
      format = rd_u16(chunk + 8);
      channels = rd_u16(chunk + 10);
      // The cap keeps the cast from turning negative; the range check below then refuses such a
      // rate.
      rate = static_cast<int>(std::min<uint32_t>(rd_u32(chunk + 12), INT32_MAX));
      block = rd_u16(chunk + 20);
      bits = rd_u16(chunk + 22);
      if (format == 0xFFFE) {  // extensible: the real format is in the sub-format GUID
        if (size < 40 || avail < 40) return fail("short extensible format chunk");
        format = rd_u16(chunk + 32);
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = d + body;
      data_size = std::min(size, avail);  // a truncated file keeps what it has
    }
    // A chunk that claims more than is left must be the last one.
    if (size > avail) break;
    // Chunks start at even offsets, so an odd size is followed by a padding byte: a 5-byte body at
    // 44 puts the next chunk at 50.
    at = body + size + (size & 1);
  }
  if (format == 0) return fail("no format chunk");
  if (!data) return fail("no data chunk");
  if (format != 1 && format != 3) return fail("compressed formats are not supported");
  bool bits_ok = format == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                             : (bits == 32 || bits == 64);
  if (!bits_ok) return fail("unsupported sample size");
  if (channels < 1 || channels > 64) return fail("bad channel count");
  if (rate < 1 || rate > kMaxSampleRate) return fail("bad sample rate");
  int bytes_per_sample = bits / 8;
  // The header's frame size serves as the stride, so padded frames are stepped over properly. One
  // too small for its channels, zero included, is replaced: 16-bit stereo needs at least 4 bytes.
  if (block < bytes_per_sample * channels) block = bytes_per_sample * channels;

  // Rounds down, so an incomplete last frame is ignored.
  const size_t frames = data_size / size_t(block);
  const int out_channels = std::min(channels, 2);
  std::vector<float> samples;
  samples.reserve(frames * size_t(out_channels));
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* frame = data + f * size_t(block);
    if (channels <= 2) {
      for (int c = 0; c < channels; ++c)
        samples.push_back(decode_sample(frame + c * bytes_per_sample, format, bits));
    } else {
      // Fold surround layouts to stereo: even channels left, odd right.
      float lr[2] = {0, 0};
      for (int c = 0; c < channels; ++c)
        lr[c & 1] += decode_sample(frame + c * bytes_per_sample, format, bits);
      // Each side is averaged over its own channel count, which keeps it within [-1, 1]. Three
      // channels give two on the left and one on the right.
      samples.push_back(lr[0] / float((channels + 1) / 2));
      samples.push_back(lr[1] / float(channels / 2));
    }
  }
  return make(std::move(name), out_channels, rate, std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::from_ogg(std::span<const uint8_t> bytes,
                                                     std::string name) {
  // The decoder takes the length as an int, so larger input is refused before the cast.
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
    log::error("Audio clip '{}': not a usable Ogg Vorbis file (empty or too large)", name);
    return nullptr;
  }
  int err = 0;
  stb_vorbis* v =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &err, nullptr);
  if (!v) {
    log::error("Audio clip '{}': not a usable Ogg Vorbis file (decoder error {})", name, err);
    return nullptr;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > unsigned(kMaxSampleRate)) {
    // The decoder is owned by this function and must be closed on each way out after opening.
    stb_vorbis_close(v);
    log::error("Audio clip '{}': Ogg Vorbis stream with {} channels at {} Hz", name, info.channels,
               info.sample_rate);
    return nullptr;
  }
  const int out_channels = std::min(info.channels, 2);
  std::vector<float> samples;
  std::vector<float> chunk(4096 * size_t(out_channels));
  for (;;) {
    // The size passed in counts floats, but the result counts samples per channel: 4096 stereo
    // frames fill 8192 floats. Zero means the stream has ended.
    int got = stb_vorbis_get_samples_float_interleaved(v, out_channels, chunk.data(),
                                                       static_cast<int>(chunk.size()));
    if (got <= 0) break;
    samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * out_channels);
  }
  stb_vorbis_close(v);
  return make(std::move(name), out_channels, static_cast<int>(info.sample_rate),
              std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::error("Audio clip '{}': cannot open the file", path.string());
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::string name = path.stem().string();
  // The content decides, not the file extension. Anything without the Ogg signature goes to
  // from_wav(), which reports what it cannot read.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    return from_ogg(bytes, std::move(name));
  return from_wav(bytes, std::move(name));
}

std::vector<uint8_t> AudioClip::to_wav(bool float32) const {
  const int bytes_per_sample = float32 ? 4 : 2;
  const uint32_t data_size = static_cast<uint32_t>(samples_.size() * size_t(bytes_per_sample));
  // The header takes 44 bytes: 12 for RIFF/WAVE, 24 for the format chunk and 8 for the data
  // chunk's header.
  std::vector<uint8_t> out(44 + size_t(data_size));
  ByteWriter w{out.data()};
  w.tag("RIFF");
  // The RIFF size leaves out the first 8 bytes of the file, hence 36 rather than 44.
  w.u32(36 + data_size);
  w.tag("WAVE");
  w.tag("fmt ");
  w.u32(16);
  w.u16(float32 ? 3 : 1);
  w.u16(uint16_t(channels_));
  w.u32(uint32_t(sample_rate_));
  w.u32(uint32_t(sample_rate_ * channels_ * bytes_per_sample));
  w.u16(uint16_t(channels_ * bytes_per_sample));
  w.u16(uint16_t(bytes_per_sample * 8));
  w.tag("data");
  w.u32(data_size);
  for (float s : samples_) {
    if (float32) {
      uint32_t u;
      std::memcpy(&u, &s, 4);
      w.u32(u);
    } else {
      // Uses the same 32768 scale as decode_sample(), so 16-bit samples survive a round trip
      // unchanged. A sample of 1.0 would give 32768, which int16 cannot hold, so it becomes 32767.
      long v = std::clamp(std::lrint(double(s) * 32768.0), -32768L, 32767L);
      w.u16(uint16_t(int16_t(v)));
    }
  }
  return out;
}

bool AudioClip::save_wav(const std::filesystem::path& path, bool float32) const {
  std::vector<uint8_t> bytes = to_wav(float32);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    log::error("Audio clip '{}': cannot write {}", name_, path.string());
    return false;
  }
  return true;
}

}  // namespace eng
