// A scene object: name, tag, layer, active flag, ordered children, a
// transform and components. Objects belong to a scene, which owns them;
// game code holds them by reference or through Ref<GameObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

class Scene;
class Engine;

enum class MessageOptions { RequireReceiver, DontRequireReceiver };

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  // 0 to 31.
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Scene& scene() const { return *scene_; }
  Engine* engine() const;

  // Hierarchy. Children keep the order in which they were attached.
  GameObject* parent() const { return parent_; }
  // Keeps the world pose by default, like moving an object in an editor.
  void set_parent(GameObject* parent, bool keep_world_pose = true);
  int child_count() const { return static_cast<int>(children_.size()); }
  // Null when out of range.
  GameObject* child(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject& root();
  bool is_child_of(const GameObject& ancestor) const;
  // Direct child by name, or a path of names "Body/Head"; null if absent.
  GameObject* find_child(std::string_view path) const;

  // Components. Adding one to an object of a running scene wakes it at once.
  template <class T, class... Args>
  T& add_component(Args&&... args);
  template <class T>
  T* get_component() const;
  template <class T>
  std::vector<T*> get_components() const;
  // This object, then its descendants depth-first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> get_components_in_children(bool include_inactive = false) const;
  // This object, then its ancestors.
  template <class T>
  T* get_component_in_parent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls `method` on every component of this object that offers it. Nothing
  // is called on an inactive object. Returns how many components took it.
  int send_message(std::string_view method, MethodArg arg = {},
                   MessageOptions options = MessageOptions::RequireReceiver);

  bool destroyed() const { return destroyed_; }
  uint64_t creation_order() const { return seq_; }

 private:
  friend class Engine;
  friend class Scene;

  Component& attach(std::unique_ptr<Component> component, Component::Cloner cloner);
  void refresh_active();  // recomputes active_in_hierarchy below here

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroyed_ = false;
  uint64_t seq_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

template <class T, class... Args>
T& GameObject::add_component(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
  Component::Cloner cloner = nullptr;
  if constexpr (std::is_copy_constructible_v<T>) {
    cloner = [](const Component& c) -> std::unique_ptr<Component> {
      return std::make_unique<T>(static_cast<const T&>(c));
    };
  }
  return static_cast<T&>(attach(std::make_unique<T>(std::forward<Args>(args)...), cloner));
}

template <class T>
T* GameObject::get_component() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (auto* t = get_component<T>()) return t;
  for (auto* child : children_)
    if (!child->destroyed_)
      if (auto* t = child->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_components_in_children(bool include_inactive) const {
  std::vector<T*> out;
  if (!include_inactive && !active_in_hierarchy_) return out;
  out = get_components<T>();
  for (auto* child : children_) {
    if (child->destroyed_) continue;
    auto more = child->get_components_in_children<T>(include_inactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->get_component<T>()) return t;
  return nullptr;
}

}  // namespace eng
