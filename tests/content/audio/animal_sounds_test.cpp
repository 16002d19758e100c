// The scene's sound table: each kind asked for once, with its three clips,
// the player's hurt and death, and the controller the animals share.
#include "content/audio/animal_sounds.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"

namespace {

TEST(AnimalSounds, EachKindAskedForOnceWithItsAttackHitAndDeath) {
  const auto table = content::audio::animal_sound_clips(
      {AnimalName::Lion, AnimalName::RandomAnimal, AnimalName::Elephant, AnimalName::Lion});
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].animalType, AnimalName::Lion);
  EXPECT_EQ(table[1].animalType, AnimalName::Elephant);
  for (const AnimalSoundClips& e : table) {
    ASSERT_TRUE(e.attackSound && e.hitSound && e.deathSound);
    EXPECT_NE(e.attackSound, e.hitSound);
    EXPECT_NE(e.hitSound, e.deathSound);
    // Short cries, not ambience.
    for (const auto& clip : {e.attackSound, e.hitSound, e.deathSound})
      EXPECT_LT(clip->length(), 4.0);
  }
  const PlayerSoundClips player = content::audio::player_sound_clips();
  EXPECT_TRUE(player.hitSound && player.deathSound);

  const auto controller = content::audio::voiced_animal_controller();
  EXPECT_EQ(controller, content::audio::voiced_animal_controller()) << "one shared by every animal";
  for (const char* state : {"Locomotion", "Attack", "Damaged", "Death"})
    EXPECT_NE(controller->layer(0).find_state(state), nullptr) << state;
}

}  // namespace
