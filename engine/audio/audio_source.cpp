/*
 * Turns a source's settings and calls into voices on the AudioSystem. Enabling registers the
 * source, which sets system_; disabling stops its voices and clears it. main_ refers to the one
 * voice that play() controls, while one-shots get voices whose references are not kept. Without a
 * system, calls that need a voice do nothing.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

// system_ and main_ keep their defaults, so the copy cannot control the original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      spatial_blend(other.spatial_blend),
      pan(other.pan),
      min_distance(other.min_distance),
      max_distance(other.max_distance),
      rolloff(other.rolloff),
      play_on_awake(other.play_on_awake),
      start_time_(other.start_time_) {}

AudioVoiceParams AudioSource::params() const {
  AudioVoiceParams p;
  p.volume = volume;
  p.pan = pan;
  p.spatial_blend = spatial_blend;
  p.min_distance = min_distance;
  p.max_distance = max_distance;
  p.rolloff = rolloff;
  return p;
}

void AudioSource::on_enable() {
  // Registration comes first because play() needs system_.
  if (auto* system = engine().find_service<AudioSystem>()) system->add_source(*this);
  if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
  if (system_) system_->remove_source(*this);
  main_ = {};
}

void AudioSource::start_main(int64_t start_frame) {
  if (!is_active_and_enabled()) {
    log::warn("AudioSource on '{}': cannot play while disabled or inactive", game_object().name());
    return;
  }
  if (!system_ || !clip) return;
  // Stopping the old voice first keeps one main voice per source. Stopping a stale reference has
  // no effect.
  system_->stop_voice(main_);
  // The scale of 1 leaves loudness to the source's volume, which is read again each frame.
  main_ = system_->start_voice(this, clip, start_frame, start_time_, 1.0f, loop);
}

void AudioSource::play() {
  start_main(-1);
}

void AudioSource::play_scheduled(double dsp_time) {
  if (!system_) return start_main(-1);
  start_main(system_->dsp_frame(dsp_time));
}

void AudioSource::stop() {
  if (system_) system_->stop_voice(main_);
  main_ = {};
}

bool AudioSource::is_playing() const {
  return system_ && system_->voice_playing(main_);
}

void AudioSource::play_one_shot(std::shared_ptr<const AudioClip> one_shot, float volume_scale) {
  if (!is_active_and_enabled()) {
    log::warn("AudioSource on '{}': cannot play a one-shot while disabled or inactive",
              game_object().name());
    return;
  }
  if (!system_ || !one_shot) return;
  system_->start_voice(this, std::move(one_shot), -1, 0.0, volume_scale, false);
}

double AudioSource::time() const {
  double t = system_ ? system_->voice_time(main_) : -1.0;
  // A negative voice time means nothing is playing, so the position for the next play() is
  // reported instead.
  return t >= 0.0 ? t : start_time_;
}

void AudioSource::set_time(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
  // Seeking a playing voice leaves start_time_ alone, so a later play() still begins at the
  // earlier set position.
  if (system_ && system_->voice_playing(main_))
    system_->seek_voice(main_, seconds);
  else
    start_time_ = seconds;
}

}  // namespace eng
