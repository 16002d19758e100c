// Two scene-tree helpers used across the game.
#pragma once

#include <string_view>
#include <vector>

namespace eng {
class GameObject;
}

class UtilityFunctions {
 public:
  UtilityFunctions() = delete;

  // The first direct child of `parent` carrying `tag`, in child order, or
  // null. Grandchildren are not searched.
  static eng::GameObject* FindChildWithTag(const eng::GameObject& parent, std::string_view tag);

  // As many entries as `parent` has direct children, filled from the front
  // in child order with every child that is active itself (every child with
  // `includeInActive`); the entries left over stay null at the end.
  static std::vector<eng::GameObject*> GetAllChildren(const eng::GameObject& parent,
                                                      bool includeInActive);
};
