/*
 * Binds the preset to the action camera at start and keeps the detector started last in a static
 * pointer.
 */
#include "game/weapons/bulletDetector.h"

#include "game/weapons/TimeManager.h"
#include "kits/actioncam/action_camera.h"

bulletDetector* bulletDetector::instance = nullptr;

void bulletDetector::start() {
  instance = this;
  Inetialize();
}

void bulletDetector::on_destroy() {
  // A detector started later may own the pointer by now, so it is left alone.
  if (instance == this) instance = nullptr;
}

void bulletDetector::TimeReset() {
  if (TimeManager* t = time.get()) t->DoSlowotion(1.0f, 0.1f);
}

void bulletDetector::Inetialize() {
  if (ActionPresets) ActionPresets->Initialize(actionCamera.get(), this);
}
