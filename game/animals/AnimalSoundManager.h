// The scene's animal and player sounds: one set of clips per animal kind
// and one for the player, each clip with its own audio source on the
// manager's object. Animation states start and stop them through
// AnimalSoundPlayer (AnimalSoundPlayer.h).
//
// Animals of one kind share the kind's sources: an attack sound still
// playing is not started again by a second animal, a hit sound restarts,
// and leaving an attack state stops the kind's attack sound whoever
// started it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng
namespace kit {
class Rider;
}

enum class ANIMAL_SOUND_TYPE { Attack = 0, Damaged = 1, Death = 2 };

struct AnimalSoundClips {
  AnimalName animalType = AnimalName::Gazelle;
  // Each optional.
  std::shared_ptr<const eng::AudioClip> hitSound, attackSound, deathSound;
  // Made at start, one per clip that is set.
  eng::Ref<eng::AudioSource> hitSoundAudioSource, attackSoundAudioSource, deathSoundAudioSource;
};

struct PlayerSoundClips {
  std::shared_ptr<const eng::AudioClip> hitSound, deathSound;
  eng::Ref<eng::AudioSource> hitSoundAudioSource, deathSoundAudioSource;
};

class AnimalSoundManager : public eng::Component {
 public:
  static AnimalSoundManager* Instance;

  // The first entry of a kind serves it; later ones are never used.
  std::vector<AnimalSoundClips> animalSoundClipsArray;
  PlayerSoundClips playerSoundClips;
  // The player's riding figure: while it is mounted the player makes no hit
  // or death sound. None: never mounted.
  eng::Ref<kit::Rider> player;

  void playSound(AnimalName animalType, ANIMAL_SOUND_TYPE animalSoundType);
  void stopSound(AnimalName animalType, ANIMAL_SOUND_TYPE animalSoundType);
  void playPlayerSound(ANIMAL_SOUND_TYPE animalSoundType);
  void stopPlayerSound(ANIMAL_SOUND_TYPE animalSoundType);
  // The entry for the kind, or an empty one (no clips, no sources) so that
  // nothing plays.
  AnimalSoundClips getParticularAnimalSounds(AnimalName animalType) const;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  eng::AudioSource* MakeSource(const std::shared_ptr<const eng::AudioClip>& clip);
};
