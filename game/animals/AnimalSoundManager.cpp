/*
 * Gives each configured clip its own audio source, then starts and stops those sources by animal
 * kind and event. Setup runs in two steps: awake publishes the manager through Instance, and start
 * creates the sources, so a play request before start finds none and is silent. Animal requests go
 * through getParticularAnimalSounds and SourceFor, player requests through PlayerSourceFor. A null
 * source at the end of either path means there is nothing to do.
 */
#include "game/animals/AnimalSoundManager.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "kits/animal/rider.h"

AnimalSoundManager* AnimalSoundManager::Instance = nullptr;

void AnimalSoundManager::awake() {
  Instance = this;
}

// Clears Instance only if it still points here, so destroying an older manager does not unhook a
// newer one that has since taken its place.
void AnimalSoundManager::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

// Returns null for an unset clip, which leaves the entry's source empty; the play and stop methods
// test for that.
eng::AudioSource* AnimalSoundManager::MakeSource(
    const std::shared_ptr<const eng::AudioClip>& clip) {
  if (!clip) return nullptr;
  auto& source = game_object().add_component<eng::AudioSource>();
  source.clip = clip;
  return &source;
}

void AnimalSoundManager::start() {
  // The loop must take entries by reference, because the sources have to be stored in the array
  // itself.
  for (AnimalSoundClips& entry : animalSoundClipsArray) {
    entry.attackSoundAudioSource = MakeSource(entry.attackSound);
    entry.deathSoundAudioSource = MakeSource(entry.deathSound);
    entry.hitSoundAudioSource = MakeSource(entry.hitSound);
  }
  playerSoundClips.deathSoundAudioSource = MakeSource(playerSoundClips.deathSound);
  playerSoundClips.hitSoundAudioSource = MakeSource(playerSoundClips.hitSound);
}

// Returns a copy, but its source references point to the same components on the manager's object,
// so playing through the copy affects the shared source.
AnimalSoundClips AnimalSoundManager::getParticularAnimalSounds(AnimalName animalType) const {
  auto it = std::find_if(animalSoundClipsArray.begin(), animalSoundClipsArray.end(),
                         [&](const AnimalSoundClips& e) { return e.animalType == animalType; });
  if (it != animalSoundClipsArray.end()) return *it;
  AnimalSoundClips none;
  none.animalType = animalType;
  return none;
}

namespace {

eng::AudioSource* SourceFor(const AnimalSoundClips& entry, ANIMAL_SOUND_TYPE type) {
  switch (type) {
    case ANIMAL_SOUND_TYPE::Attack:
      return entry.attackSoundAudioSource.get();
    case ANIMAL_SOUND_TYPE::Damaged:
      return entry.hitSoundAudioSource.get();
    case ANIMAL_SOUND_TYPE::Death:
      return entry.deathSoundAudioSource.get();
  }
  // Reached only by a value outside the enum, which then plays nothing.
  return nullptr;
}

eng::AudioSource* PlayerSourceFor(const PlayerSoundClips& clips, ANIMAL_SOUND_TYPE type) {
  switch (type) {
    case ANIMAL_SOUND_TYPE::Damaged:
      return clips.hitSoundAudioSource.get();
    case ANIMAL_SOUND_TYPE::Death:
      return clips.deathSoundAudioSource.get();
    case ANIMAL_SOUND_TYPE::Attack:
      return nullptr;  // the player has no attack cry
  }
  return nullptr;
}

}  // namespace

void AnimalSoundManager::playSound(AnimalName animalType, ANIMAL_SOUND_TYPE animalSoundType) {
  eng::AudioSource* source = SourceFor(getParticularAnimalSounds(animalType), animalSoundType);
  if (!source) return;
  // One roar at a time per kind; a hit or a death cry starts again.
  if (animalSoundType == ANIMAL_SOUND_TYPE::Attack && source->is_playing()) return;
  source->play();
}

void AnimalSoundManager::stopSound(AnimalName animalType, ANIMAL_SOUND_TYPE animalSoundType) {
  if (eng::AudioSource* source = SourceFor(getParticularAnimalSounds(animalType), animalSoundType))
    source->stop();
}

void AnimalSoundManager::playPlayerSound(ANIMAL_SOUND_TYPE animalSoundType) {
  if (player && player->mounted()) return;
  if (eng::AudioSource* source = PlayerSourceFor(playerSoundClips, animalSoundType)) source->play();
}

// Unlike playPlayerSound this ignores mounting, so a cry begun on foot can still be stopped after
// the player mounts.
void AnimalSoundManager::stopPlayerSound(ANIMAL_SOUND_TYPE animalSoundType) {
  if (eng::AudioSource* source = PlayerSourceFor(playerSoundClips, animalSoundType)) source->stop();
}
