#include "engine/core/scene.h"

namespace eng {

Scene::Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}

Scene::~Scene() {
  // Children are owned here too; drop the links first so no destructor walks
  // a half-destroyed hierarchy.
  for (auto& o : objects_) {
    o->parent_ = nullptr;
    o->children_.clear();
  }
  objects_.clear();
}

GameObject& Scene::create(std::string name, GameObject* parent) {
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& o = *objects_.back();
  if (parent) o.set_parent(parent, false);
  return o;
}

std::vector<GameObject*> Scene::root_objects() const {
  std::vector<GameObject*> roots;
  for (auto& o : objects_)
    if (!o->parent() && !o->destroyed()) roots.push_back(o.get());
  return roots;
}

GameObject* Scene::find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyed() && o->name() == name) return o.get();
  return nullptr;
}

}  // namespace eng
