/*
 * Builds menu screens out of game objects: the placing helpers make a RectTransform child, and the
 * widget helpers add images, texts and buttons to such children. Larger pieces, such as the titled
 * panel, the modal and the loading layer, are composed from both. Pictures are painted white and
 * tinted through the Image colour, so a cached texture serves many colours, with the sprite's name
 * linking it to the renderer's texture. Small components finish the work at run time: they lay out
 * rows, fill in the level title and dim icons. A screen's basics come first, then a canvas, then
 * the widgets under it.
 */
#include "content/scenes/screen_ui.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "content/scenes/screen_pictures.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/style.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizationManager.h"
#include "game/presentation/LocalizedText.h"

namespace content::screens {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;

// Text components such as LocalizedText carry only a key, so a screen with labels needs this
// object in its scene.
LocalizationManager& add_localization(eng::Scene& scene) {
  return scene.create("LocalizationManager").add_component<LocalizationManager>();
}

GameObject& make_canvas(eng::Scene& scene, const std::string& name, int order) {
  auto& o = scene.create(name);
  o.add_component<ui::Canvas>().sort_order = order;
  auto& scaler = o.add_component<ui::CanvasScaler>();
  // Laid out 1280 wide: on screens of 3:2 and narrower (tablets) the whole
  // width shows and the layout gains height; wider screens are the
  // ScreenResolutionHandler's to fit.
  scaler.reference_resolution = {1280.0f, 720.0f};
  // Zero matches the width alone. A 1024x768 screen is scaled by 1024 / 1280 = 0.8, so the canvas
  // is 1280 units wide and 768 / 0.8 = 960 high.
  scaler.match_width_or_height = 0.0f;
  return o;
}

GameObject& add_screen_basics(eng::Scene& scene, Color background) {
  scene.create("EventSystem").add_component<ui::EventSystem>();
  auto& camera = scene.create("Main Camera");
  camera.set_tag("MainCamera");
  auto& cam = camera.add_component<eng::Camera>();
  cam.clear = eng::ClearMode::Color;
  cam.background = background;
  camera.add_component<eng::AudioListener>();
  camera.add_component<eng::AudioSource>();
  return camera;
}

// The localization object is created ahead of everything else, so it is already in the scene when
// the screen adds its labels.
GameObject& start_screen(eng::Scene& scene) {
  add_localization(scene);
  return add_screen_basics(scene, kBackground);
}

GameObject& box(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                glm::vec2 size) {
  auto& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<ui::RectTransform>();
  // With both anchors on one point, size_delta is the box's plain size. The pivot shares that
  // point, so pos runs from the parent's edge or corner to the same one of the box: anchor {0.5,
  // 1} with pos {0, -28} hangs the box's top edge 28 units below the parent's top.
  rt.anchor_min = rt.anchor_max = rt.pivot = anchor;
  rt.anchored_position = pos;
  rt.size_delta = size;
  return o;
}

GameObject& bottom_band(GameObject& parent, const std::string& name, float height) {
  auto& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<ui::RectTransform>();
  rt.anchor_min = {0, 0};
  rt.anchor_max = {1, 0};
  rt.pivot = {0.5f, 0.0f};
  // The anchors already span the parent's width, so a zero here means exactly that width, while
  // the height is taken as given.
  rt.size_delta = {0.0f, height};
  return o;
}

GameObject& middle_column(GameObject& parent, const std::string& name, float width) {
  auto& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<ui::RectTransform>();
  rt.anchor_min = {0.5f, 0.0f};
  rt.anchor_max = {0.5f, 1.0f};
  rt.size_delta = {width, 0.0f};
  return o;
}

namespace {

// Lays its shown children out side by side, centred (see centred_row).
class CentredRow : public eng::Component {
 public:
  float gap = 0.0f;

 protected:
  // Before every frame is drawn, so the row is right on the frame a
  // button is shown or hidden.
  void late_update() override {
    // Two passes: the first adds up the widths of the active children, the second places them from
    // the left end. Widths of 200 and 100 with a gap of 20 make 320, so x starts at -160; the
    // centres land at -60 and 110, and the row ends at 160.
    std::vector<ui::RectTransform*> shown;
    float width = 0.0f;
    for (GameObject* child : game_object().children())
      if (child->active_self())
        if (auto* rt = child->get_component<ui::RectTransform>()) {
          shown.push_back(rt);
          width += rt->size_delta.x;
        }
    // Also guards the next line: size() is unsigned, so size() - 1 would wrap to a huge number for
    // an empty row.
    if (shown.empty()) return;
    width += gap * static_cast<float>(shown.size() - 1);
    float x = -width * 0.5f;
    for (ui::RectTransform* rt : shown) {
      // Replaces whatever anchors and pivot the child was built with, as the positions are
      // measured from the row's middle. Widths come from size_delta, which is a real width only
      // for children that don't stretch with their parent.
      rt->anchor_min = rt->anchor_max = rt->pivot = {0.5f, 0.5f};
      rt->anchored_position = {x + rt->size_delta.x * 0.5f, 0.0f};
      x += rt->size_delta.x + gap;
    }
  }
};

}  // namespace

GameObject& centred_row(GameObject& parent, const std::string& name, glm::vec2 anchor,
                        glm::vec2 pos, float height, float gap) {
  auto& row = box(parent, name, anchor, pos, {0.0f, height});
  // As wide as its parent, so its buttons are laid out from the middle.
  auto& rt = *row.get_component<ui::RectTransform>();
  // From here only the y parts of anchor and pos still count. The row spans its parent, so their x
  // parts are overwritten.
  rt.anchor_min.x = 0.0f;
  rt.anchor_max.x = 1.0f;
  rt.pivot.x = 0.5f;
  rt.anchored_position.x = 0.0f;
  row.add_component<CentredRow>().gap = gap;
  return row;
}

GameObject& fill(GameObject& parent, const std::string& name, float inset) {
  auto& o = parent.scene().create(name, &parent);
  auto& rt = o.add_component<ui::RectTransform>();
  rt.anchor_min = {0, 0};
  rt.anchor_max = {1, 1};
  // size_delta is relative to the stretched anchors, so the inset is taken off twice, once per
  // side: in a 200x60 button an inset of 6 leaves 188x48.
  rt.size_delta = {-2.0f * inset, -2.0f * inset};
  return o;
}

// The name is the only link between the sprite and its pixels, so different pictures need
// different names. The texture must not be null, as its size is read even when there is no
// renderer.
std::shared_ptr<const ui::Sprite> use_texture(eng::Engine& engine, const std::string& name,
                                              std::shared_ptr<eng::Texture> texture) {
  if (auto* renderer = engine.find_service<eng::Renderer>())
    renderer->set_sprite_texture(name, texture);
  return std::make_shared<ui::Sprite>(ui::Sprite{name, texture->width(), texture->height()});
}

namespace {

// Made once per process and shared by every screen that uses them.
std::shared_ptr<eng::Texture> cached(const std::string& name,
                                     const std::function<std::shared_ptr<eng::Texture>()>& make) {
  // The name is the whole key: a second call with the same name gets the first texture and never
  // runs make. So the name must carry everything that changes the pixels, as the width and height
  // do for rounded panels.
  static std::map<std::string, std::shared_ptr<eng::Texture>> made;
  auto it = made.find(name);
  if (it == made.end()) it = made.emplace(name, make()).first;
  return it->second;
}

// White with the alpha of a rounded rectangle, edges smoothed over a pixel.
std::shared_ptr<eng::Texture> rounded_texture(int w, int h, float radius, const std::string& name) {
  return eng::Texture::generate(
      w, h,
      [=](int x, int y) {
        float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
        // The nearest point of the inner rectangle that lies radius in from each side; alpha falls
        // with the distance to it. For 100x100 and radius 20, pixel (0, 0) is about 27.6 away and
        // gets 0, while pixel (0, 50) is 19.5 away and gets 1, so straight edges stay solid. The
        // radius may be at most half of either side, or the clamp's bounds would cross.
        float cx = std::clamp(px, radius, static_cast<float>(w) - radius);
        float cy = std::clamp(py, radius, static_cast<float>(h) - radius);
        float d = std::hypot(px - cx, py - cy);
        float a = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
        return Color{1.0f, 1.0f, 1.0f, a};
      },
      name);
}

}  // namespace

ui::Image& rounded_panel(GameObject& object, glm::vec2 size, Color color) {
  // Only the texture's size is limited to 8..2048 pixels; the object keeps its own size and the
  // image is drawn to fit it.
  int w = std::clamp(static_cast<int>(std::lround(size.x)), 8, 2048);
  int h = std::clamp(static_cast<int>(std::lround(size.y)), 8, 2048);
  // Capping at half of each side keeps rounded_texture's clamps valid. The radius follows from w
  // and h, so the name needs no radius of its own.
  float radius = std::min({ui::style::kCornerRadius, w * 0.5f, h * 0.5f});
  std::string name = "screens.rounded." + std::to_string(w) + "x" + std::to_string(h);
  auto texture = cached(name, [&] {
    auto t = rounded_texture(w, h, radius, name);
    t->repeat = false;
    return t;
  });
  auto& img = object.add_component<ui::Image>();
  img.sprite = use_texture(*object.scene().engine(), name, texture);
  img.color = color;
  return img;
}

ui::Image& gradient_backdrop(GameObject& object, Color top, Color bottom) {
  std::string name = "screens.gradient";
  auto texture = cached(name, [&] {
    auto t = eng::Texture::generate(
        4, 256,
        [](int, int y) {
          return Color{1.0f, 1.0f, 1.0f, 1.0f - static_cast<float>(y) / 255.0f};
        },
        name);
    // Without this, filtering at the border could blend the clear last row with the opaque first
    // one and leave a line along the edge.
    t->repeat = false;
    return t;
  });
  // The bottom colour underneath, the top colour fading down over it.
  auto& base = object.add_component<ui::Image>();
  base.color = bottom;
  auto& over = fill(object, "Gradient");
  auto& img = over.add_component<ui::Image>();
  img.sprite = use_texture(*object.scene().engine(), name, texture);
  img.color = top;
  img.raycast_target = false;
  return base;
}

ui::Text& label(GameObject& object, std::string text, int size, ui::TextAnchor align, Color color) {
  auto& t = object.add_component<ui::Text>();
  t.set_text(std::move(text));
  t.font_size = size;
  t.alignment = align;
  t.color = color;
  // Touches pass through the text to what lies under it, so a caption doesn't block its own
  // button.
  t.raycast_target = false;
  return t;
}

namespace {

// Fills its label with the "level_title" text for the stored level.
class LevelTitleLabel : public eng::Component {
 protected:
  // Reads the stored level once, when the screen starts. A title text without "{0}" is shown as it
  // stands, and only the first "{0}" is replaced.
  void start() override {
    auto* label = game_object().get_component<ui::Text>();
    if (!label) return;
    std::string title = Localized("level_title");
    if (auto at = title.find("{0}"); at != std::string::npos)
      title.replace(at, 3, std::to_string(engine().prefs().get_int(PrefsKeys::Level)));
    label->set_text(std::move(title));
  }
};

}  // namespace

ui::Text& key_label(GameObject& object, std::string key, int size, ui::TextAnchor align,
                    Color color) {
  auto& t = label(object, "", size, align, color);
  object.add_component<LocalizedText>().key = std::move(key);
  return t;
}

ui::Text& level_title_label(GameObject& object, int size, Color color) {
  auto& t = label(object, "", size, ui::TextAnchor::MiddleCenter, color);
  object.add_component<LevelTitleLabel>();
  return t;
}

ui::Button& button(GameObject& parent, const std::string& name, std::string caption,
                   glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, std::function<void()> on_click,
                   int text_size, Color color) {
  auto& o = box(parent, name, anchor, pos, size);
  rounded_panel(o, size, color);
  auto& b = o.add_component<ui::Button>();
  // An empty caption makes no text child at all, which leaves the middle free for icon_button's
  // picture.
  if (!caption.empty()) key_label(fill(o, "Text", 6.0f), std::move(caption), text_size);
  b.on_click.subscribe(std::move(on_click));
  return b;
}

namespace {

// Greys a button's picture out with the button.
class DimWithButton : public eng::Component {
 public:
  eng::Ref<ui::Button> button;

 protected:
  void late_update() override {
    auto* img = game_object().get_component<ui::Image>();
    // Set every frame, so a screen need only change interactable. Only the alpha is written; the
    // picture's tint stays.
    if (img && button) img->color.a = button->interactable ? 1.0f : ui::style::kDisabledAlpha;
  }
};

}  // namespace

ui::Button& icon_button(GameObject& parent, const std::string& name,
                        const std::shared_ptr<eng::Texture>& icon, glm::vec2 anchor, glm::vec2 pos,
                        glm::vec2 size, std::function<void()> on_click, float icon_size) {
  auto& b = button(parent, name, "", anchor, pos, size, std::move(on_click));
  auto& picture = box(b.game_object(), "Icon", {0.5f, 0.5f}, {0, 0}, {icon_size, icon_size});
  auto& img = picture.add_component<ui::Image>();
  img.sprite = use_texture(*parent.scene().engine(), icon->name(), icon);
  img.raycast_target = false;
  picture.add_component<DimWithButton>().button = &b;
  return b;
}

ui::Image& standing_picture(GameObject& parent, const std::string& name,
                            const std::shared_ptr<eng::Texture>& picture, float x, float ground,
                            float size, Color color) {
  // Lowers the box by the picture's empty strip. With a share of 0.1, a size of 200 and ground at
  // 40, the strip is 20 high, so the box starts at 20 and the feet stand at 40.
  float below = empty_bottom(*picture) * size;
  auto& o = box(parent, name, {0.5f, 0.0f}, {x, ground - below}, {size, size});
  auto& img = o.add_component<ui::Image>();
  img.sprite = use_texture(*parent.scene().engine(), picture->name(), picture);
  img.color = color;
  img.raycast_target = false;
  return img;
}

GameObject& titled_panel(GameObject& canvas, glm::vec2 size, std::string titleKey) {
  gradient_backdrop(fill(canvas, "Backdrop"), Color::from_rgba8(40, 58, 86),
                    Color::from_rgba8(120, 84, 40));
  auto& panel = box(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, size);
  rounded_panel(panel, size, Color::from_rgba8(24, 28, 24, 220));
  key_label(box(panel, "Title", {0.5f, 1.0f}, {0, -28}, {700, 64}), std::move(titleKey), 48,
            ui::TextAnchor::MiddleCenter, kGold);
  return panel;
}

// The caller fills *dialog, which is written unconditionally and so needs a valid pointer, and
// shows or hides the returned layer; the dialog follows as its child.
GameObject& modal(GameObject& canvas, const std::string& name, glm::vec2 size,
                  GameObject** dialog) {
  auto& layer = fill(canvas, name);
  layer.add_component<ui::Image>().color = Color{0.0f, 0.0f, 0.0f, 0.6f};  // catches touches behind
  auto& panel = box(layer, "Dialog", {0.5f, 0.5f}, {0, 0}, size);
  // Opaque: what is under a question must not show through its text.
  rounded_panel(panel, size, Color::from_rgba8(30, 36, 30, 255));
  *dialog = &panel;
  layer.set_active(false);
  return layer;
}

GameObject& loading_overlay(GameObject& canvas) {
  auto& loading = fill(canvas, "Loading");
  loading.add_component<ui::Image>().color = Color{0.0f, 0.0f, 0.0f, 0.8f};
  key_label(box(loading, "Text", {0.5f, 0.5f}, {0, 0}, {600, 80}), "loading", 40);
  // Hidden until the screen activates it, which brings up the dark layer and its text together.
  loading.set_active(false);
  return loading;
}

}  // namespace content::screens
