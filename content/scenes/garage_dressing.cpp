/*
 * Dresses the showroom's vehicles and builds the paint and skin controls on the canvas. One pass
 * over the shows gives each vehicle its waiting driver, skins and painter and gathers them in
 * lists; the skin buttons made afterwards act on those whole lists, so that pass has to come
 * first. All vehicles share a single colour picker and a single skins panel, which open in the
 * same corner, so opening one hides the other. Click handlers outlive the build, so they hold
 * copied refs and test them before use. The wallet is reached through the showroom, which should
 * have its currentcash before the dressing starts.
 */
#include "content/scenes/garage_dressing.h"

#include <functional>
#include <string>

#include "content/art/puppet.h"
#include "content/scenes/driver_seat.h"
#include "content/scenes/driving_build.h"
#include "content/scenes/screen_pictures.h"
#include "content/scenes/screen_ui.h"
#include "content/vehicles/skins.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/vehicles/CarSelectionScript.h"
#include "game/vehicles/ChangeSkin.h"
#include "game/vehicles/ColorPickerTester.h"
#include "game/vehicles/SitInVehicleGarage.h"
#include "game/vehicles/Temporary_Change_Color.h"
#include "kits/colorpicker/color_picker.h"

namespace content {

namespace {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

// The figure waits this far out from the handle, facing the vehicle.
constexpr float kWaitOut = 2.2f;
// The hunt's character wears the same seed.
constexpr uint32_t kFigureSeed = 5;

// Under the coins badge (230 x 72, 24 in from the top right corner).
constexpr glm::vec2 kButtonSize{150, 70};
// The badge ends 96 down (24 + 72), so this leaves a gap of 14 under it.
constexpr float kButtonsTop = -110.0f;
// The picker and the panel, left of the showroom's arrow on the middle right.
constexpr float kPopupRight = -140.0f;
// The buttons end 180 down (110 + 70), so a popup starts 16 below them.
constexpr float kPopupTop = -196.0f;
constexpr float kPickerSize = 300.0f;
// Four swatches fit across: they start at 20, 120, 220 and 320, and a fifth would start at 420,
// the panel's very edge. The second row ends 274 down (154 + 40 + 80), which leaves 26 for the
// names beneath it.
constexpr glm::vec2 kPanelSize{420, 300};
constexpr float kSwatch = 80.0f;

// Parts are found by child name, and a missing one leaves its field null. The index only numbers
// the object's name, from 1.
SitInVehicleGarage& Figure(eng::Scene& s, GameObject& vehicle, bool bike, size_t index) {
  GameObject* handle = vehicle.find_child("DoorHandle");
  auto& figure = s.create("GarageDriver" + std::to_string(index + 1), &vehicle);
  if (handle) {
    const eng::Transform& h = handle->transform();
    // Stepping back against the handle's forward and keeping its rotation leaves him looking at
    // it: with the handle at x = 1 facing -x, he stands at x = 3.2. With no handle he keeps the
    // pose he was created with.
    figure.transform().set_pose(h.position() - h.forward() * kWaitOut, h.rotation());
  }
  figure.add_component<eng::Animator>(character_controller());
  figure.add_component<art::HumanPuppet>(kFigureSeed).cull = false;
  auto& sit = figure.add_component<SitInVehicleGarage>();
  sit.handleTrigger = handle;
  sit.door = vehicle.find_child("Door");
  sit.sitPoint = vehicle.find_child("Seat");
  sit.isBike = bike;
  // This is also the parent he was created under. build_garage compares the two when it moves a
  // driver to another slot, and changes this field only if they match.
  sit.characterParentTransform = &vehicle;
  return sit;
}

// Only the body and door take paint. A part that is absent or has no renderer is skipped, so the
// list can be empty.
std::vector<eng::Ref<eng::MeshRenderer>> Paintwork(GameObject& vehicle) {
  std::vector<eng::Ref<eng::MeshRenderer>> out;
  for (const char* part : {"Body", "Door"})
    if (GameObject* o = vehicle.find_child(part))
      if (auto* r = o->get_component<eng::MeshRenderer>()) out.emplace_back(r);
  return out;
}

// A skin button: its swatch, its name, a lock while it is a store item not
// bought. Bought (or free), a tap chooses it; locked, it is tried on and
// the wallet's dialog offers it.
void SkinButton(GameObject& row, const skins::SkinItem& skin, float x,
                const std::shared_ptr<eng::Texture>& swatch, eng::Ref<CarSelectionScript> showroom,
                std::function<void(const GameObject&, bool choose)> wear) {
  auto& b = icon_button(
      row, skin.name, swatch, {0.0f, 0.5f}, {x, 0}, {kSwatch, kSwatch}, [] {}, kSwatch - 16.0f);
  GameObject& o = b.game_object();
  key_label(box(o, "Name", {0.5f, 0.0f}, {0, -26}, {kSwatch + 20, 24}), skin.key, 18);
  auto& item = o.add_component<Items_>();
  item.Items_Value = skin.cost > 0 ? Item_to_Pick::coins : Item_to_Pick::simple;
  item.cost_ = static_cast<float>(skin.cost);
  // May still be null here; the click handler looks it up again.
  if (showroom) item.Current_Cash_Instance = showroom->currentcash;
  if (skin.cost > 0) {
    auto& lock = box(o, "Lock", {1.0f, 1.0f}, {4, 4}, {34, 34});
    auto& img = lock.add_component<ui::Image>();
    img.sprite = use_texture(*row.scene().engine(), lock_picture()->name(), lock_picture());
    img.raycast_target = false;
    item.LockingChild_Images.emplace_back(&lock);
  }
  eng::Ref<Items_> ref = &item;
  eng::Ref<GameObject> self = &o;
  b.on_click.subscribe([ref, self, showroom, wear] {
    Items_* it = ref.get();
    if (!it || !self) return;
    if (!it->Current_Cash_Instance && showroom) it->Current_Cash_Instance = showroom->currentcash;
    // Read at each tap rather than when the button is built, so a skin bought while the garage is
    // open can be chosen at once.
    if (it->Item_Status) {
      wear(*self, true);
      return;
    }
    wear(*self, false);
    it->Button_Click();
  });
}

}  // namespace

GarageDressing dress_garage(eng::Scene& scene, eng::GameObject& canvas,
                            const std::vector<GarageShow>& shows, CarSelectionScript& showroom) {
  GarageDressing d;
  eng::Ref<CarSelectionScript> room = &showroom;
  auto& ui_root = fill(canvas, "GarageDressing");

  // The picker, hidden until Paint; it opens on the colour worn now.
  auto& pickerHolder = box(ui_root, "ColorPickerHolder", {1.0f, 1.0f}, {kPopupRight, kPopupTop},
                           {kPickerSize, kPickerSize});
  kit::ColorPicker& picker = kit::build_color_picker(pickerHolder, "ColorPicker", kPickerSize);
  picker.game_object().set_active(false);
  d.picker = &picker;

  // The skins: the vehicles' row over the driver's.
  GameObject& panel =
      box(ui_root, "SkinsPanel", {1.0f, 1.0f}, {kPopupRight, kPopupTop}, kPanelSize);
  rounded_panel(panel, kPanelSize, Color::from_rgba8(24, 28, 24, 230));
  d.skinsPanel = &panel;

  // Drivers and painters get one entry per show, null where there is no vehicle, because
  // build_garage pairs drivers[i] with slots[i]. The skin and outfit lists skip such shows and
  // must not be indexed by show.
  for (size_t i = 0; i < shows.size(); ++i) {
    const GarageShow& show = shows[i];
    if (!show.vehicle) {
      d.drivers.push_back(nullptr);
      d.painters.push_back(nullptr);
      continue;
    }
    GameObject& vehicle = *show.vehicle;
    SitInVehicleGarage& sit = Figure(scene, vehicle, show.isBike, i);
    std::vector<GameObject*> dressed;
    if (!show.isBike) {
      // At the wheel he is the hunt's seated driver, his hands on it.
      BuiltVehicle built;
      built.root = &vehicle;
      built.controller = vehicle.get_component<kit::CarController>();
      if (DriverSeat seated = seat_driver(scene, built, kFigureSeed); seated.driver) {
        // He starts hidden, as the standing figure is the one on view at first.
        seated.driver->set_active(false);
        sit.seatedDriver = seated.driver;
        dressed.push_back(seated.driver);
      }
    }
    d.drivers.push_back(&sit);
    // The seated driver is passed along with the standing one, so both change clothes together. On
    // a bike the extra list is empty.
    d.outfits.push_back(&skins::dress_figure(sit.game_object(), dressed));
    BuiltVehicle built;
    built.root = &vehicle;
    for (ChangeSkin* skin : skins::skin_vehicle(built)) d.vehicleSkins.push_back(skin);

    auto& painter = vehicle.add_component<ColorPickerTester>();
    painter.renderer_ = Paintwork(vehicle);
    painter.picker = &picker;
    d.painters.push_back(&painter);
    // Painted already, as in the hunt.
    vehicle.add_component<Temporary_Change_Color>().renderer_ = painter.renderer_;
  }
  for (ChangeSkin* skin : d.vehicleSkins) skin->Dialogues_.emplace_back(&panel);
  for (ChangeSkin* skin : d.outfits) skin->Dialogues_.emplace_back(&panel);
  // With no stored colour the picker keeps its own starting colour.
  if (auto stored = StoredVehicleColor(scene.engine()->prefs())) picker.set_color(*stored);

  // A new skin is a new material: the paint picked goes back on over it, as
  // the hunt will show it.
  std::vector<eng::Ref<ColorPickerTester>> painters(d.painters.begin(), d.painters.end());
  // Holds its own refs, since the lists in d leave with the return value. If no colour was picked,
  // the skin's own look stays.
  auto repaint = [painters] {
    for (const auto& p : painters)
      if (ColorPickerTester* painter = p.get())
        if (auto color = PickedVehicleColor(painter->engine().prefs()))
          PaintVehicle(painter->renderer_, painter->Extra_Mat_Name, *color);
  };
  // Makes the handler for one button from a list of skins. A tap reaches every vehicle, or every
  // driver, and not just the one on show, so paging the carousel keeps the same look. Choosing and
  // trying on differ only in the call made; the paint follows both.
  auto wearAll = [repaint](std::vector<ChangeSkin*> list) {
    std::vector<eng::Ref<ChangeSkin>> refs(list.begin(), list.end());
    return [refs, repaint](const GameObject& button, bool choose) {
      for (const auto& r : refs)
        if (ChangeSkin* s = r.get()) choose ? s->ChangeSkin_(button) : s->TempChangeSkin_(button);
      repaint();
    };
  };
  // y is the title's top, measured down from the panel's; the swatches start 40 lower. At -14 they
  // run from -54 to -134.
  auto row = [&](const char* name, const char* key, float y) -> GameObject& {
    key_label(box(panel, std::string(name) + "Title", {0.0f, 1.0f}, {20, y}, {380, 34}), key, 24,
              ui::TextAnchor::MiddleLeft, kGold);
    return box(panel, name, {0.0f, 1.0f}, {0, y - 40}, {kPanelSize.x, kSwatch});
  };
  GameObject& vehicleRow = row("VehicleSkins", "garage_vehicle_skins", -14);
  const auto vehicleList = skins::vehicle_skins();
  for (size_t i = 0; i < vehicleList.size(); ++i)
    SkinButton(vehicleRow, vehicleList[i], 20.0f + static_cast<float>(i) * (kSwatch + 20.0f),
               skins::vehicle_skin_swatch(i), room, wearAll(d.vehicleSkins));
  GameObject& outfitRow = row("Outfits", "garage_outfits", -154);
  const auto outfitList = skins::outfits();
  for (size_t i = 0; i < outfitList.size(); ++i)
    SkinButton(outfitRow, outfitList[i], 20.0f + static_cast<float>(i) * (kSwatch + 20.0f),
               skins::outfit_swatch(i), room, wearAll(d.outfits));
  // Starting inactive makes the first tap on the skins button open it.
  panel.set_active(false);

  // The two buttons under the coins.
  eng::Ref<GameObject> panelRef = &panel;
  eng::Ref<kit::ColorPicker> pickerRef = &picker;
  // Its right edge is at -184 (-24 - 150 - 10), which puts it 10 to the left of the skins button.
  auto& paint = button(
      ui_root, "PaintButton", "garage_paint", {1.0f, 1.0f},
      {-24.0f - kButtonSize.x - 10.0f, kButtonsTop}, kButtonSize,
      [room, panelRef] {
        if (panelRef) panelRef->set_active(false);
        if (room) room->colorPickButton();
      },
      26, kAccent);
  d.paintButton = &paint.game_object();
  // Done in a second pass because the button did not exist when the painters were made.
  for (ColorPickerTester* p : d.painters)
    if (p) p->Color_Picker_Button = d.paintButton;
  // Closed without a choice, what was only tried on comes off again.
  std::vector<eng::Ref<ChangeSkin>> allSkins(d.vehicleSkins.begin(), d.vehicleSkins.end());
  allSkins.insert(allSkins.end(), d.outfits.begin(), d.outfits.end());
  auto undoTryOn = [allSkins, repaint] {
    for (const auto& r : allSkins)
      if (ChangeSkin* s = r.get()) s->ShowChosen();
    // Has to follow the loop: restoring a skin afterwards would cover the paint again.
    repaint();
  };
  auto& skinsButton = button(
      ui_root, "SkinsButton", "garage_skins", {1.0f, 1.0f}, {-24.0f, kButtonsTop}, kButtonSize,
      [panelRef, pickerRef, undoTryOn] {
        if (pickerRef) pickerRef->game_object().set_active(false);
        if (!panelRef) return;
        // Taken before the switch, so it is the state being entered. Only a tap that closes the
        // panel undoes what was tried on.
        const bool open = !panelRef->active_self();
        panelRef->set_active(open);
        if (!open) undoTryOn();
      },
      26);
  d.skinsButton = &skinsButton.game_object();

  // The help: what Paint does, until the player closes it. The showroom
  // decides when it shows.
  GameObject* dialog = nullptr;
  // Two objects come back: the contents go into dialog, while closing hides the outer one, so the
  // whole modal goes away.
  auto& help = modal(canvas, "ColorHelp", {640, 300}, &dialog);
  key_label(box(*dialog, "Title", {0.5f, 1.0f}, {0, -22}, {600, 56}), "garage_color_help_title", 38,
            ui::TextAnchor::MiddleCenter, kGold);
  key_label(box(*dialog, "Text", {0.5f, 0.5f}, {0, 14}, {580, 130}), "garage_color_help", 26);
  eng::Ref<GameObject> helpRef = &help;
  button(*dialog, "Close", "garage_color_help_close", {0.5f, 0.0f}, {0, 24}, {240, 72}, [helpRef] {
    if (helpRef) helpRef->set_active(false);
  });
  d.colorHelp = &help;
  showroom.colorHelpDialog = &help;
  return d;
}

}  // namespace content
