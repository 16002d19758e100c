// Procedural low-poly animals: one mesh per kind the game hunts, built from
// a seed (small changes in size and colour between individuals).
//
// Every animal stands on y = 0, faces +Z, is centred on x = 0 and is sized
// in metres. Parts animation turns (see gait.h):
//   body                      root, pivot at the centre of the torso
//   leg_fl leg_fr leg_hl leg_hr   fore/hind, left/right; pivot at the hip or
//                             shoulder joint (a two-legged dinosaur has only
//                             the hind pair; a gorilla's arms are its fore legs)
//   neck, head, jaw, tail     where the animal has them
//   trunk, ear_l, ear_r       elephant
// Each vertex belongs to one part; a part's motion adds to its parent's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/render/mesh_data.h"
#include "game/common/GameTypes.h"

namespace content::art {

// What the art can draw. Several of the game's AnimalName values share one
// (see art_kind_for).
enum class AnimalKind {
  Gazelle,  // also stands in for deer
  Zebra,
  Giraffe,
  Lion,
  Lioness,
  Buffalo,
  Cheetah,
  Tiger,
  Gorilla,
  Hippo,
  Hyena,
  Elephant,
  Rhino,
  Crocodile,
  Horse,
  Dinosaur,
  Stegosaurus,
};
inline constexpr int kAnimalKindCount = 17;

std::span<const AnimalKind> all_animal_kinds();
std::string_view to_string(AnimalKind kind);

// The art for each of the game's animals:
//   Horse1..Horse5, SingleHorseCart -> Horse
//   Gazelle -> Gazelle          Cougar, Leopard -> Cheetah
//   Gorilla, Buffalo, Tiger, Giraffe, Zebra, Hyena, Elephant, Crocodile,
//   Lion, Lioness, Rhino -> the kind of the same name
//   dino -> Dinosaur            stegosaurus -> Stegosaurus
//   Spider, RandomAnimal, anything else -> none
std::optional<AnimalKind> art_kind_for(AnimalName name);

// The mesh of one animal. The same kind and seed give the same bytes.
eng::MeshData make_animal(AnimalKind kind, uint32_t seed);

}  // namespace content::art
