/*
 * Runs the game's frame loop and owns the active scene, a persistent scene that outlasts loads,
 * and the lists of components to start and update. step() drives a frame through starts, physics,
 * update, routines, late_update and hooks to end_frame(), where queued scene loads happen and dead
 * objects are released. sync() runs awake, on_enable and on_disable as activity changes, and fills
 * the lists that run_starts() and dispatch() walk. Destruction has two stages: destroy_now() runs
 * the hooks and marks, free_dead() releases the memory later, so a pass in progress can still read
 * the marks.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/state_hash.h"
#include "engine/prefs/prefs_store.h"

namespace eng {

namespace {
// The bits must equal Component's kWants values, because dispatch() masks wants_ with them
// directly.
constexpr uint8_t kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4;

// Objects of a subtree, parents before children, in child order.
void collect_tree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  // Destroyed children stay listed until free_dead() unlinks them, so a caller that runs hooks has
  // to filter them out itself.
  for (GameObject* c : root.children()) collect_tree(*c, out);
}
}  // namespace

// Both scenes exist from the start, so create() works before any load. Their index -1 is the value
// scene_index() gives for "not in the build".
Engine::Engine(EngineConfig config)
    : app_(std::move(config.app)),
      random_(config.seed),
      prefs_(config.data_dir ? PrefsStore::open(*config.data_dir) : PrefsStore::open_in_memory()),
      active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("(persistent)", -1)) {
  active_->engine_ = this;
  persistent_->engine_ = this;
}

Engine::~Engine() {
  // Both scenes are unloaded before either is freed, so on_disable and on_destroy still find the
  // other scene, the hooks and the services in place.
  unload(*active_);
  unload(*persistent_);
  active_.reset();
  persistent_.reset();
  // Hooks go before the services, since a hook may call into one (the audio system mixes from a
  // frame hook). Services then go newest first, so a later one can still use an earlier one while
  // it shuts down.
  physics_hooks_.clear();
  frame_hooks_.clear();
  while (!services_.empty()) services_.pop_back();
  // prefs_ flushes as it goes.
}

// --- Frame ------------------------------------------------------------------

void Engine::step(double real_dt) {
  time_.begin_frame(real_dt);
  input_.begin_frame(time_.unscaled_delta_time());
  // Starts run ahead of the physics loop, so a component started this frame gets its fixed_update
  // and update in the same frame.
  run_starts();

  // The count can be zero or several per frame. Within a step, components act first, then the
  // physics hooks, then the routines waiting on physics.
  for (int n = time_.take_physics_steps(); n > 0; --n) {
    time_.begin_physics_step();
    dispatch(kFixedUpdate);
    for (auto& hook : physics_hooks_) hook(time_.physics_step());
    scheduler_.resume_physics_step();
    time_.end_physics_step();
  }

  dispatch(kUpdate);
  scheduler_.resume_frame();
  scheduler_.run_due_invokes();
  // Delayed destroys fall between update and late_update, so an object due now gets its last
  // update but no late_update.
  run_due_destroys();
  dispatch(kLateUpdate);
  for (auto& hook : frame_hooks_) hook();
  scheduler_.resume_end_of_frame();
  end_frame();
}

void Engine::run_frames(int frames, double real_dt) {
  for (int i = 0; i < frames; ++i) step(real_dt);
}

void Engine::run_starts() {
  if (start_queue_.empty()) return;
  std::vector<Component*> queue;
  // The swap leaves an empty queue behind: a component enabled from inside a start() is queued for
  // the next frame and cannot disturb this loop.
  queue.swap(start_queue_);
  for (Component* c : queue) {
    c->queued_for_start_ = false;
    // A component disabled before its turn is dropped here with started_ still false, so sync()
    // queues it again when it is next enabled.
    if (c->destroyed_ || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->start();
  }
}

void Engine::dispatch(uint8_t phase) {
  // By index and re-reading the size: components woken during the pass are
  // appended and, having not started, are skipped until their start.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Component* c = behaviours_[i];
    // wants_ begins at 7. If update is not overridden, the default clears bit 1 on its first call,
    // leaving 6; 6 & 1 is 0, so later update passes skip the component.
    if (!c->live_ || !c->started_ || !(c->wants_ & phase)) continue;
    switch (phase) {
      case kUpdate: c->update(); break;
      case kLateUpdate: c->late_update(); break;
      case kFixedUpdate: c->fixed_update(); break;
    }
  }
}

void Engine::end_frame() {
  if (!async_loads_.empty()) {
    for (auto& load : async_loads_) {
      // The countdown is tested last, so it only runs while activation is allowed. With frames_ at
      // 1, the first pass skips the load and leaves 0; the next pass lets it through.
      if (load->done_ || !load->activation_allowed || load->frames_-- > 0) continue;
      pending_load_ = scene_index(load->name_);
      load->done_ = true;
    }
    std::erase_if(async_loads_, [](auto& l) { return l->done_; });
  }
  if (pending_load_) {
    int index = *pending_load_;
    // Cleared before loading, so that a load_scene() call made by an awake in the new scene is
    // kept for the next frame instead of being wiped.
    pending_load_.reset();
    perform_load(index);
  }
  if (has_dead_) {
    has_dead_ = false;
    // Both lists hold raw pointers and the tests read destroyed_, so they must be pruned before
    // free_dead() releases the components.
    std::erase_if(behaviours_, [](Component* c) { return c->destroyed_; });
    std::erase_if(start_queue_, [](Component* c) { return c->destroyed_; });
    free_dead(*active_);
    free_dead(*persistent_);
  }
}

// --- Lifecycle --------------------------------------------------------------

void Engine::sync(Component& c) {
  if (c.destroyed_) return;
  GameObject& o = *c.owner_;
  if (!o.active_in_hierarchy() || o.destroyed()) {
    if (c.live_) {
      c.live_ = false;
      c.on_disable();
    }
    return;
  }
  if (!c.awoken_) {
    // Set before the call, so a nested sync() during awake cannot run awake a second time.
    c.awoken_ = true;
    behaviours_.push_back(&c);
    c.awake();
    if (c.destroyed_ || !o.active_in_hierarchy()) return;  // awake changed its mind
  }
  bool want_live = c.enabled_;
  if (want_live == c.live_) return;
  // live_ changes before the hook runs. If on_enable or on_disable leads back here, the nested
  // call compares against the new state and does not repeat the hook.
  c.live_ = want_live;
  if (want_live) {
    if (!c.started_ && !c.queued_for_start_) {
      c.queued_for_start_ = true;
      start_queue_.push_back(&c);
    }
    c.on_enable();
  } else {
    c.on_disable();
  }
}

void Engine::sync_tree(GameObject& root) {
  std::vector<GameObject*> tree;
  collect_tree(root, tree);
  Ref<GameObject> root_ref(root);
  for (GameObject* o : tree) {
    // A callback may have destroyed part of the tree: check before touching.
    if (!root_ref) return;
    if (o->destroyed()) continue;
    // Walked by index with the size re-read, because a hook may add components to its own object.
    for (size_t i = 0; i < o->components_.size(); ++i) sync(*o->components_[i]);
  }
}

void Engine::on_active_changed(GameObject& object) {
  std::vector<GameObject*> tree;
  collect_tree(object, tree);
  std::vector<bool> was(tree.size());
  // The old states are taken before refresh_active(), so only objects whose effective state really
  // flipped are synced. A child that is switched off itself stays inactive either way and is left
  // alone.
  for (size_t i = 0; i < tree.size(); ++i) was[i] = tree[i]->active_in_hierarchy();
  object.refresh_active();
  std::vector<Ref<GameObject>> changed;
  for (size_t i = 0; i < tree.size(); ++i)
    if (tree[i]->active_in_hierarchy() != was[i]) changed.emplace_back(tree[i]);
  // References, not raw pointers: a hook on one object may destroy another that is still waiting
  // in this list.
  for (auto& ref : changed) {
    GameObject* o = ref.get();
    if (!o) continue;
    if (!o->active_in_hierarchy()) {
      // Routines end for good when their object goes inactive.
      for (auto& c : o->components_) scheduler_.stop_all(*c);
    }
    for (size_t i = 0; i < o->components_.size(); ++i) sync(*o->components_[i]);
  }
}

// --- Scenes -----------------------------------------------------------------

void Engine::register_scene(std::string name, SceneBuilder builder) {
  if (scene_index(name) >= 0) {
    log::warn("scene '{}' is registered twice; the second builder replaces the first", name);
    // The entry is replaced in place, so the scene keeps its build index.
    registry_[static_cast<size_t>(scene_index(name))].builder = std::move(builder);
    return;
  }
  registry_.push_back({std::move(name), std::move(builder)});
}

int Engine::scene_index(std::string_view name) const {
  for (size_t i = 0; i < registry_.size(); ++i)
    if (registry_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string Engine::scene_name(int index) const {
  if (index < 0 || index >= scene_count()) return {};
  return registry_[static_cast<size_t>(index)].name;
}

std::optional<int> Engine::checked_index(std::string_view name) const {
  int index = scene_index(name);
  if (index < 0) {
    log::error("load scene: no scene named '{}' in the build", name);
    return std::nullopt;
  }
  return index;
}

std::optional<int> Engine::checked_index(int build_index) const {
  if (build_index < 0 || build_index >= scene_count()) {
    log::error("load scene: no scene at build index {} (the build has {})", build_index,
               scene_count());
    return std::nullopt;
  }
  return build_index;
}

bool Engine::load_scene(std::string_view name) {
  auto index = checked_index(name);
  // Only noted here; end_frame() does the switch, once no component's update is running. There is
  // a single slot, so a later request in the same frame replaces this one.
  if (index) pending_load_ = index;
  return index.has_value();
}

bool Engine::load_scene(int build_index) {
  auto index = checked_index(build_index);
  if (index) pending_load_ = index;
  return index.has_value();
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(std::string_view name) {
  return queue_async_load(checked_index(name));
}

std::shared_ptr<SceneLoad> Engine::load_scene_async(int build_index) {
  return queue_async_load(checked_index(build_index));
}

std::shared_ptr<SceneLoad> Engine::queue_async_load(std::optional<int> index) {
  auto load = std::make_shared<SceneLoad>();
  if (!index) {
    // An unknown scene still yields a handle, already done, so a caller waiting on it does not
    // wait forever.
    load->done_ = true;  // nothing to wait for
    return load;
  }
  load->name_ = scene_name(*index);
  async_loads_.push_back(load);
  return load;
}

bool Engine::load_scene_now(std::string_view name) {
  auto index = checked_index(name);
  // Switches at once and frees the old scene's objects before returning, so it must not be called
  // from a component of the active scene.
  if (index) perform_load(*index);
  return index.has_value();
}

void Engine::perform_load(int build_index) {
  unload(*active_);  // also drops its components from the dispatch lists
  active_.reset();
  // A cursor lock belongs to the screen that looks around with it; the next
  // one starts with the pointer free for its buttons.
  input_.set_cursor_locked(false);
  const SceneEntry& entry = registry_[static_cast<size_t>(build_index)];
  active_ = std::make_unique<Scene>(entry.name, build_index);
  active_->engine_ = this;
  // While building_ is non-zero, instantiate() does not wake its copies; the loop below wakes them
  // with the rest of the scene.
  ++active_->building_;
  if (entry.builder) entry.builder(*active_);
  --active_->building_;
  time_.mark_level_load();
  // Wake everything in the order the builder created it. From a snapshot:
  // an awake may move its object out (to the persistent scene) or add more.
  std::vector<GameObject*> built;
  built.reserve(active_->objects_.size());
  for (auto& o : active_->objects_) built.push_back(o.get());
  for (GameObject* o : built) {
    if (o->destroyed()) continue;
    for (size_t k = 0; k < o->components_.size(); ++k) sync(*o->components_[k]);
  }
  log::info("scene loaded: {} (build index {})", entry.name, build_index);
  // Listeners run after the awake and on_enable calls of the load but before the starts, which
  // wait in start_queue_ for the next run_starts().
  scene_loaded.raise(*active_);
}

void Engine::unload(Scene& scene) {
  for (GameObject* root : scene.root_objects()) destroy_now(*root);
  // Loose objects a builder left half-made (none, normally).
  for (auto& o : scene.objects_)
    if (!o->destroyed()) destroy_now(*o);
  // Callers free the scene straight after this, so the lists cannot wait for end_frame(): they
  // would hold pointers to released components.
  std::erase_if(behaviours_, [](Component* c) { return c->destroyed_; });
  std::erase_if(start_queue_, [](Component* c) { return c->destroyed_; });
}

void Engine::keep_across_loads(GameObject& object) {
  if (object.destroyed()) return;
  if (object.parent()) {
    log::warn("'{}' is not a root object: it is detached to survive scene loads", object.name());
    object.set_parent(nullptr);
  }
  Scene& from = object.scene();
  if (&from == persistent_.get()) return;
  std::vector<GameObject*> tree;
  collect_tree(object, tree);
  for (GameObject* o : tree) {
    auto it = std::find_if(from.objects_.begin(), from.objects_.end(),
                           [o](auto& p) { return p.get() == o; });
    if (it == from.objects_.end()) continue;
    // Only ownership moves. The object keeps its address, so the dispatch lists and other pointers
    // to it remain valid, and its components see no lifecycle calls.
    persistent_->objects_.push_back(std::move(*it));
    from.objects_.erase(it);
    o->scene_ = persistent_.get();
  }
}

// --- Objects ----------------------------------------------------------------

GameObject& Engine::create(std::string name, GameObject* parent) {
  return active_->create(std::move(name), parent);
}

GameObject& Engine::instantiate(const GameObject& original, GameObject* parent) {
  return instantiate(original, original.transform().position(), original.transform().rotation(),
                     parent);
}

GameObject& Engine::instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                                GameObject* parent) {
  Scene& scene = parent ? parent->scene() : *active_;
  // A counter, not a flag, so cloning nests inside a scene builder: it goes from 1 to 2 and back
  // to 1, the scene still counts as building, and the copy is left for perform_load() to wake.
  ++scene.building_;
  detail::CloneContext context;
  std::vector<std::pair<const GameObject*, GameObject*>> pairs;

  // Objects first, so that component copies can find every counterpart.
  auto copy_tree = [&](auto& self, const GameObject& src, GameObject* dst_parent) -> GameObject& {
    GameObject& dst = scene.create(src.name(), nullptr);
    dst.parent_ = dst_parent;
    if (dst_parent) dst_parent->children_.push_back(&dst);
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.active_self_ = src.active_self_;
    dst.transform_.set_local_pose(src.transform_.local_position(), src.transform_.local_rotation());
    dst.transform_.set_local_scale(src.transform_.local_scale());
    context.map(&src, &dst);
    pairs.emplace_back(&src, &dst);
    for (const GameObject* c : src.children_)
      if (!c->destroyed()) self(self, *c, &dst);
    return dst;
  };
  GameObject& copy = copy_tree(copy_tree, original, nullptr);
  copy.set_name(original.name() + "(Clone)");

  for (auto& [src, dst] : pairs) {
    for (auto& c : src->components_) {
      if (c->destroyed_) continue;
      if (!c->cloner_) {
        log::error("instantiate '{}': {} cannot be copied; the copy goes without it", original.name(),
                   c->type_name());
        continue;
      }
      std::unique_ptr<Component> clone = c->cloner_(*c);
      // Mapped before attach() takes ownership away from clone.
      context.map(c.get(), clone.get());
      dst->attach(std::move(clone), c->cloner_);
    }
  }
  // Has to wait until the whole tree is mapped, since a component may refer to an object or
  // component that was copied after it.
  context.remap();

  if (parent) copy.set_parent(parent, false);
  // The pose is in world space, so it is set after parenting; set earlier, it would be shifted by
  // the parent's own transform.
  copy.transform().set_pose(position, rotation);
  copy.refresh_active();
  --scene.building_;
  if (!scene.building() && scene.engine()) sync_tree(copy);
  return copy;
}

void Engine::destroy(GameObject& object, double delay) {
  // With no positive delay the hooks run before this returns; the memory still lasts until the
  // dead are freed.
  if (delay > 0.0) {
    delayed_destroys_.push_back({Ref<Object>(&object), false, time_.time() + delay});
    return;
  }
  destroy_now(object);
}

void Engine::destroy(Component& component, double delay) {
  if (delay > 0.0) {
    delayed_destroys_.push_back({Ref<Object>(&component), true, time_.time() + delay});
    return;
  }
  destroy_now(component);
}

void Engine::run_due_destroys() {
  if (delayed_destroys_.empty()) return;
  // The margin absorbs rounding. A destroy asked for at 0.1 with delay 0.2 is due at
  // 0.30000000000000004, which a clock reading 0.3 would otherwise miss by a frame.
  const double now = time_.time() + 1e-9;  // as the scheduler's waits
  std::vector<DelayedDestroy> due;
  std::erase_if(delayed_destroys_, [&](DelayedDestroy& d) {
    if (!d.target) return true;
    if (d.due > now) return false;
    // Due entries are moved out first, because the hooks run below may call destroy() with a delay
    // and grow delayed_destroys_.
    due.push_back(std::move(d));
    return true;
  });
  for (auto& d : due) {
    Object* target = d.target.get();
    if (!target) continue;
    // The flag records the real type, which the downcast from Object needs.
    if (d.is_component) {
      destroy_now(*static_cast<Component*>(target));
    } else {
      destroy_now(*static_cast<GameObject*>(target));
    }
  }
}

void Engine::destroy_now(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> tree;
  collect_tree(object, tree);
  // First mark, so that nothing called below finds the dying objects.
  std::vector<GameObject*> dying;
  for (GameObject* o : tree) {
    if (o->destroyed_) continue;
    o->destroyed_ = true;
    dying.push_back(o);
  }
  has_dead_ = true;
  object.scene_->has_dead_ = true;
  // Two passes: the whole subtree gets on_disable before any of it gets on_destroy, so on_disable
  // can still use components of its parents and children.
  for (GameObject* o : dying)
    for (auto& c : o->components_) {
      scheduler_.stop_all(*c);
      scheduler_.cancel_invoke(*c, {});
      if (c->live_ && !c->destroyed_) {
        c->live_ = false;
        c->on_disable();
      }
    }
  for (GameObject* o : dying)
    for (auto& c : o->components_) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      scheduler_.stop_all(*c);  // on_disable may have started one
      // on_destroy is paired with awake: a component on an object that was never active gets
      // neither.
      if (c->awoken_) c->on_destroy();
      c->mark_dead();
    }
  for (GameObject* o : dying) o->mark_dead();
}

void Engine::destroy_now(Component& c) {
  if (c.destroyed_) return;
  scheduler_.stop_all(c);
  scheduler_.cancel_invoke(c, {});
  if (c.live_) {
    c.live_ = false;
    c.on_disable();
  }
  c.destroyed_ = true;
  scheduler_.stop_all(c);
  if (c.awoken_) c.on_destroy();
  c.mark_dead();
  has_dead_ = true;
  c.owner_->scene_->has_dead_ = true;
}

void Engine::free_dead(Scene& scene) {
  if (!scene.has_dead_) return;
  scene.has_dead_ = false;
  // Unlink dead objects from live parents, and dead components from objects.
  for (auto& o : scene.objects_) {
    if (o->destroyed_) continue;
    // Living objects drop their links to the dead before anything is erased, or they would be left
    // pointing at freed memory.
    std::erase_if(o->children_, [](GameObject* c) { return c->destroyed_; });
    std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
  }
  for (auto& o : scene.objects_) {
    if (!o->destroyed_) continue;
    o->parent_ = nullptr;
    o->children_.clear();
  }
  // The scene owns its objects, so this is where their memory goes, along with the components
  // still attached to them.
  std::erase_if(scene.objects_, [](auto& o) { return o->destroyed_; });
}

// --- Finds ------------------------------------------------------------------

GameObject* Engine::find(std::string_view name) const {
  GameObject* found = nullptr;
  for_each_live_object([&](GameObject& o) {
    // The walk has no early exit, so the !found test is what keeps the first match when names
    // repeat.
    if (!found && o.active_in_hierarchy() && o.name() == name) found = &o;
  });
  return found;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
  GameObject* found = nullptr;
  for_each_live_object([&](GameObject& o) {
    if (!found && o.active_in_hierarchy() && o.tag() == tag) found = &o;
  });
  return found;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for_each_live_object([&](GameObject& o) {
    if (o.active_in_hierarchy() && o.tag() == tag) out.push_back(&o);
  });
  return out;
}

uint64_t Engine::state_hash() const {
  StateHasher h;
  h.add(time_.frame_count());
  h.add(time_.time());
  // Values are added in walk order, inactive objects included, so two runs must create objects in
  // the same order to compare equal.
  for_each_live_object([&](GameObject& o) {
    const Transform& t = o.transform();
    h.add(std::string_view(o.name()));
    h.add(std::string_view(o.tag()));
    h.add(o.layer());
    h.add(o.active_self());
    h.add(t.local_position());
    h.add(t.local_rotation());
    h.add(t.local_scale());
    for (auto& c : o.components()) {
      // A destroyed component can linger on a living object until the end of the frame and must
      // not affect the hash.
      if (c->destroyed_) continue;
      h.add(c->enabled());
      c->hash_state(h);
    }
  });
  return h.value();
}

}  // namespace eng
