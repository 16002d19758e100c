// The bullet action camera: what the camera knows about a bullet's flight
// (a target seen ahead, the hit and where), and the presets a game adds to
// react to the flight. A bullet (ActionBullet) finds the scene's
// ActionCamera when it starts to fly and calls every preset registered
// with it:
//
//   shoot           the bullet starts to fly
//   first detected  its look-ahead first sees something that takes hits
//   target detected that target is within the bullet's detection distance
//   target hit      the bullet strikes it
//
// The base behaviour of each callback, when the preset knows a detector
// (the game's scene component that set it up), marks the camera: detected
// with the target's root object, hit with the point.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class ActionCamera;

class ActionPreset : public std::enable_shared_from_this<ActionPreset> {
 public:
  virtual ~ActionPreset() = default;

  // Binds the preset to the camera (it registers with it) and to the
  // scene's detector. Again with another camera moves it there.
  void Initialize(ActionCamera* camera, eng::Component* detector);

  virtual void OnShoot(eng::GameObject& bullet);
  virtual void OnFirstDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point);
  virtual void OnTargetDetected(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point);
  virtual void OnTargetHit(eng::GameObject& bullet, eng::GameObject& target, glm::vec3 point);

  ActionCamera* actionCamera() const;
  eng::Component* detector() const { return detector_.get(); }

 private:
  eng::Ref<ActionCamera> camera_;
  eng::Ref<eng::Component> detector_;
};

class ActionCamera : public eng::Component {
 public:
  // Of the current flight (cleared when a bullet starts).
  bool targetDetected = false;
  bool targetHit = false;
  eng::Ref<eng::GameObject> target;  // root object of what was detected
  glm::vec3 hitPoint{0.0f};

  void add_preset(const std::shared_ptr<ActionPreset>& preset);
  void remove_preset(const ActionPreset* preset);
  // The presets still alive, in the order they were added.
  std::vector<std::shared_ptr<ActionPreset>> presets() const;

 private:
  std::vector<std::weak_ptr<ActionPreset>> presets_;
};

}  // namespace kit
