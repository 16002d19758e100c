/*
 * Searches and lists an object's direct children, passing over those that are destroyed but still
 * in the child list.
 */
#include "game/common/UtilityFunctions.h"

#include "engine/core/game_object.h"

eng::GameObject* UtilityFunctions::FindChildWithTag(const eng::GameObject& parent,
                                                    std::string_view tag) {
  for (eng::GameObject* child : parent.children())
    if (!child->destroyed() && child->compare_tag(tag)) return child;
  return nullptr;
}

std::vector<eng::GameObject*> UtilityFunctions::GetAllChildren(const eng::GameObject& parent,
                                                               bool includeInActive) {
  // Sized for every child up front: of four children with one inactive and left out, three
  // pointers and one null come back.
  std::vector<eng::GameObject*> out(parent.children().size(), nullptr);
  size_t filled = 0;
  for (eng::GameObject* child : parent.children())
    if (!child->destroyed() && (includeInActive || child->active_self())) out[filled++] = child;
  return out;
}
