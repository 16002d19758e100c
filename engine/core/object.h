// Base of everything a game can hold a reference to (scene objects and
// components), and the checked handle `Ref<T>` that reads as "none" once its
// target is destroyed.
//
// Why handles: game components keep references to other objects for their
// whole life (the jeep, the player, a spawned bullet). When the target is
// destroyed those references must not dangle; a Ref turns null the moment
// its target is destroyed, even though the memory is only released at the
// end of the frame.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace eng {

class Object;

namespace detail {
// Shared between an object and every handle to it. Not thread-safe: the game
// runs on one thread.
struct Tracker {
  Object* target;
  uint32_t refs;
};
class RefBase;
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  // Copying gives a new identity: a copy is a different object.
  Object(const Object&);
  Object& operator=(const Object&) = delete;

  // Unique for the process lifetime; never reused.
  uint64_t instance_id() const { return id_; }
  // False once the object has been destroyed (its handles read as none).
  bool alive() const { return tracker_->target != nullptr; }

 protected:
  // Called by the engine when the object is destroyed: handles go null now.
  void mark_dead() { tracker_->target = nullptr; }

 private:
  friend class detail::RefBase;
  detail::Tracker* tracker_;
  uint64_t id_;
};

namespace detail {

// Untyped part of Ref<T>: holds the tracker and its count.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* target);
  RefBase(const RefBase& other);
  RefBase(RefBase&& other) noexcept;
  RefBase& operator=(const RefBase& other);
  RefBase& operator=(RefBase&& other) noexcept;
  ~RefBase();

  Object* raw() const { return tracker_ ? tracker_->target : nullptr; }
  void reset(const Object* target = nullptr);

 private:
  void acquire(Tracker* t);
  void release();
  void note_copy();
  Tracker* tracker_ = nullptr;
};

// While a template is being copied, handles copied along with it are
// recorded so that those pointing into the template can be pointed at the
// copy's counterparts once all of it exists.
class CloneContext {
 public:
  CloneContext();
  ~CloneContext();
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  void map(const Object* original, Object* copy) { map_[original] = copy; }
  void note(RefBase* ref, const Object* target) { refs_[ref] = target; }
  void forget(RefBase* ref) { refs_.erase(ref); }
  // Points every recorded handle whose target was copied at the copy.
  void remap();

  static CloneContext* current();

 private:
  std::unordered_map<const Object*, Object*> map_;
  std::unordered_map<RefBase*, const Object*> refs_;
  CloneContext* previous_;
};

}  // namespace detail

// A checked handle. Behaves like a pointer that becomes null when its target
// is destroyed. Cheap to copy (one counter, no atomics).
template <class T>
class Ref : private detail::RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : RefBase(target) {}
  Ref(T& target) : RefBase(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : RefBase(other.get()) {}

  T* get() const { return static_cast<T*>(raw()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return raw() != nullptr; }

  Ref& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  Ref& operator=(T* target) {
    reset(target);
    return *this;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
};

}  // namespace eng
