/*
 * Sums up to 128 voices into stereo float blocks and advances the audio clock by the frames
 * written. The game-thread methods clean their numbers, then either post a command (start, stop,
 * seek) or store an atomic control. mix() drains the commands through apply(), refreshes each
 * active voice with read_controls() and adds it in with render(). Results flow back through the
 * published status, applied_ and frames_mixed_; voices_ belongs to the mixing thread alone, so
 * game-thread methods must not touch it.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_clip.h"

namespace eng {

namespace {
// NaN and infinity become silence; std::clamp alone would let a NaN through, and one NaN would
// spoil the sum of all voices in that sample.
float clean_gain(float g) {
  return std::isfinite(g) ? std::clamp(g, 0.0f, 16.0f) : 0.0f;
}
float clean_pitch(float p) {
  return std::isfinite(p) ? std::clamp(p, Mixer::kMinPitch, Mixer::kMaxPitch) : 1.0f;
}
}  // namespace

Mixer::Mixer(int sample_rate) : sample_rate_(std::clamp(sample_rate, 8000, 192000)) {}

// The number advances only after a successful push, so a full queue leaves no gap in the sequence,
// and 0 is never a real number because counting starts at 1.
uint64_t Mixer::post(Command& command) {
  command.seq = next_seq_;
  if (!queue_.push(command)) return 0;
  return next_seq_++;
}

uint64_t Mixer::start(int voice, const Start& start) {
  if (voice < 0 || voice >= kVoices || !start.clip) return 0;
  // The controls are stored before the command is pushed: mix() runs read_controls() in the same
  // block as apply(), and would otherwise glide the new voice towards the gains of the slot's
  // previous use.
  Controls& c = controls_[size_t(voice)];
  c.gain_l.store(clean_gain(start.gain_l), std::memory_order_relaxed);
  c.gain_r.store(clean_gain(start.gain_r), std::memory_order_relaxed);
  c.pitch.store(clean_pitch(start.pitch), std::memory_order_relaxed);
  c.loop.store(start.loop, std::memory_order_relaxed);
  Command cmd;
  cmd.op = Op::Start;
  cmd.voice = int16_t(voice);
  cmd.start = start;
  return post(cmd);
}

uint64_t Mixer::stop(int voice) {
  if (voice < 0 || voice >= kVoices) return 0;
  Command cmd;
  cmd.op = Op::Stop;
  cmd.voice = int16_t(voice);
  return post(cmd);
}

uint64_t Mixer::seek(int voice, double clip_frame) {
  if (voice < 0 || voice >= kVoices) return 0;
  Command cmd;
  cmd.op = Op::Seek;
  cmd.voice = int16_t(voice);
  cmd.start.offset = std::isfinite(clip_frame) ? std::max(clip_frame, 0.0) : 0.0;
  return post(cmd);
}

void Mixer::set_gains(int voice, float left, float right) {
  if (voice < 0 || voice >= kVoices) return;
  controls_[size_t(voice)].gain_l.store(clean_gain(left), std::memory_order_relaxed);
  controls_[size_t(voice)].gain_r.store(clean_gain(right), std::memory_order_relaxed);
}

void Mixer::set_pitch(int voice, float pitch) {
  if (voice < 0 || voice >= kVoices) return;
  controls_[size_t(voice)].pitch.store(clean_pitch(pitch), std::memory_order_relaxed);
}

void Mixer::set_loop(int voice, bool loop) {
  if (voice < 0 || voice >= kVoices) return;
  controls_[size_t(voice)].loop.store(loop, std::memory_order_relaxed);
}

void Mixer::set_master_volume(float volume) {
  master_target_.store(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f,
                       std::memory_order_relaxed);
}

Mixer::Status Mixer::status(int voice) const {
  if (voice < 0 || voice >= kVoices) return {};
  const Published& p = published_[size_t(voice)];
  Status s;
  s.token = p.token.load(std::memory_order_acquire);
  s.state = VoiceState(p.state.load(std::memory_order_acquire));
  s.position = p.position.load(std::memory_order_relaxed);
  return s;
}

void Mixer::apply(const Command& cmd) {
  Voice& v = voices_[size_t(cmd.voice)];
  Published& pub = published_[size_t(cmd.voice)];
  switch (cmd.op) {
    case Op::Start: {
      const AudioClip& clip = *cmd.start.clip;
      v.clip = &clip;
      v.token = cmd.seq;
      v.state = VoiceState::Scheduled;
      v.start_frame = cmd.start.start_frame;
      double offset = cmd.start.offset;
      v.pos = std::isfinite(offset) ? std::clamp(offset, 0.0, double(clip.frames())) : 0.0;
      v.loop = cmd.start.loop;
      // Gain and target are set together with no ramp, so a voice enters at its full level instead
      // of gliding from what the slot played before.
      v.gain[0] = v.target[0] = clean_gain(cmd.start.gain_l);
      v.gain[1] = v.target[1] = clean_gain(cmd.start.gain_r);
      v.ramp_left = 0;
      // A 44100 Hz clip at pitch 1 in a 48000 Hz mixer steps 0.91875 clip frames per output frame.
      v.step = double(clean_pitch(cmd.start.pitch)) * clip.sample_rate() / sample_rate_;
      pub.token.store(v.token, std::memory_order_relaxed);
      pub.position.store(v.pos, std::memory_order_relaxed);
      pub.state.store(int(v.state), std::memory_order_release);
      break;
    }
    case Op::Stop:
      v.clip = nullptr;
      v.state = VoiceState::Idle;
      pub.state.store(int(v.state), std::memory_order_release);
      break;
    case Op::Seek:
      // A seek on an idle voice is ignored. The position is published here because mix() skips its
      // own publishing while the voice is paused or waiting to start.
      if (v.clip) {
        v.pos = std::min(cmd.start.offset, double(v.clip->frames()));
        pub.position.store(v.pos, std::memory_order_relaxed);
      }
      break;
  }
}

void Mixer::read_controls(int index) {
  Voice& v = voices_[size_t(index)];
  const Controls& c = controls_[size_t(index)];
  float t[2] = {c.gain_l.load(std::memory_order_relaxed), c.gain_r.load(std::memory_order_relaxed)};
  // Comparing with the target, not the current gain, keeps a ramp in progress from restarting
  // every block. A new target ramps from the gain reached so far: from 0.25 to 0.75, each frame
  // adds 0.5 / 64 = 0.0078125.
  if (t[0] != v.target[0] || t[1] != v.target[1]) {
    for (int k = 0; k < 2; ++k) {
      v.target[k] = t[k];
      v.delta[k] = (t[k] - v.gain[k]) / kRampFrames;
    }
    v.ramp_left = kRampFrames;
  }
  v.step = double(c.pitch.load(std::memory_order_relaxed)) * v.clip->sample_rate() / sample_rate_;
  v.loop = c.loop.load(std::memory_order_relaxed);
}

bool Mixer::render(Voice& v, float* out, int begin, int end) {
  const AudioClip& clip = *v.clip;
  const int64_t frames = clip.frames();
  if (frames == 0) return false;
  const float* s = clip.samples().data();
  const bool stereo = clip.channels() == 2;
  const double step = v.step;
  int i = begin;
  while (i < end) {
    if (v.pos >= double(frames)) {
      if (!v.loop) return false;
      // fmod keeps the overshoot so that a loop stays in time: position 100.5 in a 100-frame clip
      // becomes 0.5.
      v.pos = std::fmod(v.pos, double(frames));
    }
    if (v.ramp_left == 0) {
      // A run where the next sample is inside the clip and the gains hold:
      // no checks per frame. One frame of slack absorbs rounding.
      double room = (double(frames - 1) - v.pos) / step;
      // With 100 frames, position 90 and step 1, room is 9 and n is at most 8, so the last output
      // frame interpolates between clip frames 97 and 98.
      int n = room > 1.0 ? int(std::min(double(end - i), std::floor(room) - 1.0)) : 0;
      if (n > 0) {
        const float gl = v.gain[0], gr = v.gain[1];
        double p = v.pos;
        float* o = out + 2 * i;
        if (stereo) {
          for (int k = 0; k < n; ++k, o += 2, p += step) {
            int64_t idx = int64_t(p);
            float f = float(p - double(idx));
            const float* a = s + 2 * idx;
            o[0] += (a[0] + (a[2] - a[0]) * f) * gl;
            o[1] += (a[1] + (a[3] - a[1]) * f) * gr;
          }
        } else {
          for (int k = 0; k < n; ++k, o += 2, p += step) {
            int64_t idx = int64_t(p);
            float f = float(p - double(idx));
            float x = s[idx] + (s[idx + 1] - s[idx]) * f;
            o[0] += x * gl;
            o[1] += x * gr;
          }
        }
        v.pos = p;
        i += n;
        continue;
      }
    }
    // One frame with every check: the clip's end, the loop seam, a gain ramp.
    int64_t idx = int64_t(v.pos);
    float f = float(v.pos - double(idx));
    // The last clip frame blends towards frame 0 when looping and towards silence when not.
    int64_t next = idx + 1 < frames ? idx + 1 : (v.loop ? 0 : -1);
    for (int ch = 0; ch < 2; ++ch) {
      int c = stereo ? ch : 0;
      float a = s[idx * clip.channels() + c];
      float b = next >= 0 ? s[next * clip.channels() + c] : 0.0f;
      out[2 * i + ch] += (a + (b - a) * f) * v.gain[ch];
    }
    if (v.ramp_left > 0) {
      v.gain[0] += v.delta[0];
      v.gain[1] += v.delta[1];
      if (--v.ramp_left == 0) v.gain[0] = v.target[0], v.gain[1] = v.target[1];
    }
    v.pos += step;
    ++i;
  }
  // A loop past its end stays alive because the next call wraps it; a one-shot that has run out is
  // reported now, so its clip is let go in this block.
  return v.loop || v.pos < double(frames);
}

void Mixer::mix(float* out, int frames) {
  if (frames <= 0) return;
  Command cmd;
  uint64_t last = 0;
  while (queue_.pop(cmd)) {
    apply(cmd);
    last = cmd.seq;
  }
  // Stored only after the whole batch is applied: a game thread that reads this number knows that
  // no voice still uses a clip those commands stopped or replaced.
  if (last) applied_.store(last, std::memory_order_release);

  std::memset(out, 0, sizeof(float) * size_t(frames) * kChannels);
  const int64_t block_start = frames_mixed_.load(std::memory_order_relaxed);
  const bool paused = paused_.load(std::memory_order_relaxed);
  for (int i = 0; i < kVoices; ++i) {
    Voice& v = voices_[size_t(i)];
    if (v.state == VoiceState::Idle) continue;
    read_controls(i);
    if (paused) continue;
    int begin = 0;
    Published& pub = published_[size_t(i)];
    if (v.state == VoiceState::Scheduled) {
      // A start at frame 1000 in a block beginning at 768 enters at offset 232. A start frame
      // already past, for instance after a pause, gives a negative offset and begins at 0.
      int64_t offset = v.start_frame < 0 ? 0 : v.start_frame - block_start;
      if (offset >= frames) continue;
      begin = int(std::max<int64_t>(offset, 0));
      v.state = VoiceState::Playing;
      pub.state.store(int(v.state), std::memory_order_release);
    }
    if (!render(v, out, begin, frames)) {
      // The clip pointer is dropped before idle is published, since the owner may free the clip
      // once it sees that state.
      v.clip = nullptr;
      v.state = VoiceState::Idle;
    }
    pub.position.store(v.pos, std::memory_order_relaxed);
    pub.state.store(int(v.state), std::memory_order_release);
  }

  float goal = master_target_.load(std::memory_order_relaxed);
  if (goal != master_goal_) {
    master_goal_ = goal;
    master_delta_ = (goal - master_) / kRampFrames;
    master_ramp_left_ = kRampFrames;
  }
  int i = 0;
  for (; i < frames && master_ramp_left_ > 0; ++i) {
    out[2 * i] *= master_;
    out[2 * i + 1] *= master_;
    master_ += master_delta_;
    if (--master_ramp_left_ == 0) master_ = master_goal_;
  }
  // Here i stands where the ramp ended, so only the rest of the block gets the settled volume.
  if (master_ != 1.0f)
    for (int k = 2 * i; k < 2 * frames; ++k) out[k] *= master_;

  frames_mixed_.store(block_start + frames, std::memory_order_release);
}

}  // namespace eng
