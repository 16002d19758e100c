// Blends the clips a player samples in one frame and writes the result to
// the bound properties. Shared by Animation and Animator.
//
// Each property remembers the value it had when a clip first touched it
// (its rest value). A frame's clips give a weighted sum; when their weights
// add to 1 or more the sum is normalized, below 1 the rest value fills the
// remainder, so a clip fading in from nothing starts from the rest pose.
// Properties no clip touched this frame keep whatever they hold.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/anim/animated_property.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/object.h"

namespace eng {

class GameObject;

class PropertyMixer {
 public:
  PropertyMixer() = default;
  // A copy binds again from scratch (its own objects, its own rest values).
  PropertyMixer(const PropertyMixer&) : PropertyMixer() {}
  PropertyMixer& operator=(const PropertyMixer&) { return *this; }

  // Samples `clip` at `time` (already wrapped) with `weight`, the targets
  // found below `root`. Targets that cannot be found are warned about once.
  void add(const AnimationClip& clip, GameObject& root, float time, float weight);
  void apply();

 private:
  struct Slot {
    Ref<GameObject> object;
    ClipChannel channel;
    Ref<Component> component;
    const AnimatedProperty::Entry* field = nullptr;
    float rest = 0.0f;
    glm::vec3 rest_euler{0.0f};
    float sum = 0.0f;
    float weight = 0.0f;
  };
  std::vector<int>& bind(const AnimationClip& clip, GameObject& root);
  int slot_for(GameObject& object, ClipChannel channel, Component* component,
               const AnimatedProperty::Entry* field);

  std::vector<Slot> slots_;
  std::unordered_map<const AnimationClip*, std::vector<int>> bindings_;  // per curve: slot or -1
  std::vector<int> touched_;
};

}  // namespace eng
