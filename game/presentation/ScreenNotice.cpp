/*
 * Builds a notice from scratch on its own canvas: a dark band near the top edge with one line of
 * text inside. ShowOnce filters by key and hands on to Show, which removes the previous notice,
 * assembles the objects and keeps them across scene loads. From start, a routine waits kSeconds
 * and then destroys the root with what hangs under it.
 */
#include "game/presentation/ScreenNotice.h"

#include <set>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// Show also finds the notice already up by this name, so the root has to be created under it.
constexpr const char* kName = "ScreenNotice";
// Above every screen and the hunt's controls.
constexpr int kSortOrder = 1000;

}  // namespace

namespace {

// What this session has been told already.
struct NoticesGiven : eng::Service {
 public:
  std::set<std::string, std::less<>> keys;
};

}  // namespace

bool ScreenNotice::ShowOnce(eng::Engine& engine, std::string_view key, std::string text) {
  // emplace tests and records the key in one step; a repeat returns before Show and leaves the
  // screen untouched.
  if (!engine.add_service<NoticesGiven>().keys.emplace(key).second) return false;
  Show(engine, std::move(text));
  return true;
}

ScreenNotice& ScreenNotice::Show(eng::Engine& engine, std::string text) {
  eng::log::info("notice on screen: {}", text);
  if (eng::GameObject* old = engine.find(kName)) engine.destroy(*old);

  auto& root = engine.create(kName);
  root.add_component<eng::ui::Canvas>().sort_order = kSortOrder;
  auto& scaler = root.add_component<eng::ui::CanvasScaler>();
  scaler.reference_resolution = {1280.0f, 720.0f};
  scaler.match_width_or_height = 0.5f;  // the same band on phones and tablets

  auto& band = engine.create("Band", &root);
  auto& rt = band.add_component<eng::ui::RectTransform>();
  // The band takes 70% of the canvas width and is 76 high, hung 12 below the top edge: on a canvas
  // 1280 wide it runs from 192 to 1088.
  rt.anchor_min = {0.15f, 1.0f};
  rt.anchor_max = {0.85f, 1.0f};
  rt.pivot = {0.5f, 1.0f};
  rt.anchored_position = {0.0f, -12.0f};
  rt.size_delta = {0.0f, 76.0f};
  auto& back = band.add_component<eng::ui::Image>();
  back.color = eng::Color::from_rgba8(20, 20, 20, 215);
  back.raycast_target = false;  // the screen under it stays usable

  auto& line = engine.create("Text", &band);
  auto& lrt = line.add_component<eng::ui::RectTransform>();
  lrt.anchor_min = {0.0f, 0.0f};
  lrt.anchor_max = {1.0f, 1.0f};
  lrt.size_delta = {-24.0f, -8.0f};
  auto& label = line.add_component<eng::ui::Text>();
  label.set_text(text);
  label.color = eng::Color::white;
  label.font_size = 22;
  label.alignment = eng::ui::TextAnchor::MiddleCenter;
  label.raycast_target = false;

  auto& notice = root.add_component<ScreenNotice>();
  // Moved only here, since the log line and the label read the text before.
  notice.text_ = std::move(text);
  engine.keep_across_loads(root);
  return notice;
}

void ScreenNotice::start() {
  start_routine(HideLater());
}

eng::Routine ScreenNotice::HideLater() {
  co_await eng::wait_realtime(kSeconds);
  engine().destroy(game_object());
}
