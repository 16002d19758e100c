// Types shared across the game's subsystems.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Animal kinds. Carried by the animal component, a level's kill targets,
// spawn-point markers and the sound table. The numbers are stored in scene
// data, so they never change.
enum class AnimalName {
  Horse1 = 0,
  Gazelle = 1,
  Gorilla = 2,
  Cougar = 3,
  Leopard = 4,
  Buffalo = 5,
  SingleHorseCart = 6,
  Tiger = 7,
  Giraffe = 8,
  Zebra = 9,
  Hyena = 10,
  Elephant = 11,
  Crocodile = 12,
  Lion = 13,
  Lioness = 14,
  Spider = 15,
  Rhino = 16,
  Horse2 = 17,
  Horse3 = 18,
  Horse4 = 19,
  Horse5 = 20,
  RandomAnimal = 21,
  dino = 22,
  stegosaurus = 23,
};
inline constexpr int kAnimalNameCount = 24;

// The kinds the survival hunt's kill counters know (by the kind word in a
// dead animal's name), in its objective panel's order. Not stored anywhere
// as numbers.
enum class SurvivalKind {
  Deer,
  Giraffe,
  Zebra,
  Lion,
  Lioness,
  Cheetah,
  Tiger,
  Buffalo,
  Hippo,
  Elephant,
  Hyena,
  Gorilla,
  Stego,
  Dino,
};
inline constexpr int kSurvivalKindCount = 14;

// How an animal reacts to the hunter.
enum class AnimalNature { Calmful = 0, Harmful = 1, Fearful = 2, PartnerParentFollower = 3 };

// The body the player controls.
enum class PlayerControl { FPS = 0, TPS = 1, Driving = 2 };

// The camera sequences a scene can play; the opening one is the only kind.
enum class CameraAnimationStates { START_ANIMATION = 0 };

// Control-switch callback: "fps" or "chrt".
using Player_Info = std::function<void(const std::string&)>;

// The enumerator's own name ("Gazelle"), or "" for a value outside the list.
std::string_view to_string(AnimalName name);
std::optional<AnimalName> animal_name_from_string(std::string_view text);
