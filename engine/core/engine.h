// The engine: owns the clocks, the routine scheduler, the scenes, the random
// source, the preference store and input, and runs the frame.
//
// One frame (step):
//   1. clocks advance (a long frame counts as at most max_frame_time)
//   2. input is read
//   3. start of every component that became active and enabled since
//   4. physics steps due this frame: fixed_update, the physics backend,
//      routines waiting for a physics step
//   5. update
//   6. routines waiting for the next frame or for time, delayed calls,
//      delayed destroys
//   7. late_update, then the frame hooks (rendering)
//   8. routines waiting for the end of the frame
//   9. a requested scene load, then the memory of destroyed objects is freed
//
// Headless runs step a fixed frame time, so the same seed and the same
// scripted input always give the same state (see state_hash()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/app_info.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/random.h"

namespace eng {

class PrefsStore;

// A subsystem an engine owns for its whole life (physics, navigation,
// audio, rendering). Services outlive every scene object: they are torn
// down after the scenes are unloaded, newest first.
class Service {
 public:
  virtual ~Service() = default;
};

struct EngineConfig {
  uint64_t seed = 0x5eed;
  // Where the player's data lives; none keeps the preference store in memory.
  std::optional<std::filesystem::path> data_dir;
  AppInfo app;
};

// A background scene load. Done on a later frame.
class SceneLoad {
 public:
  bool is_done() const { return done_; }
  float progress() const { return done_ ? 1.0f : (activation_allowed ? 0.9f : 0.5f); }
  // While false the load waits, ready, without switching scenes.
  bool activation_allowed = true;
  const std::string& scene_name() const { return name_; }

 private:
  friend class Engine;
  std::string name_;
  int frames_ = 1;
  bool done_ = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Random& random() { return random_; }
  PrefsStore& prefs() { return *prefs_; }
  Input& input() { return input_; }
  const AppInfo& app() const { return app_; }

  // One frame of `real_dt` seconds.
  void step(double real_dt);
  void run_frames(int frames, double real_dt);

  // --- Scenes -------------------------------------------------------------
  // The build's scene list: the order of registration is the build index.
  void register_scene(std::string name, SceneBuilder builder);
  int scene_count() const { return static_cast<int>(registry_.size()); }
  // -1 / "" when unknown.
  int scene_index(std::string_view name) const;
  std::string scene_name(int index) const;

  // Loads at the end of the current frame. An unknown scene is logged and
  // nothing changes. Returns false for an unknown scene. Every load frees
  // the cursor lock: a new scene starts with the pointer free.
  bool load_scene(std::string_view name);
  bool load_scene(int build_index);
  // Loads in the background: ready (and switched to) on a later frame.
  std::shared_ptr<SceneLoad> load_scene_async(std::string_view name);
  std::shared_ptr<SceneLoad> load_scene_async(int build_index);
  // Loads now, outside of a frame (start-up, tests).
  bool load_scene_now(std::string_view name);

  Scene& active_scene() { return *active_; }
  // Objects that outlive scene loads live here.
  Scene& persistent_scene() { return *persistent_; }
  // Moves a root object (and its children) out of the active scene so that
  // it survives every later load.
  void keep_across_loads(GameObject& object);
  // Raised after a scene has been built and woken.
  Event<Scene&> scene_loaded;

  // --- Objects ------------------------------------------------------------
  GameObject& create(std::string name, GameObject* parent = nullptr);
  // Copies a template (from any scene, running or not) into the active scene.
  // The copy is named "<name>(Clone)"; references inside the template that
  // point into it are pointed at the copy's own objects and components.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                          GameObject* parent = nullptr);

  // Destroys now (on_disable, on_destroy, handles read as none at once; the
  // memory goes at the end of the frame) or after `delay` seconds of game time.
  void destroy(GameObject& object, double delay = 0.0);
  void destroy(Component& component, double delay = 0.0);

  // Finds look at live objects of the active and the persistent scene.
  GameObject* find(std::string_view name) const;  // active objects only
  GameObject* find_with_tag(std::string_view tag) const;
  std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
  // The earliest-created live component of a type, on an active object
  // (or any object with include_inactive).
  template <class T>
  T* find_object_of_type(bool include_inactive = false) const;
  template <class T>
  std::vector<T*> find_objects_of_type(bool include_inactive = false) const;

  // --- Services and hooks for the backends ------------------------------
  // The service of type T, or null when none was added.
  template <class T>
  T* find_service() const;
  // Adds a service (one per type); a second add of a type returns the first.
  template <class T, class... Args>
  T& add_service(Args&&... args);

  // Called once per physics step, after fixed_update, in the order added.
  void add_physics_hook(std::function<void(float step)> hook) {
    physics_hooks_.push_back(std::move(hook));
  }
  // Called every frame after late_update (the renderer draws here).
  void add_frame_hook(std::function<void()> hook) { frame_hooks_.push_back(std::move(hook)); }

  // Hash of every live object's name, activity, layer, tag, local pose and
  // the fields components add with hash_state().
  uint64_t state_hash() const;

 private:
  friend class GameObject;
  friend class Component;

  // Brings a component's lifecycle in line with its object and flag.
  void sync(Component& c);
  void sync_tree(GameObject& root);
  void on_active_changed(GameObject& object);
  void destroy_now(GameObject& object);
  void destroy_now(Component& component);
  void run_starts();
  void dispatch(uint8_t phase);
  void run_due_destroys();
  void end_frame();
  std::optional<int> checked_index(std::string_view name) const;
  std::optional<int> checked_index(int build_index) const;
  std::shared_ptr<SceneLoad> queue_async_load(std::optional<int> index);
  void perform_load(int build_index);
  void unload(Scene& scene);
  void free_dead(Scene& scene);
  template <class Fn>
  void for_each_live_object(Fn&& fn) const;

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct DelayedDestroy {
    Ref<Object> target;
    bool is_component;
    double due;
  };

  AppInfo app_;
  Time time_;
  Scheduler scheduler_{time_};
  Random random_;
  std::unique_ptr<PrefsStore> prefs_;
  Input input_;

  std::vector<SceneEntry> registry_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::optional<int> pending_load_;
  std::vector<std::shared_ptr<SceneLoad>> async_loads_;

  std::vector<Component*> behaviours_;  // every awake component, awake order
  std::vector<Component*> start_queue_;
  std::vector<DelayedDestroy> delayed_destroys_;
  bool has_dead_ = false;

  std::vector<std::pair<std::type_index, std::unique_ptr<Service>>> services_;
  std::vector<std::function<void(float)>> physics_hooks_;
  std::vector<std::function<void()>> frame_hooks_;
};

template <class Fn>
void Engine::for_each_live_object(Fn&& fn) const {
  for (const Scene* s : {active_.get(), persistent_.get()}) {
    if (!s) continue;
    for (auto& o : s->objects())
      if (!o->destroyed()) fn(*o);
  }
}

template <class T>
T* Engine::find_service() const {
  for (auto& [type, service] : services_)
    if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
  return nullptr;
}

template <class T, class... Args>
T& Engine::add_service(Args&&... args) {
  static_assert(std::is_base_of_v<Service, T>);
  if (T* existing = find_service<T>()) return *existing;
  auto service = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *service;
  services_.emplace_back(std::type_index(typeid(T)), std::move(service));
  return ref;
}

template <class T>
T* Engine::find_object_of_type(bool include_inactive) const {
  T* best = nullptr;
  uint64_t best_seq = UINT64_MAX;
  for_each_live_object([&](GameObject& o) {
    if (!include_inactive && !o.active_in_hierarchy()) return;
    for (auto& c : o.components()) {
      if (c->destroyed_ || c->seq_ >= best_seq) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) best = t, best_seq = c->seq_;
    }
  });
  return best;
}

template <class T>
std::vector<T*> Engine::find_objects_of_type(bool include_inactive) const {
  std::vector<std::pair<uint64_t, T*>> found;
  for_each_live_object([&](GameObject& o) {
    if (!include_inactive && !o.active_in_hierarchy()) return;
    for (auto& c : o.components())
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) found.emplace_back(c->seq_, t);
  });
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& [seq, t] : found) out.push_back(t);
  return out;
}

}  // namespace eng
