// The audio service: the mixer, the device it plays through, the listener
// and the bookkeeping of every voice the game has started.
//
//   auto& audio = engine.add_service<eng::AudioSystem>(engine);
//   audio.open_sdl_device();   // windowed play; headless keeps the virtual one
//
// Devices. The virtual device (the default) mixes, in a frame hook, exactly
// the samples of each frame's real (unscaled) time, so the audio clock moves
// with frames and every rule can be checked deterministically; it can keep
// what it mixed for tests and tools (set_capture). The SDL device mixes on
// SDL's callback thread; the game thread reaches the mixer only through its
// lock-free command queue and atomics. When the SDL device cannot be opened
// the game keeps running on the virtual device, silent, and the log says why.
//
// The audio clock, dsp_time(), counts the seconds of samples actually mixed.
// It ignores the time scale: slow motion and pause do not slow it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace eng {

class AudioSource;
class AudioListener;

// How a 3D sound fades with distance from the listener.
enum class AudioRolloff {
  // min/d past min_distance, held at its max_distance value beyond it.
  Logarithmic,
  // 1 up to min_distance, falling in a straight line to 0 at max_distance.
  Linear,
};

// Where and how loud one voice is heard.
struct AudioVoiceParams {
  float volume = 1.0f;
  float pan = 0.0f;            // -1 left .. 1 right, the 2D part
  float spatial_blend = 0.0f;  // 0 = 2D, 1 = fully 3D
  float min_distance = 1.0f;
  float max_distance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
};

struct AudioListenerPose {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The distance factor alone (1 at the source, 0 when out of range).
float audio_distance_gain(const AudioVoiceParams& p, float distance);
// Left and right gains of a voice at `position` heard from `listener`.
// A centred 2D voice plays at `volume` in both ears.
void audio_voice_gains(const AudioVoiceParams& p, Vec3 position, const AudioListenerPose& listener,
                       float out[2]);

struct AudioOptions {
  int sample_rate = 48000;
  // SDL device buffer in frames: 512 at 48 kHz is 10.7 ms per callback.
  int buffer_frames = 512;
};

class AudioSystem : public Service {
 public:
  explicit AudioSystem(Engine& engine, AudioOptions options = {});
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // --- Devices ------------------------------------------------------------
  // Opens the default SDL output. False (logged, the virtual device keeps
  // the clock) when SDL has no usable device.
  bool open_sdl_device();
  // Back to the virtual device; the clock carries on from where it was.
  void close_sdl_device();
  bool sdl_device_open() const { return sdl_device_ != 0; }

  // Keeps every frame the virtual device mixes (interleaved stereo).
  void set_capture(bool on) { capture_ = on; }
  const std::vector<float>& captured() const { return captured_; }
  void clear_captured() { captured_.clear(); }

  // --- Clock and global controls -------------------------------------------
  double dsp_time() const { return mixer_.dsp_time(); }
  int sample_rate() const { return mixer_.sample_rate(); }
  // The global listener volume, 0..1 (0 silences everything, 1 restores).
  void set_volume(float volume) { mixer_.set_master_volume(volume); }
  float volume() const { return mixer_.master_volume(); }
  // Pauses every voice; scheduled starts wait; the clock keeps running.
  void set_paused(bool paused) { mixer_.set_paused(paused); }
  bool paused() const { return mixer_.paused(); }

  // A fully 3D fire-and-forget sound at a point in the world (logarithmic
  // roll-off from 1 m, like a source's defaults).
  void play_clip_at_point(std::shared_ptr<const AudioClip> clip, Vec3 position,
                          float volume = 1.0f);

  // The listener sounds are heard from: the earliest enabled one, or null
  // (3D sounds are then heard from the world origin).
  AudioListener* listener() const;
  AudioListenerPose listener_pose() const;

  // Voices in use (playing, scheduled, or waiting for the mixer to let go).
  int voices_in_use() const;

  Mixer& mixer() { return mixer_; }

  // --- For AudioSource and AudioListener --------------------------------
  struct VoiceRef {
    int slot = -1;
    uint64_t token = 0;
  };
  // Hands a prepared slot's start to the mixer with the slot's gains; the
  // token, or 0 (slot cleared) when the command queue is full.
  uint64_t launch(int index, Mixer::Start start, std::shared_ptr<const AudioClip> clip);
  VoiceRef start_voice(AudioSource* owner, std::shared_ptr<const AudioClip> clip,
                       int64_t start_frame, double offset_seconds, float volume_scale, bool loop);
  void stop_voice(VoiceRef voice);
  void stop_voices_of(const AudioSource& owner);
  bool voice_playing(VoiceRef voice) const;
  // Seconds into the clip; negative when the voice is gone.
  double voice_time(VoiceRef voice) const;
  void seek_voice(VoiceRef voice, double seconds);
  void add_source(AudioSource& source);
  void remove_source(AudioSource& source);
  void add_listener(AudioListener& listener);
  void remove_listener(AudioListener& listener);
  int64_t dsp_frame(double dsp_time) const;

 private:
  struct Slot {
    bool used = false;
    AudioSource* owner = nullptr;  // null for point sounds and stopped voices
    std::shared_ptr<const AudioClip> clip;
    uint64_t token = 0;
    uint64_t stop_seq = 0;  // non-zero once stopped
    float volume_scale = 1.0f;
    AudioVoiceParams point;  // point sounds
    Vec3 position{0.0f};
  };

  void on_frame();
  void update_gains();
  void reclaim();
  int free_slot();
  void compute_gains(const Slot& slot, const AudioListenerPose& pose, float out[2]) const;
  void note_queue_full();

  Engine& engine_;
  AudioOptions options_;
  Mixer mixer_;
  std::vector<Slot> slots_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  double clock_base_ = 0.0;  // unscaled time at which the virtual clock read 0
  std::vector<float> block_;
  std::vector<float> captured_;
  bool capture_ = false;
  bool warned_full_ = false;
  bool warned_voices_ = false;
  uint32_t sdl_device_ = 0;
};

}  // namespace eng
