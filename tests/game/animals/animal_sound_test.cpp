// Animal and player sounds from animation states: the manager's sources per
// kind, what starts and stops them as animals attack, are hit and die, and
// the player's voice while mounted.
#include <string>
#include <vector>

#include "content/audio/animal_sounds.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_fixture.h"
#include "game/animals/Animal.h"
#include "game/animals/AnimalSoundManager.h"
#include "game/animals/AnimalSoundPlayer.h"
#include "kits/animal/rider.h"

namespace {

using Type = ANIMAL_SOUND_TYPE;

class AnimalSoundTest : public test::AudioTest {
 protected:
  AnimalSoundTest() : manager(make("AnimalSoundManager").add_component<AnimalSoundManager>()) {
    AnimalSoundClips lion;
    lion.animalType = AnimalName::Lion;
    lion.attackSound = clip("lion attack");
    lion.hitSound = clip("lion hit");
    lion.deathSound = clip("lion death");
    AnimalSoundClips zebra;  // only a hit sound
    zebra.animalType = AnimalName::Zebra;
    zebra.hitSound = clip("zebra hit");
    AnimalSoundClips second_lion;  // never used: the first entry serves
    second_lion.animalType = AnimalName::Lion;
    second_lion.attackSound = clip("other lion attack");
    manager.animalSoundClipsArray = {lion, zebra, second_lion};
    manager.playerSoundClips.hitSound = clip("player hit");
    manager.playerSoundClips.deathSound = clip("player death");
  }

  static std::shared_ptr<const eng::AudioClip> clip(const char* name) {
    return eng::AudioClip::make(name, 1, 48000, std::vector<float>(48000 * 3, 0.25f));
  }
  // A kit animal voiced by the game's controller.
  Animal& animal(AnimalName kind) {
    auto& o = make(std::string(to_string(kind)));
    o.add_component<eng::Animator>(content::audio::voiced_animal_controller());
    auto& a = o.add_component<Animal>();
    a.animalName = kind;
    return a;
  }
  const AnimalSoundClips& entry(size_t i) const { return manager.animalSoundClipsArray[i]; }
  // The name of every clip that plays now, in the manager's order.
  std::vector<std::string> playing() const {
    std::vector<std::string> out;
    for (auto* s : manager.game_object().get_components<eng::AudioSource>())
      if (s->is_playing()) out.push_back(s->clip->name());
    return out;
  }
  using Names = std::vector<std::string>;

  AnimalSoundManager& manager;
};

TEST_F(AnimalSoundTest, EachClipGetsItsOwnSourceAndAMissingOnePlaysNothing) {
  frames(1);
  EXPECT_EQ(AnimalSoundManager::Instance, &manager);
  EXPECT_EQ(manager.game_object().get_components<eng::AudioSource>().size(), 7u);
  EXPECT_TRUE(entry(0).attackSoundAudioSource && entry(0).hitSoundAudioSource &&
              entry(0).deathSoundAudioSource);
  EXPECT_TRUE(entry(1).hitSoundAudioSource);
  EXPECT_FALSE(entry(1).attackSoundAudioSource || entry(1).deathSoundAudioSource);
  EXPECT_EQ(manager.getParticularAnimalSounds(AnimalName::Lion).attackSound->name(), "lion attack");
  EXPECT_FALSE(manager.getParticularAnimalSounds(AnimalName::Gazelle).hitSound);

  for (Type t : {Type::Attack, Type::Damaged, Type::Death}) {
    manager.playSound(AnimalName::Gazelle, t);                        // no entry
    if (t != Type::Damaged) manager.playSound(AnimalName::Zebra, t);  // no clip
    manager.stopSound(AnimalName::Gazelle, t);
  }
  EXPECT_TRUE(playing().empty());
}

TEST_F(AnimalSoundTest, StatesStartAndStopTheirKindsSounds) {
  Animal& lion = animal(AnimalName::Lion);
  Animal& lioness = animal(AnimalName::Lion);  // same kind, same sources
  Animal& zebra = animal(AnimalName::Zebra);
  frames(2);
  EXPECT_TRUE(playing().empty());

  lion.set_attack(true);
  frames(1);
  EXPECT_EQ(playing(), (Names{"lion attack"}));
  frames(30);
  const double into = entry(0).attackSoundAudioSource->time();
  EXPECT_GT(into, 0.4);
  lioness.set_attack(true);  // still roaring: not started again
  frames(1);
  EXPECT_GE(entry(0).attackSoundAudioSource->time(), into);
  lion.set_attack(false);  // leaving the state stops the kind's roar
  frames(1);
  EXPECT_TRUE(playing().empty());
  lioness.set_attack(false);
  frames(1);

  // A hit plays through the damage window, a hit on another kind too.
  zebra.set_damage_delay(0.5f);
  EXPECT_TRUE(lion.damage(glm::vec3(0, 1, 0), 20.0f));
  EXPECT_TRUE(zebra.damage(glm::vec3(0, 1, 0), 20.0f));
  frames(1);
  EXPECT_EQ(playing(), (Names{"lion hit", "zebra hit"}));
  frames(31);  // the zebra's window of 0.5 s is over
  EXPECT_EQ(playing(), (Names{"lion hit"}));
  frames(15);  // and the lion's 0.75 s
  EXPECT_TRUE(playing().empty());

  // A second hit restarts the hit sound; death plays the death cry.
  EXPECT_TRUE(lion.damage(glm::vec3(0, 1, 0), 20.0f));
  frames(20);
  EXPECT_TRUE(lioness.damage(glm::vec3(0, 1, 0), 20.0f));
  frames(1);
  EXPECT_LT(entry(0).hitSoundAudioSource->time(), 0.1);
  lion.Die();  // leaving its damaged state stops the kind's hit sound
  frames(1);
  EXPECT_EQ(playing(), (Names{"lion death"}));
  EXPECT_TRUE(lion.animator()->is_in_state("Death"));
}

TEST_F(AnimalSoundTest, TheMountedPlayerMakesNoSoundButLeavingAStateStillStopsIt) {
  auto& rider = make("Rider").add_component<kit::Rider>();
  manager.player = &rider;
  auto controller = std::make_shared<eng::AnimatorController>("Player");
  controller->add_parameter("Damaged", eng::ParamType::Bool);
  auto& base = controller->layer(0);
  base.add_state("Idle");
  base.add_state("Damaged").add_behaviour<AnimalSoundPlayer>(Type::Damaged, /*player=*/true);
  base.add_transition("Idle", "Damaged").if_true("Damaged");
  base.add_transition("Damaged", "Idle").if_false("Damaged");
  auto& body = make("Player").add_component<eng::Animator>(controller);
  frames(1);

  body.set_bool("Damaged", true);
  frames(1);
  EXPECT_EQ(playing(), (Names{"player hit"}));
  body.set_bool("Damaged", false);
  frames(1);
  EXPECT_TRUE(playing().empty());

  manager.playPlayerSound(Type::Death);
  rider.set_mounted(true);
  manager.playPlayerSound(Type::Damaged);
  body.set_bool("Damaged", true);
  frames(1);
  EXPECT_EQ(playing(), (Names{"player death"}));
  manager.stopPlayerSound(Type::Death);
  manager.playPlayerSound(Type::Attack);  // the player has no attack cry
  EXPECT_TRUE(playing().empty());
}

}  // namespace
