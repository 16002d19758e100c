/*
 * Keeps parent and child links consistent and derives each object's effective active flag from its
 * own flag and its parent's. Activation changes and newly attached components take the same fork:
 * if there is an engine, the scene is not being built and the object is not destroyed, the engine
 * is told. Otherwise flags are only recomputed and components only stored. Lookups follow the
 * links, while messages go through this object's components alone.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <atomic>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace eng {

namespace {
std::atomic<uint64_t> g_next_seq{1};
}

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), seq_(g_next_seq++), transform_(*this) {}

GameObject::~GameObject() = default;

Engine* GameObject::engine() const { return scene_->engine(); }

void GameObject::set_layer(int layer) {
  if (layer < 0 || layer > 31) {
    log::warn("'{}': layer {} is outside 0..31; kept {}", name_, layer, layer_);
    return;
  }
  layer_ = layer;
}

void GameObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  Engine* e = engine();
  if (e && !scene_->building() && !destroyed_) {
    e->on_active_changed(*this);
  } else {
    refresh_active();
  }
}

void GameObject::refresh_active() {
  // Relies on the parent's cached flag, so a parent must be settled before its children, as this
  // top-down recursion does. An object whose own flag is on still gets false under an inactive
  // parent.
  active_in_hierarchy_ = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  for (auto* c : children_) c->refresh_active();
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
  if (parent == parent_) return;
  // The walk starts at the new parent itself, so an object cannot become its own parent either. A
  // cycle would make root() loop forever.
  for (GameObject* p = parent; p; p = p->parent_) {
    if (p == this) {
      log::warn("'{}' cannot become a child of its own descendant '{}'", name_, parent->name_);
      return;
    }
  }
  glm::vec3 world_pos = transform_.position();
  glm::quat world_rot = transform_.rotation();
  glm::vec3 world_scale = transform_.lossy_scale();
  bool was_active = active_in_hierarchy_;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  transform_.mark_dirty();
  if (keep_world_pose) {
    transform_.set_pose(world_pos, world_rot);
    // Dividing by the new parent's scale cancels it: world scale 2 under a parent of scale 4 gives
    // local scale 0.5.
    glm::vec3 parent_scale = parent_ ? parent_->transform_.lossy_scale() : glm::vec3(1.0f);
    transform_.set_local_scale(world_scale / parent_scale);
  }
  bool now_active = active_self_ && (!parent_ || parent_->active_in_hierarchy_);
  if (now_active != was_active) {
    Engine* e = engine();
    if (e && !scene_->building() && !destroyed_) {
      e->on_active_changed(*this);
    } else {
      refresh_active();
    }
  }
}

GameObject* GameObject::child(int index) const {
  if (index < 0 || index >= child_count()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

bool GameObject::is_child_of(const GameObject& ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

// Resolves one name per step: "Body/Head" finds Body, then searches its children for Head. Among
// duplicate names the earliest attached live child wins, with no backtracking if it lacks the rest
// of the path. An empty path gives null.
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* c : at->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return at == this ? nullptr : const_cast<GameObject*>(at);
}

Component& GameObject::attach(std::unique_ptr<Component> component, Component::Cloner cloner) {
  static std::atomic<uint64_t> next_component_seq{1};
  Component& c = *component;
  // Filled in before sync(), so the engine receives a component that already has its owner and
  // sequence number.
  c.owner_ = this;
  c.cloner_ = cloner;
  c.seq_ = next_component_seq++;
  components_.push_back(std::move(component));
  Engine* e = engine();
  if (e && !scene_->building() && !destroyed_) e->sync(c);
  return c;
}

int GameObject::send_message(std::string_view method, MethodArg arg, MessageOptions options) {
  int receivers = 0;
  if (active_in_hierarchy_ && !destroyed_) {
    // By index: a receiver may add components to this object.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      const MethodTable* table = c->methods();
      const MethodTable::Entry* entry = table ? table->find(method) : nullptr;
      if (!entry) continue;
      // A routine that is not started below is destroyed with this variable, its body never run,
      // because routines are created suspended.
      Routine routine;
      if (!entry->call(*c, arg, &routine)) {
        log::warn("message '{}' to {} on '{}': takes {}, got {}", method, c->type_name(), name_,
                  entry->wants.empty() ? "no argument" : entry->wants, arg_type_name(arg));
        continue;
      }
      ++receivers;
      // A routine sent by name is started, as if started by that name.
      if (routine.valid() && active_in_hierarchy_ && !c->destroyed_)
        engine()->scheduler().start(*c, std::move(routine), method);
    }
  }
  // A component that rejected the argument is not counted, so a lone mismatch logs both warnings
  // when a receiver is required.
  if (receivers == 0 && options == MessageOptions::RequireReceiver) {
    log::warn("message '{}' to '{}' had no receiver", method, name_);
  }
  return receivers;
}

}  // namespace eng
