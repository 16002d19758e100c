/*
 * Lends out copies of registered templates by index and reuses them instead of making new ones.
 * Each entry's list is kept in order of use, and an object's own active flag is the only mark of
 * whether it is free, so deactivating it by any route returns it.
 */
#include "kits/fps/tarn_object_pool.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace kit {

int TarnObjectPool::Register(eng::GameObject& prefab, int size, std::string name) {
  // Keeps slot 0 taken even if the list was emptied, so the first index handed out is 1.
  if (objRegistry.empty()) objRegistry.emplace_back();
  PoolEntry entry;
  entry.name = name.empty() ? prefab.name() : std::move(name);
  entry.prefab = &prefab;
  entry.size = std::max(1, size);
  prefab.set_active(false);
  objRegistry.push_back(std::move(entry));
  return static_cast<int>(objRegistry.size()) - 1;
}

eng::GameObject* TarnObjectPool::SpawnPooledObj(int index, glm::vec3 position, glm::quat rotation) {
  if (index <= 0 || index >= static_cast<int>(objRegistry.size()) || !objRegistry[index].prefab) {
    eng::log::warn("TarnObjectPool: no pool entry {}", index);
    return nullptr;
  }
  PoolEntry& e = objRegistry[index];
  // Objects destroyed elsewhere give up their slot here, which also lets the code below use every
  // reference unchecked.
  std::erase_if(e.objects, [](const eng::Ref<eng::GameObject>& o) { return !o || o->destroyed(); });
  eng::GameObject* obj = nullptr;
  // A free one first, then a new one while under the size, else the oldest.
  for (size_t i = 0; i < e.objects.size(); ++i)
    if (!e.objects[i]->active_self()) {
      obj = e.objects[i].get();
      e.objects.erase(e.objects.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  // The limit of at least 1 means an empty list always leads here, so front() below has something
  // to return.
  if (!obj && static_cast<int>(e.objects.size()) < std::max(1, e.size)) {
    obj = &engine().instantiate(*e.prefab);
    obj->set_name(e.prefab->name());
  }
  if (!obj) {
    // With size 3 and A, B, C all in use, A is taken and the list becomes B, C, A.
    obj = e.objects.front().get();
    e.objects.erase(e.objects.begin());
  }
  e.objects.push_back(obj);  // the most recently used last
  // Switched off before the move, so that activation runs on_enable with the new pose in place,
  // even for an object taken while still in use.
  obj->set_active(false);
  obj->set_parent(nullptr, false);
  obj->transform().set_pose(position, rotation);
  obj->set_active(true);
  return obj;
}

// The object keeps its place in the entry's list; the next spawn finds it by its inactive flag.
void TarnObjectPool::RecycleObj(int index, eng::GameObject& object) {
  (void)index;
  object.set_active(false);
}

int TarnObjectPool::active_count(int index) const {
  if (index <= 0 || index >= static_cast<int>(objRegistry.size())) return 0;
  int n = 0;
  for (const auto& o : objRegistry[index].objects)
    if (o && o->active_self()) ++n;
  return n;
}

int TarnObjectPool::made_count(int index) const {
  if (index <= 0 || index >= static_cast<int>(objRegistry.size())) return 0;
  int n = 0;
  for (const auto& o : objRegistry[index].objects)
    if (o) ++n;
  return n;
}

TarnObjectPool* TarnObjectPool::find(eng::Engine& engine) {
  return engine.find_object_of_type<TarnObjectPool>(true);
}

}  // namespace kit
