// A sound emitter on a scene object. Settings are plain fields read every
// frame; play, stop and the rest act on the audio system of the engine the
// object runs in (without one the source stays silent).
//
// A source on an object that is deactivated or destroyed, or a source that
// is disabled, stops all its sounds, one-shots included.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"

namespace eng {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // A copy takes the settings, not the sounds playing.
  AudioSource(const AudioSource& other);

  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;  // 0..1
  // Playback speed and pitch together (0.5 is an octave down and twice as
  // long); clamped to [0.01, 16].
  float pitch = 1.0f;
  bool loop = false;
  float spatial_blend = 0.0f;  // 0 = 2D, 1 = fully 3D
  float pan = 0.0f;            // -1 left .. 1 right
  float min_distance = 1.0f;
  float max_distance = 500.0f;
  AudioRolloff rolloff = AudioRolloff::Logarithmic;
  bool play_on_awake = false;  // plays the clip each time the source is enabled

  // Plays the clip from set_time() (0 by default), restarting if it plays.
  void play();
  // Plays the clip starting exactly at an audio-clock time (dsp_time()),
  // to the sample. A time already past starts at once.
  void play_scheduled(double dsp_time);
  // Stops the clip (one-shots carry on).
  void stop();
  // True while the clip plays or waits for its scheduled start.
  bool is_playing() const;
  // Plays another clip over whatever plays, at volume * volume_scale, with
  // this source's pitch and position (the scale is clamped to [0, 4]).
  // stop() does not cut it.
  void play_one_shot(std::shared_ptr<const AudioClip> one_shot, float volume_scale = 1.0f);

  // Seconds into the clip (as of the last mixed block while it plays).
  double time() const;
  // Moves the play position, or where the next play() begins.
  void set_time(double seconds);

  AudioVoiceParams params() const;

 protected:
  void on_enable() override;
  void on_disable() override;

 private:
  friend class AudioSystem;
  void start_main(int64_t start_frame);

  AudioSystem* system_ = nullptr;
  AudioSystem::VoiceRef main_;
  double start_time_ = 0.0;
};

}  // namespace eng
