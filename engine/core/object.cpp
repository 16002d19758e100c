/*
 * Gives each object a fresh id and a heap tracker that outlives it while handles remain, so a
 * handle reads null instead of dangling. Copied and moved handles also report to the current clone
 * context, if there is one, and remap() later redirects those whose targets were copied. Contexts
 * nest per thread and must end in reverse order.
 */
#include "engine/core/object.h"

#include <atomic>

namespace eng {

namespace {
std::atomic<uint64_t> g_next_id{1};
thread_local detail::CloneContext* g_clone_context = nullptr;
}  // namespace

Object::Object() : tracker_(new detail::Tracker{this, 1}), id_(g_next_id++) {}

Object::Object(const Object&) : Object() {}

// The object holds one count itself: with two handles left, refs drops from 3 to 2, and the last
// handle frees the tracker.
Object::~Object() {
  tracker_->target = nullptr;
  if (--tracker_->refs == 0) delete tracker_;
}

namespace detail {

RefBase::RefBase(const Object* target) {
  if (target) acquire(target->tracker_);
}

RefBase::RefBase(const RefBase& other) {
  acquire(other.tracker_);
  note_copy();
}

RefBase::RefBase(RefBase&& other) noexcept : tracker_(other.tracker_) {
  other.tracker_ = nullptr;
  if (auto* ctx = CloneContext::current()) {
    // Records are keyed by handle address, so the entry must follow the handle when, say, a vector
    // grows during cloning.
    ctx->forget(&other);
    note_copy();
  }
}

RefBase& RefBase::operator=(const RefBase& other) {
  if (this != &other) {
    Tracker* t = other.tracker_;
    if (t) ++t->refs;
    release();
    tracker_ = t;
    note_copy();
  }
  return *this;
}

RefBase& RefBase::operator=(RefBase&& other) noexcept {
  if (this != &other) {
    release();
    tracker_ = other.tracker_;
    other.tracker_ = nullptr;
    if (auto* ctx = CloneContext::current()) {
      ctx->forget(&other);
      note_copy();
    }
  }
  return *this;
}

RefBase::~RefBase() {
  if (auto* ctx = CloneContext::current()) ctx->forget(this);
  release();
}

void RefBase::reset(const Object* target) {
  Tracker* t = target ? target->tracker_ : nullptr;
  if (t) ++t->refs;
  release();
  tracker_ = t;
}

void RefBase::acquire(Tracker* t) {
  tracker_ = t;
  if (t) ++t->refs;
}

void RefBase::release() {
  if (tracker_ && --tracker_->refs == 0) delete tracker_;
  tracker_ = nullptr;
}

void RefBase::note_copy() {
  auto* ctx = CloneContext::current();
  if (!ctx) return;
  if (Object* target = raw()) {
    ctx->note(this, target);
  } else {
    // Clears a record left by an earlier assignment, which remap() would otherwise apply.
    ctx->forget(this);
  }
}

CloneContext::CloneContext() : previous_(g_clone_context) { g_clone_context = this; }

CloneContext::~CloneContext() { g_clone_context = previous_; }

CloneContext* CloneContext::current() { return g_clone_context; }

void CloneContext::remap() {
  // Detach first so the resets below are not recorded again.
  g_clone_context = previous_;
  for (auto& [ref, original] : refs_) {
    auto it = map_.find(original);
    // A target that was not copied has no entry, so its handle stays as it is.
    if (it != map_.end()) ref->reset(it->second);
  }
  refs_.clear();
  g_clone_context = this;
}

}  // namespace detail
}  // namespace eng
