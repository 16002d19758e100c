/*
 * Manages voice slots for sources and point sounds, and feeds the Mixer that produces the samples.
 * A start takes a free slot and queues a command; the token that comes back, together with the
 * slot index, identifies the voice in later calls. Each frame pushes current gains, pitch and
 * looping to the mixer, mixes here if no SDL device is open, and then frees finished slots. The
 * mixer gets a raw clip pointer, so a slot must hold its shared clip until the mixer is done with
 * it.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// How far a sound straight to one side swings towards that ear: full swing
// would make it vanish from the other ear, which nothing in the world does.
constexpr float kPanSwing = 0.75f;

// Runs on SDL's audio thread and touches only the mixer. SDL gives the size in bytes, the mixer
// wants frames: with two float channels, 4096 bytes are 512 frames.
void sdl_callback(void* user, Uint8* stream, int bytes) {
  auto* mixer = static_cast<Mixer*>(user);
  mixer->mix(reinterpret_cast<float*>(stream), bytes / int(sizeof(float) * Mixer::kChannels));
}

float finite_or(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

// Linear rolloff falls from 1 at the minimum distance to 0 at the maximum: with 10 and 110, a
// distance of 60 gives 0.5. The other mode gives min / distance, so a minimum of 1 heard from 4
// gives 0.25, and past the maximum it holds its last value instead of reaching silence.
float audio_distance_gain(const AudioVoiceParams& p, float distance) {
  float min_d = std::max(finite_or(p.min_distance, 1.0f), 0.0f);
  // Keeping the maximum at or above the minimum means that, when they are equal, the two early
  // returns below catch every distance before the division by their difference.
  float max_d = std::max(finite_or(p.max_distance, 500.0f), min_d);
  float d = std::max(finite_or(distance, 0.0f), 0.0f);
  if (p.rolloff == AudioRolloff::Linear) {
    if (d <= min_d) return 1.0f;
    if (d >= max_d) return 0.0f;
    return (max_d - d) / (max_d - min_d);
  }
  // A minimum of zero leaves the ratio without a meaning: the sound is then full at the listener
  // itself and silent anywhere else.
  if (d <= min_d || min_d <= 0.0f) return min_d <= 0.0f && d > 0.0f ? 0.0f : 1.0f;
  return min_d / std::min(d, max_d);
}

void audio_voice_gains(const AudioVoiceParams& p, Vec3 position, const AudioListenerPose& listener,
                       float out[2]) {
  float gain = std::clamp(finite_or(p.volume, 0.0f), 0.0f, 1.0f);
  float pan = std::clamp(finite_or(p.pan, 0.0f), -1.0f, 1.0f);
  float blend = std::clamp(finite_or(p.spatial_blend, 0.0f), 0.0f, 1.0f);
  if (blend > 0.0f) {
    Vec3 offset = position - listener.position;
    float distance = glm::length(offset);
    float pan3d = 0.0f;
    // At almost zero distance there is no direction to speak of, so the sound stays centred and
    // the division is avoided.
    if (distance > 1e-4f && std::isfinite(distance)) {
      // The inverse rotation brings the offset into the listener's own axes, where +X points to
      // the right ear.
      Vec3 local = glm::inverse(listener.rotation) * offset;
      pan3d = std::clamp(local.x / distance, -1.0f, 1.0f) * kPanSwing;
    }
    // Blends from no attenuation to full attenuation: a distance gain of 0.2 at blend 0.5 gives
    // 0.6. The pan moves from the set value to the 3D one in the same way.
    gain *= 1.0f + (audio_distance_gain(p, distance) - 1.0f) * blend;
    pan += (pan3d - pan) * blend;
  }
  // Panning only lowers the far ear and never raises the near one. A pan of 0.75 gives 0.25 left
  // and 1 right.
  out[0] = gain * (pan <= 0.0f ? 1.0f : 1.0f - pan);
  out[1] = gain * (pan >= 0.0f ? 1.0f : 1.0f + pan);
}

AudioSystem::AudioSystem(Engine& engine, AudioOptions options)
    : engine_(engine),
      options_(options),
      mixer_(options.sample_rate),
      slots_(Mixer::kVoices),
      clock_base_(engine.time().unscaled_time()) {
  // Reads the rate back so that the options agree with what the mixer really uses. The buffer
  // limits also keep the size within the 16-bit field SDL takes.
  options_.sample_rate = mixer_.sample_rate();
  options_.buffer_frames = std::clamp(options_.buffer_frames, 64, 8192);
  engine.add_frame_hook([this] { on_frame(); });
  // Sources and listeners enabled before the service existed.
  for (auto* l : engine.find_objects_of_type<AudioListener>())
    if (l->is_active_and_enabled()) add_listener(*l);
  for (auto* s : engine.find_objects_of_type<AudioSource>())
    if (s->is_active_and_enabled()) add_source(*s);
}

// The device goes first, so no callback can still be using the mixer. Clearing the back pointers
// then turns later calls from surviving components into no-ops.
AudioSystem::~AudioSystem() {
  close_sdl_device();
  for (auto* s : sources_) s->system_ = nullptr;
  for (auto* l : listeners_) l->system_ = nullptr;
}

bool AudioSystem::open_sdl_device() {
  if (sdl_device_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warn("Audio: no sound, SDL audio did not start ({})", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = mixer_.sample_rate();
  want.format = AUDIO_F32SYS;
  want.channels = Mixer::kChannels;
  want.samples = Uint16(options_.buffer_frames);
  want.callback = sdl_callback;
  want.userdata = &mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // mixer always works at its own rate and format.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    log::warn("Audio: no sound, the output device did not open ({}; driver {})", SDL_GetError(),
              SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none");
    // Balances the successful init above, so a failed open leaves no extra count on the audio
    // subsystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // While this is set, on_frame() leaves the mixing to the callback.
  sdl_device_ = dev;
  log::info("Audio: {} Hz stereo through SDL driver '{}', {} frames a buffer", mixer_.sample_rate(),
            SDL_GetCurrentAudioDriver(), have.samples);
  // From here on only the callback thread mixes.
  SDL_PauseAudioDevice(dev, 0);
  return true;
}

void AudioSystem::close_sdl_device() {
  if (!sdl_device_) return;
  SDL_CloseAudioDevice(sdl_device_);  // waits for a running callback
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl_device_ = 0;
  // The virtual clock resumes at the frames the device mixed.
  clock_base_ = engine_.time().unscaled_time() - mixer_.dsp_time();
}

// Bad, zero and negative times become frame 0, not the -1 that play() passes for an unscheduled
// start. The cap keeps the product inside 64 bits: at 48000 Hz it is 4.8e16.
int64_t AudioSystem::dsp_frame(double dsp_time) const {
  if (!std::isfinite(dsp_time) || dsp_time <= 0.0) return 0;
  return std::llround(std::min(dsp_time, 1e12) * mixer_.sample_rate());
}

// The listener registered first wins; when it is removed, the next in line takes over.
AudioListener* AudioSystem::listener() const {
  return listeners_.empty() ? nullptr : listeners_.front();
}

AudioListenerPose AudioSystem::listener_pose() const {
  AudioListenerPose pose;
  if (AudioListener* l = listener()) {
    pose.position = l->transform().position();
    pose.rotation = l->transform().rotation();
  }
  return pose;
}

// Includes stopped voices whose slots are still waiting for reclaim().
int AudioSystem::voices_in_use() const {
  return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

// Returns a free index without reserving it, or -1 when all are busy; the slot counts as taken
// once launch() succeeds. The warning is given once per system.
int AudioSystem::free_slot() {
  for (int i = 0; i < int(slots_.size()); ++i)
    if (!slots_[size_t(i)].used) return i;
  // Every voice is busy: let go of the ones the mixer is done with now.
  reclaim();
  for (int i = 0; i < int(slots_.size()); ++i)
    if (!slots_[size_t(i)].used) return i;
  if (!warned_voices_) {
    log::warn("Audio: all {} voices are busy, a sound was dropped", Mixer::kVoices);
    warned_voices_ = true;
  }
  return -1;
}

void AudioSystem::note_queue_full() {
  if (!warned_full_) log::warn("Audio: the mixer's command queue is full, a sound was dropped");
  warned_full_ = true;
}

// An owned voice follows its source's present settings and position; one without an owner uses the
// values stored in the slot.
void AudioSystem::compute_gains(const Slot& slot, const AudioListenerPose& pose,
                                float out[2]) const {
  if (slot.owner) {
    audio_voice_gains(slot.owner->params(), slot.owner->transform().position(), pose, out);
  } else {
    audio_voice_gains(slot.point, slot.position, pose, out);
  }
  // A one-shot's scale may lift it above the source's own volume.
  out[0] *= slot.volume_scale;
  out[1] *= slot.volume_scale;
}

// Returns an empty reference when there is no clip, no free slot or no room in the mixer's queue.
AudioSystem::VoiceRef AudioSystem::start_voice(AudioSource* owner,
                                               std::shared_ptr<const AudioClip> clip,
                                               int64_t start_frame, double offset_seconds,
                                               float volume_scale, bool loop) {
  if (!clip) return {};
  int index = free_slot();
  if (index < 0) return {};
  Slot& slot = slots_[size_t(index)];
  slot = Slot{};
  slot.owner = owner;
  slot.volume_scale = std::isfinite(volume_scale) ? std::clamp(volume_scale, 0.0f, 4.0f) : 0.0f;
  Mixer::Start start;
  start.clip = clip.get();
  start.start_frame = start_frame;
  // The mixer counts the offset in the clip's own frames: 1.5 s at 44100 Hz is 66150.
  start.offset =
      std::isfinite(offset_seconds) ? std::max(offset_seconds, 0.0) * clip->sample_rate() : 0.0;
  start.loop = loop;
  start.pitch = owner ? owner->pitch : 1.0f;
  uint64_t token = launch(index, start, std::move(clip));
  return token ? VoiceRef{index, token} : VoiceRef{};
}

// Gains are worked out before the start is queued, so the voice begins at the right loudness
// instead of waiting for the next frame's update. The clip parameter keeps the samples alive until
// the slot takes them over.
uint64_t AudioSystem::launch(int index, Mixer::Start start, std::shared_ptr<const AudioClip> clip) {
  Slot& slot = slots_[size_t(index)];
  float gains[2];
  compute_gains(slot, listener_pose(), gains);
  start.gain_l = gains[0];
  start.gain_r = gains[1];
  uint64_t token = mixer_.start(index, start);
  // A zero token means the command was not queued, so the slot is emptied and stays free.
  if (!token) {
    note_queue_full();
    slot = Slot{};
    return 0;
  }
  slot.used = true;
  slot.clip = std::move(clip);
  slot.token = token;
  return token;
}

// The sound has no owner, so its position stays fixed while its gains still follow the listener.
// The caller gets no reference back.
void AudioSystem::play_clip_at_point(std::shared_ptr<const AudioClip> clip, Vec3 position,
                                     float volume) {
  if (!clip) return;
  int index = free_slot();
  if (index < 0) return;
  Slot& slot = slots_[size_t(index)];
  slot = Slot{};
  slot.point.volume = volume;
  slot.point.spatial_blend = 1.0f;
  slot.position = position;
  Mixer::Start start;
  start.clip = clip.get();
  launch(index, start, std::move(clip));
}

void AudioSystem::stop_voice(VoiceRef voice) {
  if (voice.slot < 0 || voice.slot >= int(slots_.size())) return;
  Slot& slot = slots_[size_t(voice.slot)];
  // The token check stops an old reference from cutting off a newer voice in the same slot. A set
  // stop_seq means the stop is already queued.
  if (!slot.used || slot.token != voice.token || slot.stop_seq) return;
  uint64_t seq = mixer_.stop(voice.slot);
  if (!seq) {
    // The queue is full: keep the clip until the voice ends by itself, and
    // silence it meanwhile.
    note_queue_full();
    mixer_.set_gains(voice.slot, 0.0f, 0.0f);
    mixer_.set_loop(voice.slot, false);
    slot.owner = nullptr;
    // With no owner, later gain updates read slot.point, so zero volume here keeps the voice
    // silent until it ends.
    slot.point.volume = 0.0f;
    return;
  }
  // The slot stays in use, clip included, until reclaim() sees that the mixer has reached this
  // command. Dropping the owner means the source may go away before then.
  slot.stop_seq = seq;
  slot.owner = nullptr;
}

// Matches on the owner, so it catches the main voice and the one-shots alike.
void AudioSystem::stop_voices_of(const AudioSource& owner) {
  for (int i = 0; i < int(slots_.size()); ++i) {
    Slot& slot = slots_[size_t(i)];
    if (slot.used && slot.owner == &owner) stop_voice({i, slot.token});
  }
}

bool AudioSystem::voice_playing(VoiceRef voice) const {
  if (voice.slot < 0 || voice.slot >= int(slots_.size())) return false;
  const Slot& slot = slots_[size_t(voice.slot)];
  if (!slot.used || slot.token != voice.token || slot.stop_seq) return false;
  // Tokens are compared with the mixer's count of applied commands: token 12 with 11 applied is
  // still waiting, and counts as playing.
  if (mixer_.applied() < slot.token) return true;  // not started by the mixer yet
  Mixer::Status st = mixer_.status(voice.slot);
  return st.token == slot.token && st.state != Mixer::VoiceState::Idle;
}

double AudioSystem::voice_time(VoiceRef voice) const {
  if (!voice_playing(voice)) return -1.0;
  const Slot& slot = slots_[size_t(voice.slot)];
  Mixer::Status st = mixer_.status(voice.slot);
  // The status may still describe the slot's previous voice, whose position must not be reported
  // as this one's.
  if (st.token != slot.token) return 0.0;
  return st.position / slot.clip->sample_rate();
}

void AudioSystem::seek_voice(VoiceRef voice, double seconds) {
  if (!voice_playing(voice)) return;
  const Slot& slot = slots_[size_t(voice.slot)];
  if (!mixer_.seek(voice.slot, seconds * slot.clip->sample_rate())) note_queue_full();
}

void AudioSystem::add_source(AudioSource& source) {
  source.system_ = this;
  // Adding a source twice has no further effect, so it appears once in the list.
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
    sources_.push_back(&source);
}

void AudioSystem::remove_source(AudioSource& source) {
  // Must run before the source goes away, since slots hold plain pointers to their owner and read
  // it every frame.
  stop_voices_of(source);
  std::erase(sources_, &source);
  source.system_ = nullptr;
}

void AudioSystem::add_listener(AudioListener& listener) {
  listener.system_ = this;
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
  // Warns as the second listener arrives; a third one adds no further message.
  if (listeners_.size() == 2)
    log::warn("Audio: {} listeners are enabled; sounds are heard from '{}'", listeners_.size(),
              listeners_.front()->game_object().name());
}

void AudioSystem::remove_listener(AudioListener& listener) {
  std::erase(listeners_, &listener);
  listener.system_ = nullptr;
}

void AudioSystem::update_gains() {
  const AudioListenerPose pose = listener_pose();
  for (int i = 0; i < int(slots_.size()); ++i) {
    const Slot& slot = slots_[size_t(i)];
    // A stopped voice has lost its owner, so computing gains now would apply the slot's point
    // settings to it while it waits for the stop.
    if (!slot.used || slot.stop_seq) continue;
    float gains[2];
    compute_gains(slot, pose, gains);
    mixer_.set_gains(i, gains[0], gains[1]);
    if (slot.owner) {
      mixer_.set_pitch(i, slot.owner->pitch);
      // One-shots never loop; the main voice follows the source's flag.
      if (slot.owner->main_.slot == i && slot.owner->main_.token == slot.token)
        mixer_.set_loop(i, slot.owner->loop);
    }
  }
}

// Frees a slot once the mixer has finished with its clip: either the queued stop has been applied,
// or the voice was started and has run out.
void AudioSystem::reclaim() {
  const uint64_t applied = mixer_.applied();
  for (int i = 0; i < int(slots_.size()); ++i) {
    Slot& slot = slots_[size_t(i)];
    if (!slot.used) continue;
    bool done;
    if (slot.stop_seq) {
      done = applied >= slot.stop_seq;
    } else {
      Mixer::Status st = mixer_.status(i);
      // The token must match because an idle status may be left over from an earlier voice in the
      // slot, while the new start is still queued.
      done = applied >= slot.token && st.token == slot.token && st.state == Mixer::VoiceState::Idle;
    }
    if (done) slot = Slot{};  // the mixer no longer reads the clip
  }
}

// Gains go first so that audio mixed here uses this frame's positions. Reclaiming comes last, so
// voices that end in this mix free their slots in the same frame.
void AudioSystem::on_frame() {
  update_gains();
  if (!sdl_device_) {
    // The virtual device: mix up to this frame's real time.
    double now = engine_.time().unscaled_time() - clock_base_;
    // The small addition makes up for rounding in the product: 799.9999999 counts as 800 frames
    // instead of 799.
    int64_t target = int64_t(std::floor(now * mixer_.sample_rate() + 1e-6));
    // The difference of running totals keeps rounding from building up. At 44100 Hz with 16 ms
    // frames, the first three amounts are 705, 706 and 705.
    int64_t due = target - mixer_.frames_mixed();
    const int64_t chunk = 4096;
    while (due > 0) {
      // A long frame is mixed in pieces, which bounds the scratch block: 10000 frames go as 4096,
      // 4096 and 1808.
      int n = int(std::min(due, chunk));
      block_.resize(size_t(n) * Mixer::kChannels);
      mixer_.mix(block_.data(), n);
      if (capture_) captured_.insert(captured_.end(), block_.begin(), block_.end());
      due -= n;
    }
  }
  reclaim();
}

}  // namespace eng
