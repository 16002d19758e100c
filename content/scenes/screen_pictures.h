// Pictures of the menu screens, painted in code: a card per level (the
// savanna at the level's time of day with the animals it asks for), the lock
// on a closed level, and the start-up screen's herd.
#pragma once

#include <memory>
#include <vector>

#include "content/art/icons.h"
#include "game/common/GameTypes.h"

namespace eng {
class Texture;
}

namespace content::screens {

inline constexpr int kLevelPictureWidth = 384;
inline constexpr int kLevelPictureHeight = 216;

// Level `level` (1-20) asking for `targets`: the same arguments always give
// the same picture. Made once per process and shared.
std::shared_ptr<eng::Texture> level_picture(int level, const std::vector<AnimalName>& targets);

// A white padlock on a transparent square.
std::shared_ptr<eng::Texture> lock_picture();

// An animal's side view as a texture (made once per kind and size).
std::shared_ptr<eng::Texture> animal_picture(AnimalName animal, int size);

// The share of a picture's height below its lowest opaque row (where an
// animal's feet are), 0..1.
float empty_bottom(const eng::Texture& picture);

// White marks on a transparent square: a triangle pointing up or down (the
// page buttons) and one pointing right (the marker of a level to play).
std::shared_ptr<eng::Texture> arrow_picture(bool up);
std::shared_ptr<eng::Texture> play_picture();

// The side view of the jeep and of the sniper rifle (the showroom screens).
std::shared_ptr<eng::Texture> jeep_picture();
std::shared_ptr<eng::Texture> rifle_picture();

}  // namespace content::screens
