// A scene: the objects of one screen, owned in creation order. A scene that
// an engine runs gets lifecycle calls; a scene nobody runs is a plain
// container, which is how templates (prefabs) are kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"

namespace eng {

class Engine;

class Scene {
 public:
  explicit Scene(std::string name, int build_index = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int build_index() const { return build_index_; }
  Engine* engine() const { return engine_; }

  // Creates an active object (under `parent`, keeping its local pose zero).
  GameObject& create(std::string name, GameObject* parent = nullptr);

  // Every object, creation order, including inactive and dying ones.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  std::vector<GameObject*> root_objects() const;
  // First live object with this name (creation order), or null.
  GameObject* find(std::string_view name) const;

  // True while a builder fills the scene: lifecycle calls wait for the end.
  bool building() const { return building_ > 0; }

 private:
  friend class Engine;
  friend class GameObject;

  std::string name_;
  int build_index_;
  Engine* engine_ = nullptr;
  int building_ = 0;
  bool has_dead_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

using SceneBuilder = std::function<void(Scene&)>;

}  // namespace eng
