/*
 * Binds presets to a camera and turns the callbacks of a bullet's flight into marks on it. The
 * camera holds its presets weakly, so someone else must own them, and entries whose preset has
 * died are passed over. Initialize() comes first: without a camera the base callbacks do nothing.
 */
#include "kits/actioncam/action_camera.h"

#include <algorithm>

namespace kit {

void ActionPreset::Initialize(ActionCamera* camera, eng::Component* detector) {
  if (ActionCamera* old = camera_.get(); old && old != camera) old->remove_preset(this);
  camera_ = camera;
  detector_ = detector;
  // shared_from_this() throws unless a shared_ptr already owns the preset, so Initialize() cannot
  // be called from a constructor.
  if (camera) camera->add_preset(shared_from_this());
}

ActionCamera* ActionPreset::actionCamera() const {
  return camera_.get();
}

void ActionPreset::OnShoot(eng::GameObject&) {
  // hitPoint is left from the flight before, so it has meaning only while targetHit is true.
  if (ActionCamera* cam = camera_.get()) {
    cam->targetDetected = false;
    cam->targetHit = false;
    cam->target = nullptr;
  }
}

void ActionPreset::OnFirstDetected(eng::GameObject&, eng::GameObject& target, glm::vec3) {
  ActionCamera* cam = camera_.get();
  if (!cam || !detector_) return;
  cam->targetDetected = true;
  cam->target = &target.root();
}

void ActionPreset::OnTargetDetected(eng::GameObject& bullet, eng::GameObject& target,
                                    glm::vec3 point) {
  ActionPreset::OnFirstDetected(bullet, target, point);
}

void ActionPreset::OnTargetHit(eng::GameObject&, eng::GameObject&, glm::vec3 point) {
  ActionCamera* cam = camera_.get();
  if (!cam || !detector_) return;
  cam->targetHit = true;
  cam->hitPoint = point;
}

void ActionCamera::add_preset(const std::shared_ptr<ActionPreset>& preset) {
  if (!preset) return;
  for (auto& p : presets_)
    if (p.lock() == preset) return;
  presets_.push_back(preset);
}

void ActionCamera::remove_preset(const ActionPreset* preset) {
  // Expired entries go in the same pass.
  std::erase_if(presets_, [&](const std::weak_ptr<ActionPreset>& p) {
    auto locked = p.lock();
    return !locked || locked.get() == preset;
  });
}

std::vector<std::shared_ptr<ActionPreset>> ActionCamera::presets() const {
  std::vector<std::shared_ptr<ActionPreset>> out;
  for (auto& p : presets_)
    if (auto locked = p.lock()) out.push_back(std::move(locked));
  return out;
}

}  // namespace kit
