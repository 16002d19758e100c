// The animals' voices as the scenes wire them: the sound table of the
// scene's AnimalSoundManager (each kind's attack cry, hit and death from
// sounds.h; the player's hurt and death) and an animation controller whose
// attack, damaged and death states start and stop those sounds.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "game/animals/AnimalSoundManager.h"

namespace content::audio {

// One entry per kind asked for, in that order (RandomAnimal, a placeholder
// that is never a body, and repeats are left out). The clips are made on
// first use, so a scene asks only for the kinds it holds.
std::vector<AnimalSoundClips> animal_sound_clips(const std::vector<AnimalName>& kinds);
PlayerSoundClips player_sound_clips();

// Whose voice a survival kind cries with: its own kind's, the cheetah the
// cougar's, the hippo the rhino's deep grunt.
AnimalName voice_of(SurvivalKind kind);

// The kit animal's controller: "Locomotion" (the default), "Attack" while
// the "attack" bool is on, "Damaged" while "getHit" is on, and "Death" once
// the "dead" bool is set (the kit sets it with its "death" trigger, which
// no transition consumes, so the puppet still reads it). Its parameters are the kit's:
// walk, idle (on), attack, getHit, action, dead (bools), speed (float),
// actionNumber (int), death (trigger). Shared by every animal.
std::shared_ptr<const eng::AnimatorController> voiced_animal_controller();

// The hunter's voice: "Idle" (the default), "Damaged" on the "Damaged"
// trigger (again on each one, so every blow cries out; back to "Idle" once
// the hurt cry has had its length) and "Death" on the "Death" trigger, for
// good. Its two states play and stop the player's sounds of the scene's
// AnimalSoundManager; the parameters are PlayerAnimTag's.
std::shared_ptr<const eng::AnimatorController> voiced_player_controller();

}  // namespace content::audio
