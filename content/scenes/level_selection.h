// The level selection screen, "LevelSelection2": twenty level cards in
// pages of eight with their locks and markers, the chosen level's picture
// and description, and on to the vehicle showroom.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/flow/MissionSelection.h"

namespace eng {
class GameObject;
class Scene;
namespace ui {
struct Sprite;
}
}  // namespace eng

namespace content {

void build_level_selection(eng::Scene& scene);

// The level cards, shared with the "Levels" screen. A card carries a
// toggle (off); its children: 0 the face with the level's picture (its
// child 0), 1 the number, 2 the underline shown while it is chosen, 3 the
// lock, 4 the marker (MissionSelection's locks and markers).
inline constexpr glm::vec2 kLevelCardSize{150, 170};
inline constexpr float kLevelCardGap = 14.0f;
// The top-left of card `slot` in a grid `columns` wide.
glm::vec2 level_card_position(int slot, int columns);
eng::GameObject& level_card(eng::GameObject& grid, const std::string& name, int number,
                            glm::vec2 at, const std::shared_ptr<const eng::ui::Sprite>& picture);

// The twenty hunts' cards in `grid`, `columns` wide, in pages of `perPage`
// (all on one when 0), each with its picture: the level's start view when
// one has been rendered, the painted card until then (a LevelThumbnails on
// `owner` renders the missing ones on the first frame, and puts them on
// `selection`'s big picture too when given). Switching a card on calls
// `chosen` with its index from 0. A level the file refused is not
// available, its padlock red.
std::vector<MissionSelection::LevelObject> build_hunt_cards(
    eng::GameObject& grid, int columns, int perPage, std::function<void(int)> chosen,
    eng::GameObject& owner, eng::Ref<MissionSelection> selection = {});

}  // namespace content
