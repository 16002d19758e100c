// Multicast events: any number of handlers, raised with arguments.
//
//   static eng::Event<const std::string&> Player_Updated_Info;
//   Player_Updated_Info.add(this, &Dog::OnPlayerChanged);   // member handler
//   auto id = Player_Updated_Info.subscribe([](const std::string& s) {...});
//   Player_Updated_Info.raise("fps");
//
// Raising with no handlers does nothing. Handlers added or removed while the
// event is being raised take effect from the next raise (a removed handler
// is not called again in the current one). A member handler whose object is
// an engine object is skipped and dropped once that object is destroyed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace eng {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId subscribe(Handler handler) { return push(std::move(handler), nullptr, {}, {}); }

  // Adds a member handler. The same (object, method) pair can be removed with
  // remove(); adding it twice calls it twice.
  template <class T>
  SubscriptionId add(T* object, void (T::*method)(Args...)) {
    detail::RefBase guard;
    if constexpr (std::is_base_of_v<Object, T>) guard.reset(object);
    Key key = make_key(object, method);
    return push([object, method](Args... args) { (object->*method)(std::forward<Args>(args)...); },
                object, key, std::move(guard));
  }

  void unsubscribe(SubscriptionId id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    prune();
  }

  // Removes the most recently added matching member handler.
  template <class T>
  void remove(T* object, void (T::*method)(Args...)) {
    Key key = make_key(object, method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      auto& e = **it;
      if (!e.removed && e.target == object && e.key == key) {
        e.removed = true;
        break;
      }
    }
    prune();
  }

  // Drops every handler of `object`.
  void remove_all(const void* object) {
    for (auto& e : entries_)
      if (e->target == object) e->removed = true;
    prune();
  }

  void raise(Args... args) const {
    if (entries_.empty()) return;
    auto snapshot = entries_;  // entries are shared: a removal is seen at once
    for (auto& e : snapshot) {
      if (e->removed) continue;
      if (e->guarded && !e->guard.raw()) {
        e->removed = true;
        continue;
      }
      e->handler(args...);
    }
  }

  void clear() { entries_.clear(); }
  bool empty() const { return count() == 0; }
  size_t count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) {
      return !e->removed && (!e->guarded || e->guard.raw());
    }));
  }

 private:
  using Key = std::vector<unsigned char>;
  struct Entry {
    SubscriptionId id;
    Handler handler;
    const void* target;
    Key key;
    detail::RefBase guard;
    bool guarded;
    bool removed = false;
  };

  template <class T, class M>
  static Key make_key(T*, M method) {
    Key key(sizeof(M));
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  SubscriptionId push(Handler h, const void* target, Key key, detail::RefBase guard) {
    prune();
    bool guarded = guard.raw() != nullptr;
    SubscriptionId id = next_id_++;
    entries_.push_back(std::make_shared<Entry>(
        Entry{id, std::move(h), target, std::move(key), std::move(guard), guarded}));
    return id;
  }

  void prune() const {
    std::erase_if(entries_, [](auto& e) { return e->removed || (e->guarded && !e->guard.raw()); });
  }

  mutable std::vector<std::shared_ptr<Entry>> entries_;
  SubscriptionId next_id_ = 1;
};

}  // namespace eng
