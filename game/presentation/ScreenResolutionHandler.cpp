/*
 * Sets the match of the canvas scalers from the screen's aspect. awake applies it once; update
 * then compares the current size with appliedFor each frame and applies again on a change.
 * sceneMatches remembers what a scaler had before its first change, which is what a narrow screen
 * gives back.
 */
#include "game/presentation/ScreenResolutionHandler.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

ScreenResolutionHandler* ScreenResolutionHandler::Instance = nullptr;

std::optional<float> ScreenResolutionHandler::MatchFor(float aspect, float referenceAspectRatio) {
  if (!(aspect > referenceAspectRatio)) return std::nullopt;  // NaN too
  // For example, 1280x800 (1.6) gives 0, 1920x1080 (about 1.78) gives 0.8 and 2400x1080 (about
  // 2.22) gives 1.
  if (aspect >= 2.0f) return 1.0f;
  if (aspect > 1.7f) return 0.8f;
  return 0.0f;
}

void ScreenResolutionHandler::awake() {
  Instance = this;
  Apply(ScreenSize());
}

void ScreenResolutionHandler::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void ScreenResolutionHandler::update() {
  const glm::vec2 screen = ScreenSize();
  if (screen != appliedFor) Apply(screen);
}

glm::vec2 ScreenResolutionHandler::ScreenSize() const {
  if (auto* renderer = engine().find_service<eng::Renderer>())
    return glm::vec2(renderer->frame_size());
  if (!events) events = engine().find_object_of_type<eng::ui::EventSystem>(true);
  if (events) return events->screen_size;
  return glm::vec2(0.0f);
}

void ScreenResolutionHandler::Apply(glm::vec2 screen) {
  // Recorded before the size check, so an empty screen is not tried again each frame; the next
  // real size differs and is applied.
  appliedFor = screen;
  if (screen.x <= 0.0f || screen.y <= 0.0f) return;
  const std::optional<float> match = MatchFor(screen.x / screen.y, referenceAspectRatio);
  std::erase_if(sceneMatches, [](const auto& entry) { return !entry.first; });
  for (auto* scaler : engine().find_objects_of_type<eng::ui::CanvasScaler>(true)) {
    auto known = std::find_if(sceneMatches.begin(), sceneMatches.end(),
                              [scaler](const auto& entry) { return entry.first.get() == scaler; });
    // The scene's value must be saved before the write below: a scaler at 0.5 goes to 0.8 on a
    // 16:9 screen and back to 0.5 on 4:3.
    if (known == sceneMatches.end()) {
      sceneMatches.emplace_back(scaler, scaler->match_width_or_height);
      known = sceneMatches.end() - 1;
    }
    scaler->match_width_or_height = match ? *match : known->second;
  }
}
