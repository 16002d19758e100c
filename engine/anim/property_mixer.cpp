/*
 * Mixes the values of several clips into one value per animated property and writes the results to
 * the objects. For each frame, callers add() every playing clip with its time and weight, then
 * call apply() once. add() resolves a clip's curves to slots through bind() and accumulates
 * weighted sums there; apply() turns the sums into values and empties them. Clips that drive the
 * same property share a slot, which is what makes them blend.
 */
#include "engine/anim/property_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

namespace {

// Relies on the position, Euler and scale channels being declared as consecutive X, Y, Z triples.
// A channel 5 places after LocalPositionX gives 5 % 3 = 2, the Z axis.
int axis_of(ClipChannel c) {
  return (static_cast<int>(c) - static_cast<int>(ClipChannel::LocalPositionX)) % 3;
}

bool is_euler(ClipChannel c) {
  return c == ClipChannel::LocalEulerX || c == ClipChannel::LocalEulerY ||
         c == ClipChannel::LocalEulerZ;
}

float read(const GameObject& o, ClipChannel c, const Component* comp,
           const AnimatedProperty::Entry* f) {
  const Transform& t = o.transform();
  switch (c) {
    case ClipChannel::LocalPositionX:
    case ClipChannel::LocalPositionY:
    case ClipChannel::LocalPositionZ:
      return t.local_position()[axis_of(c)];
    case ClipChannel::LocalEulerX:
    case ClipChannel::LocalEulerY:
    case ClipChannel::LocalEulerZ:
      return t.local_euler_angles()[axis_of(c)];
    case ClipChannel::LocalScaleX:
    case ClipChannel::LocalScaleY:
    case ClipChannel::LocalScaleZ:
      return t.local_scale()[axis_of(c)];
    case ClipChannel::Active:
      return o.active_self() ? 1.0f : 0.0f;
    case ClipChannel::Field:
      return comp && f ? f->get(*comp) : 0.0f;
  }
  return 0.0f;
}

}  // namespace

int PropertyMixer::slot_for(GameObject& object, ClipChannel channel, Component* component,
                            const AnimatedProperty::Entry* field) {
  // Reusing a match lets clips blend and keeps the rest value first captured, instead of taking an
  // already animated one.
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if (s.object.get() == &object && s.channel == channel && s.component.get() == component &&
        s.field == field)
      return static_cast<int>(i);
  }
  Slot s;
  s.object = &object;
  s.channel = channel;
  s.component = component;
  s.field = field;
  // The property's value at first binding; apply() fills in with it when the total weight is below
  // 1.
  s.rest = read(object, channel, component, field);
  s.rest_euler = object.transform().local_euler_angles();
  slots_.push_back(std::move(s));
  return static_cast<int>(slots_.size() - 1);
}

std::vector<int>& PropertyMixer::bind(const AnimationClip& clip, GameObject& root) {
  // Keyed by the clip alone, so a mixer should be used with a single root.
  auto& b = bindings_[&clip];
  if (b.size() == clip.curves().size()) return b;  // bound already (clips only grow)
  b.clear();
  for (const ClipCurve& c : clip.curves()) {
    GameObject* target = c.path.empty() ? &root : root.find_child(c.path);
    if (!target) {
      log::warn("clip '{}' on '{}': no object at '{}'", clip.name(), root.name(), c.path);
      // The -1 keeps the list aligned with the curves by index. It also keeps the sizes equal, so
      // the lookup and its warning are not repeated on each add().
      b.push_back(-1);
      continue;
    }
    Component* comp = nullptr;
    const AnimatedProperty::Entry* field = nullptr;
    if (c.channel == ClipChannel::Field) {
      field = AnimatedProperty::find(c.component_type, c.property);
      comp = field ? field->find(*target) : nullptr;
      if (!comp) {
        log::warn("clip '{}' on '{}': no animatable {}.{} at '{}'", clip.name(), root.name(),
                  c.component_type, c.property, c.path);
        b.push_back(-1);
        continue;
      }
    }
    b.push_back(slot_for(*target, c.channel, comp, field));
  }
  return b;
}

void PropertyMixer::add(const AnimationClip& clip, GameObject& root, float time, float weight) {
  // Written as a negation so that a NaN weight is rejected too.
  if (!(weight > 0.0f)) return;
  const std::vector<int>& b = bind(clip, root);
  const auto& curves = clip.curves();
  for (size_t i = 0; i < curves.size() && i < b.size(); ++i) {
    if (b[i] < 0) continue;
    Slot& s = slots_[static_cast<size_t>(b[i])];
    // Zero weight means nothing was added since the last apply(), so each slot is listed once.
    if (s.weight == 0.0f) touched_.push_back(b[i]);
    s.sum += curves[i].curve.evaluate(time) * weight;
    s.weight += weight;
  }
}

void PropertyMixer::apply() {
  struct EulerWrite {
    GameObject* object;
    glm::vec3 value;
  };
  std::vector<EulerWrite> eulers;
  for (int index : touched_) {
    Slot& s = slots_[static_cast<size_t>(index)];
    // From a total weight of 1 up this is a weighted average; below 1 the rest value takes the
    // remaining share. Values 2 and 6 at weight 0.25 each with rest 10 give 2 + 0.5 * 10 = 7; at
    // weight 1 each they give 8 / 2 = 4.
    float v = s.weight >= 1.0f ? s.sum / s.weight : s.sum + (1.0f - s.weight) * s.rest;
    // Cleared before the checks below, so a skipped slot also starts empty next time.
    s.sum = s.weight = 0.0f;
    GameObject* o = s.object.get();
    if (!o || !std::isfinite(v)) continue;
    Transform& t = o->transform();
    const ClipChannel c = s.channel;
    if (is_euler(c)) {
      auto it = std::find_if(eulers.begin(), eulers.end(), [o](auto& e) { return e.object == o; });
      // Angles are gathered per object and written together after the loop. Axes without a
      // contribution this time take the captured rest angle, not the current one.
      if (it == eulers.end()) it = eulers.insert(eulers.end(), {o, s.rest_euler});
      it->value[axis_of(c)] = v;
      continue;
    }
    switch (c) {
      case ClipChannel::LocalPositionX:
      case ClipChannel::LocalPositionY:
      case ClipChannel::LocalPositionZ: {
        glm::vec3 p = t.local_position();
        p[axis_of(c)] = v;
        t.set_local_position(p);
        break;
      }
      case ClipChannel::LocalScaleX:
      case ClipChannel::LocalScaleY:
      case ClipChannel::LocalScaleZ: {
        glm::vec3 sc = t.local_scale();
        sc[axis_of(c)] = v;
        t.set_local_scale(sc);
        break;
      }
      case ClipChannel::Active:
        // Exactly 0.5 counts as inactive, and set_active() is called only on a change. An on curve
        // at weight 0.4 over an inactive rest gives 0.4, so the object stays off.
        if (o->active_self() != (v > 0.5f)) o->set_active(v > 0.5f);
        break;
      case ClipChannel::Field:
        if (Component* comp = s.component.get()) s.field->set(*comp, v);
        break;
      default:
        break;
    }
  }
  touched_.clear();
  for (auto& e : eulers) e.object->transform().set_local_euler_angles(e.value);
}

}  // namespace eng
