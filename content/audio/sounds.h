// The game's sounds, synthesized: no sound files ship with the game. Each
// clip is built from fixed seeds, so it is the same on every run and every
// machine; clips are made on first use and shared afterwards (game thread).
//
// Real recordings can replace any of them later through
// eng::AudioClip::load (WAV or Ogg Vorbis).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/common/GameTypes.h"

namespace content::audio {

inline constexpr int kSampleRate = 48000;

enum class WeaponClass { Sniper, Shotgun, Rifle, Pistol };

enum class Sound {
  DryClick,       // trigger on an empty chamber
  ReloadClicks,   // magazine out, in, bolt
  BowPull,        // string drawn: a rising creak
  BowRelease,     // string twang and the arrow's whoosh
  KnifeSwing,     // a swish of air
  EngineLoop,     // seamless loop, 60 Hz firing hum; raise the source's pitch to rev
  DoorOpen,       // latch, then a creak
  DoorClose,      // a thud and the latch
  FuelPickup,     // a rising bubbly chime
  TypingTick,     // one letter of typed text
  ButtonClick,    // a UI press
  UnlockFanfare,  // a bright rising major arpeggio
  PlayerHurt,     // a short grunt
  PlayerDeath,    // a long falling groan
  Jump,           // a breathy push-off
  Land,           // a heavy thud
};

enum class AnimalSound { Call, Hit, Death };

inline constexpr int kFootstepVariants = 4;

std::shared_ptr<const eng::AudioClip> gunshot(WeaponClass weapon);
std::shared_ptr<const eng::AudioClip> sound(Sound which);
// One of kFootstepVariants steps (taken modulo), so a walk does not repeat.
std::shared_ptr<const eng::AudioClip> footstep(int variant);
// RandomAnimal (and any value outside the list) gets a generic call.
std::shared_ptr<const eng::AudioClip> animal_sound(AnimalName animal, AnimalSound which);

// Every clip with a file-friendly name ("gunshot_sniper", "animal_Lion_call").
std::vector<std::pair<std::string, std::shared_ptr<const eng::AudioClip>>> all_sounds();

const char* to_string(WeaponClass weapon);
const char* to_string(Sound which);

}  // namespace content::audio
