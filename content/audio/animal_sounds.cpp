/*
 * Fills the game's sound tables with synthesized clips and builds the two state machines that
 * decide when voices are heard. animal_sound_clips() and player_sound_clips() make the tables,
 * while the controllers put AnimalSoundPlayer behaviours, tagged attack, damaged or death, on
 * their states. voice_of() turns a survival kind into the AnimalName whose clips stand for it.
 * Each controller is built once and shared by its callers.
 */
#include "content/audio/animal_sounds.h"

#include <algorithm>

#include "content/audio/sounds.h"
#include "game/animals/AnimalSoundPlayer.h"

namespace content::audio {

std::vector<AnimalSoundClips> animal_sound_clips(const std::vector<AnimalName>& kinds) {
  std::vector<AnimalSoundClips> table;
  for (AnimalName kind : kinds) {
    if (kind == AnimalName::RandomAnimal) continue;
    // A look through the entries made so far: the first mention of a kind sets its place and later
    // ones add nothing. Lion, Zebra, Lion gives two entries, Lion then Zebra.
    if (std::any_of(table.begin(), table.end(),
                    [&](const AnimalSoundClips& e) { return e.animalType == kind; }))
      continue;
    AnimalSoundClips entry;
    entry.animalType = kind;
    entry.attackSound = animal_sound(kind, AnimalSound::Call);  // the roar, bellow or bleat
    entry.hitSound = animal_sound(kind, AnimalSound::Hit);
    entry.deathSound = animal_sound(kind, AnimalSound::Death);
    table.push_back(std::move(entry));
  }
  return table;
}

PlayerSoundClips player_sound_clips() {
  PlayerSoundClips clips;
  clips.hitSound = sound(Sound::PlayerHurt);
  clips.deathSound = sound(Sound::PlayerDeath);
  return clips;
}

// The deer borrows the gazelle's voice. The switch has no default, which lets a compiler warn
// about a kind left out; the return after it answers for a value outside the list.
AnimalName voice_of(SurvivalKind kind) {
  switch (kind) {
    case SurvivalKind::Deer:
      return AnimalName::Gazelle;
    case SurvivalKind::Giraffe:
      return AnimalName::Giraffe;
    case SurvivalKind::Zebra:
      return AnimalName::Zebra;
    case SurvivalKind::Lion:
      return AnimalName::Lion;
    case SurvivalKind::Lioness:
      return AnimalName::Lioness;
    case SurvivalKind::Cheetah:
      return AnimalName::Cougar;
    case SurvivalKind::Tiger:
      return AnimalName::Tiger;
    case SurvivalKind::Buffalo:
      return AnimalName::Buffalo;
    case SurvivalKind::Hippo:
      return AnimalName::Rhino;
    case SurvivalKind::Elephant:
      return AnimalName::Elephant;
    case SurvivalKind::Hyena:
      return AnimalName::Hyena;
    case SurvivalKind::Gorilla:
      return AnimalName::Gorilla;
    case SurvivalKind::Stego:
      return AnimalName::stegosaurus;
    case SurvivalKind::Dino:
      return AnimalName::dino;
  }
  return AnimalName::Lion;
}

std::shared_ptr<const eng::AnimatorController> voiced_animal_controller() {
  // The lambda runs on the first call only and later calls return the stored pointer, so a change
  // to this graph reaches every animal.
  static const std::shared_ptr<const eng::AnimatorController> shared = [] {
    auto c = std::make_shared<eng::AnimatorController>("Animal");
    for (const char* b : {"walk", "attack", "getHit", "action", "dead"})
      c->add_parameter(b, eng::ParamType::Bool);
    c->add_parameter("idle", eng::ParamType::Bool, 1.0f);
    c->add_parameter("speed", eng::ParamType::Float);
    c->add_parameter("actionNumber", eng::ParamType::Int);
    c->add_parameter("death", eng::ParamType::Trigger);
    auto& base = c->layer(0);
    base.add_state("Locomotion");
    base.add_state("Attack", 1.0f).add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Attack);
    base.add_state("Damaged", 0.75f).add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Damaged);
    base.add_state("Death", 2.0f, /*loop=*/false)
        .add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Death);
    // Death over everything, then a hit over an attack.
    base.add_any_state_transition("Death").if_true("dead");
    // An any-state transition applies in Death too, so without the test on dead a hit could pull a
    // dead animal back into Damaged.
    base.add_any_state_transition("Damaged").if_true("getHit").if_false("dead");
    base.add_transition("Locomotion", "Attack").if_true("attack");
    base.add_transition("Attack", "Locomotion").if_false("attack");
    // When a hit ends with the attack still on, both exits from Damaged hold; the one to Attack is
    // listed first for that case.
    base.add_transition("Damaged", "Attack").if_false("getHit").if_true("attack");
    base.add_transition("Damaged", "Locomotion").if_false("getHit");
    return c;
  }();
  return shared;
}

std::shared_ptr<const eng::AnimatorController> voiced_player_controller() {
  static const std::shared_ptr<const eng::AnimatorController> shared = [] {
    auto c = std::make_shared<eng::AnimatorController>("Player");
    c->add_parameter("Damaged", eng::ParamType::Trigger);
    c->add_parameter("Death", eng::ParamType::Trigger);
    auto& base = c->layer(0);
    base.add_state("Idle");
    // Leaving the state stops its sound: it lasts as long as the cry.
    base.add_state("Damaged", static_cast<float>(sound(Sound::PlayerHurt)->length()),
                   /*loop=*/false)
        .add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Damaged, /*playerAnimator=*/true);
    base.add_state("Death", 1.0f, /*loop=*/false)
        .add_behaviour<AnimalSoundPlayer>(ANIMAL_SOUND_TYPE::Death, /*playerAnimator=*/true);
    base.add_any_state_transition("Death").trigger("Death");
    base.add_any_state_transition("Damaged").trigger("Damaged").allow_self();
    // The exit time is a share of the state's duration, here one full pass, so a longer hurt clip
    // moves the return to Idle with it.
    base.add_transition("Damaged", "Idle").with_exit_time(1.0f);
    return c;
  }();
  return shared;
}

}  // namespace content::audio
