#include "content/scenes/weapon_selection.h"

#include <algorithm>
#include <string>

#include "content/art/props.h"
#include "content/audio/sounds.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/wallet_dialog.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shapes.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/economy/Weaponinfo.h"
#include "game/economy/Weaponselection.h"
#include "game/economy/haveWeapon.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/CarSelectionScript.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

// Turns its object about the vertical at `speed` degrees a second of game
// time: the weapon on its stand, shown from every side.
class TurnTable : public eng::Component {
 public:
  float speed = 24.0f;

 protected:
  void update() override {
    angle_ = std::fmod(angle_ + speed * static_cast<float>(engine().time().delta_time()), 360.0f);
    transform().set_local_euler_angles({0.0f, angle_, 0.0f});
  }

 private:
  float angle_ = 90.0f;  // side on, the way a weapon is first looked at
};

// The price button's words: "Unlock" over the price, or "Watch a video"
// alone in the middle when the weapon has no price.
class CaptionOverCost : public eng::Component {
 public:
  eng::Ref<ui::RectTransform> caption;
  eng::Ref<GameObject> cost;

 protected:
  void late_update() override {
    if (caption) caption->anchored_position.y = cost && cost->active_self() ? 24.0f : 0.0f;
  }
};

// Where the weapon turns: the middle of the stand's top, a little above.
constexpr float kStandTop = 0.7f;
constexpr glm::vec3 kShowAt{0.0f, kStandTop + 0.16f, 0.0f};
// The room a weapon is shown in, metres: its length (turning, the longest
// of its sides across) and its height. A knife and a rifle both fill it;
// a pistol, short and tall, stays clear of the texts above it.
constexpr float kShownLength = 1.15f;
constexpr float kShownHeight = 0.42f;

GameObject& WeaponDisplay(eng::Scene& s, GameObject& container, const weapons::WeaponRecord& w,
                          int number, const std::shared_ptr<eng::Material>& material) {
  auto& object = s.create(weapon_item_name(w), &container);
  // The slot's seed, as in the hunter's hands: the same weapon here and there.
  eng::MeshData mesh = art::make_weapon(w.model, 3 + static_cast<uint32_t>(number));
  const glm::vec3 lo = mesh.bounds_min(), hi = mesh.bounds_max();
  const glm::vec3 size = hi - lo;
  const float scale = std::min(kShownLength / std::max({size.x, size.z, 0.01f}),
                               kShownHeight / std::max(size.y, 0.01f));
  auto& model = s.create("Model", &object);
  model.transform().set_local_scale(glm::vec3(scale));
  model.transform().set_local_position(-(lo + hi) * 0.5f * scale);
  model.add_component<eng::MeshRenderer>(eng::Mesh::create(std::move(mesh)), material);
  return object;
}

// The stage: a stand under a warm key light against a dusk sky (the
// menus' colours), seen from the front a little above.
void Stage(eng::Scene& s, GameObject& camera) {
  auto& look = s.create("Environment").add_component<eng::Environment>();
  look.sky.top = Color::from_rgba8(28, 40, 62);
  look.sky.horizon = Color::from_rgba8(120, 84, 40);
  look.sky.ground = Color::from_rgba8(22, 20, 16);
  look.sky.sun_glow = 0.0f;
  look.ambient_sky = Color::from_rgba8(120, 128, 140);
  look.ambient_ground = Color::from_rgba8(70, 58, 44);
  auto& sun = s.create("Sun");
  sun.transform().set_local_euler_angles({35.0f, 30.0f, 0.0f});
  auto& light = sun.add_component<eng::Light>(eng::LightType::Directional);
  light.color = Color::from_rgba8(255, 236, 210);
  light.intensity = 1.1f;

  auto& stand = s.create("Stand");
  stand.add_component<eng::MeshRenderer>(
      eng::Mesh::create(eng::shapes::cylinder(0.3f, kStandTop, 40)),
      eng::Material::create("Stand", Color::from_rgba8(70, 64, 56)));

  camera.transform().set_local_position({0.0f, 1.4f, -2.1f});
  camera.transform().look_at(kShowAt + glm::vec3(0.0f, -0.15f, 0.0f));
  auto& cam = *camera.get_component<eng::Camera>();
  cam.field_of_view = 40.0f;
  cam.clear = eng::ClearMode::Sky;
}

// "Power", "Range", "Damage": a caption and a bar that fills from the left.
ui::Image& Bar(GameObject& panel, const std::string& name, const char* key, float y) {
  auto& row = box(panel, name, {0.5f, 1.0f}, {0, y}, {560, 40});
  key_label(box(row, "Label", {0.0f, 0.5f}, {0, 0}, {170, 40}), key, 24, ui::TextAnchor::MiddleLeft,
            kMuted);
  auto& track = box(row, "Track", {1.0f, 0.5f}, {0, 0}, {380, 20});
  rounded_panel(track, {380, 20}, Color::from_rgba8(255, 255, 255, 40)).raycast_target = false;
  auto& fillObject = fill(track, "Fill");
  auto& bar = rounded_panel(fillObject, {380, 20}, kAccent);
  bar.type = ui::ImageType::Filled;
  bar.fill_method = ui::FillMethod::Horizontal;
  bar.raycast_target = false;
  return bar;
}

}  // namespace

std::string weapon_item_name(const weapons::WeaponRecord& weapon) {
  return "Weapon_" + weapon.name;
}

bool weapon_unlocked(const weapons::WeaponRecord& weapon, const eng::PrefsStore& prefs) {
  switch (weapon.unlock) {
    case weapons::Unlock::Free:
      return true;
    case weapons::Unlock::Coins:
      return prefs.get_int(PrefsKeys::ItemCash(weapon_item_name(weapon))) == 1;
    case weapons::Unlock::Video:
      return prefs.get_int(PrefsKeys::ItemVideo(weapon_item_name(weapon))) == 1;
  }
  return false;
}

std::vector<std::string> owned_weapons(const weapons::LoadResult& table,
                                       const eng::PrefsStore& prefs) {
  std::vector<std::string> out;
  for (const weapons::WeaponRecord& w : table.weapons)
    if (weapon_unlocked(w, prefs)) out.push_back(w.name);
  return out;
}

std::string held_weapon(const weapons::LoadResult& table, const eng::PrefsStore& prefs,
                        const std::string& fallback) {
  if (!prefs.has_key(PrefsKeys::SelectedCArsIndex)) return fallback;
  const int index = prefs.get_int(PrefsKeys::SelectedCArsIndex, -1);
  if (index < 0 || index >= static_cast<int>(table.weapons.size())) {
    eng::log::warn("weapons: stored SelectedCArsIndex {} is not one of the {} weapons; holding {}",
                   index, table.weapons.size(), fallback);
    return fallback;
  }
  const weapons::WeaponRecord& chosen = table.weapons[static_cast<size_t>(index)];
  if (!weapon_unlocked(chosen, prefs)) {
    eng::log::warn("weapons: stored weapon {} ({}) is not unlocked; holding {}", chosen.name, index,
                   fallback);
    return fallback;
  }
  return chosen.name;
}

void build_weapon_selection(eng::Scene& scene, const WeaponSelectionOptions& options) {
  eng::Engine& engine = *scene.engine();
  GameObject& camera = start_screen(scene);
  auto& screen = scene.create("Weaponselection").add_component<Weaponselection>();
  screen.game_object().add_component<haveWeapon>();
  screen.clickSound = audio::sound(audio::Sound::ButtonClick);
  eng::Ref<Weaponselection> ws = &screen;
  Stage(scene, camera);

  const auto file =
      options.weapons_file.empty() ? weapons::default_weapons_file() : options.weapons_file;
  const weapons::LoadResult table = weapons::load(file);
  for (const auto& e : table.errors) eng::log::error("weapons: {}", e);

  auto& container = scene.create("Charactercontainer");
  container.transform().set_local_position(kShowAt);
  container.add_component<TurnTable>();
  screen.Charactercontainer = &container;
  auto held = eng::Material::create("Held", Color::white);
  std::vector<Items_*> items;
  std::vector<GameObject*> shown;
  for (size_t i = 0; i < table.weapons.size(); ++i) {
    const weapons::WeaponRecord& w = table.weapons[i];
    // Each weapon on a slot of its own: the carousel shows one slot, and
    // hides the rest, with the weapon on it.
    auto& slot = scene.create("Slot_" + w.name, &container);
    auto& info =
        WeaponDisplay(scene, slot, w, static_cast<int>(i), held).add_component<Weaponinfo>();
    shown.push_back(&info.game_object());
    info.Number = static_cast<int>(i);
    info.Unlocked = weapon_unlocked(w, engine.prefs());
    const weapons::Bars b = weapons::bars(w);
    info.weaponattribute = {"weapon_name_" + w.name, b.range, b.power, b.damage, w.price};
    if (w.name == "sniper") screen.defaultWeapon = static_cast<int>(i);
    // Its store item on the same object: "Weapon_" + its name keeps its unlock.
    auto& item = info.game_object().add_component<Items_>();
    item.Items_Value = w.unlock == weapons::Unlock::Coins   ? Item_to_Pick::coins
                       : w.unlock == weapons::Unlock::Video ? Item_to_Pick::rewarded
                                                            : Item_to_Pick::simple;
    item.cost_ = w.price;
    info.item = &item;
    items.push_back(&item);
  }

  // The carousel pages, plays and goes back; the screen above reads out
  // the weapon it shows. Made after the store items, so that they have
  // read their unlocks before it first shows one.
  auto& carousel = scene.create("CarSelectionScript").add_component<CarSelectionScript>();
  eng::Ref<CarSelectionScript> cs = &carousel;
  carousel.isWeaponSelection = true;
  carousel.ClickSound = screen.clickSound;
  carousel.defaultItem = screen.defaultWeapon;
  for (GameObject* o : shown) carousel.All_Items.push_back(o);
  for (Items_* item : items) carousel.Item_Buttons.push_back(item);
  carousel.onItemShown = [ws](int index) {
    if (ws) ws->ShowWeapon(index);
  };

  // The screen over the stage: no backdrop, the weapon shows through.
  auto& canvas = make_canvas(scene, "Canvas", 0);
  key_label(box(canvas, "Title", {0.5f, 1.0f}, {0, -24}, {600, 60}), "weapons_title", 40,
            ui::TextAnchor::MiddleCenter, kGold);
  button(canvas, "BackButton", "button_back", {0.0f, 1.0f}, {24, -24}, {180, 72},
         call(cs, &CarSelectionScript::Back_Btn));
  button(canvas, "LevelsButton", "showroom_levels", {0.0f, 1.0f}, {216, -24}, {180, 72},
         call(cs, &CarSelectionScript::Goes_Butten));
  screen.Nametext = &label(box(canvas, "WeaponName", {0.5f, 1.0f}, {0, -88}, {600, 60}), "", 44);

  // Through the middle, either side of the weapon: the arrows.
  auto& previous = icon_button(canvas, "PreviousButton", play_picture(), {0.0f, 0.5f}, {24, 40},
                               {96, 120}, call(cs, &CarSelectionScript::SelectPrev), 56);
  previous.game_object().child(0)->transform().set_local_scale({-1.0f, 1.0f, 1.0f});
  auto& next = icon_button(canvas, "NextButton", play_picture(), {1.0f, 0.5f}, {-24, 40}, {96, 120},
                           call(cs, &CarSelectionScript::SelectNext), 56);
  carousel.Reverse_Btn = &previous.game_object();
  carousel.Forward_Btn = &next.game_object();

  // The lock over the weapon while the player does not own it.
  auto& lockObject = box(canvas, "Lock", {0.5f, 0.5f}, {0, 60}, {120, 120});
  auto& lock = lockObject.add_component<ui::Image>();
  lock.sprite = use_texture(engine, lock_picture()->name(), lock_picture());
  lock.color = Color::from_rgba8(236, 232, 220, 220);
  lock.raycast_target = false;
  screen.Lock = &lock;

  // Along the bottom: the bars, and play or the price.
  auto& stats = box(canvas, "Stats", {0.5f, 0.0f}, {-150, 20}, {620, 170});
  rounded_panel(stats, {620, 170}, Color::from_rgba8(24, 28, 24, 215));
  screen.Power = &Bar(stats, "Power", "weapon_power", -20);
  screen.Range = &Bar(stats, "Range", "weapon_range", -70);
  screen.Damage = &Bar(stats, "Damage", "weapon_damage", -120);

  auto& play = button(canvas, "PlayButton", "menu_play", {0.5f, 0.0f}, {330, 20}, {300, 110},
                      call(cs, &CarSelectionScript::PlayBtn), 40, kAccent);
  screen.Next = &play.game_object();
  auto& unlock = button(canvas, "PriceButton", "", {0.5f, 0.0f}, {330, 20}, {300, 110},
                        call(ws, &Weaponselection::Unlock_Btn), 30, kDanger);
  auto& caption = box(unlock.game_object(), "PriceCaption", {0.5f, 0.5f}, {0, 24}, {280, 44});
  screen.priceCaption = &key_label(caption, "weapon_unlock", 30);
  auto& cost = box(unlock.game_object(), "Cost", {0.5f, 0.5f}, {0, -24}, {280, 50});
  screen.price = &label(cost, "", 36, ui::TextAnchor::MiddleCenter, kGold);
  auto& words = unlock.game_object().add_component<CaptionOverCost>();
  words.caption = caption.get_component<ui::RectTransform>();
  words.cost = &cost;
  screen.priceobject = &unlock.game_object();

  // The wallet: the balance in the corner and the dialog that sells.
  auto& balance = coins_badge(canvas, "Coins", {1.0f, 1.0f}, {-24, -24});
  CurrentCash& cash = build_wallet_dialog(canvas, balance);
  for (Items_* item : items) item->Current_Cash_Instance = &cash;
  carousel.currentcash = &cash;
  carousel.UnlockDialogue = cash.UnlockDialogue;
  carousel.WatchVideo_Dialogue = cash.WatchVideoDialogue;
  carousel.NoVideo_Dialogue = cash.NoVideoDialogue;

  screen.Loading_image = &loading_overlay(canvas);
  carousel.Loading_image = screen.Loading_image;
}

}  // namespace content
