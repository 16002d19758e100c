// Painting from the colour picker and carrying the paint on: which
// materials a paint job covers, the picker shown only for the vehicle on
// show, and what a vehicle of a later scene wears.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/ColorPickerTester.h"
#include "game/vehicles/Temporary_Change_Color.h"
#include "kits/colorpicker/color_picker.h"
#include "support/engine_fixture.h"

namespace {

const eng::Color kOwn{0.3f, 0.4f, 0.2f, 1.0f};
// Built from 8-bit channels so that it compares exactly equal after being stored and read back;
// the last test shows the stored form to be "#RRGGBB".
const eng::Color kPicked = eng::Color::from_rgba8(204, 26, 26);

// The pick lives in static fields of ColorPickerTester, which outlast a test's engine. The
// constructor clears them so that a pick from an earlier test can't colour a model here, and the
// destructor drops the flag again for whatever test runs next.
class Painting : public test::EngineTest {
 protected:
  Painting() {
    ColorPickerTester::is_Color_Changed = false;
    ColorPickerTester::Current_Color = {};
  }
  ~Painting() override { ColorPickerTester::is_Color_Changed = false; }

  // A model whose first material is not the paintwork.
  eng::MeshRenderer& Model() {
    auto& r = make("Jeep").add_component<eng::MeshRenderer>();
    // The tests rely on this order: slot 0 is the glass and slot 1 the body. Both start in the
    // same colour, so the slot that differs afterwards is the one that was painted.
    r.set_shared_materials(
        {eng::Material::create("Glass", kOwn), eng::Material::create("Jeep_body", kOwn)});
    return r;
  }
  kit::ColorPicker& Picker() {
    auto& canvas = make("Canvas");
    canvas.add_component<eng::ui::Canvas>();
    return kit::build_color_picker(canvas, "Picker", 300.0f);
  }
  // Reads the materials the renderer holds at the moment, so after a paint job it gives what the
  // vehicle wears, not what it was built with.
  static std::vector<eng::Color> Colours(eng::MeshRenderer& r) {
    std::vector<eng::Color> out;
    for (const auto& m : r.shared_materials()) out.push_back(m->color());
    return out;
  }
};

TEST_F(Painting, AnEmptyNamePaintsTheFirstMaterialAnyOtherOnlyTheBody) {
  struct Case {
    std::string extra;
    std::vector<eng::Color> after;
  };
  // "x" occurs in neither material's name, yet the body in slot 1 gets the paint; the empty name
  // paints slot 0 instead.
  for (const Case& c : {Case{"", {kPicked, kOwn}}, Case{"x", {kOwn, kPicked}}}) {
    SCOPED_TRACE("Extra_Mat_Name \"" + c.extra + "\"");
    eng::MeshRenderer& model = Model();
    // A copy of the list taken before painting, so that it still leads to the original materials
    // once the renderer's slots hold painted ones.
    const auto shared = model.shared_materials();
    PaintVehicle({&model}, c.extra, kPicked);
    EXPECT_EQ(Colours(model), c.after);
    EXPECT_EQ(shared[0]->color(), kOwn) << "the shared material stays as it was";
    EXPECT_EQ(shared[1]->color(), kOwn);
  }
}

TEST_F(Painting, APickPaintsTheVehicleAndIsRememberedForLaterScenes) {
  eng::MeshRenderer& model = Model();
  auto& picker = Picker();
  auto& tester = model.game_object().add_component<ColorPickerTester>();
  tester.renderer_ = {&model};
  tester.picker = &picker;
  frames(2);
  picker.set_color(kPicked);
  picker.onValueChanged.raise(kPicked);  // as a drag does
  EXPECT_EQ(Colours(model)[0], kPicked);
  EXPECT_TRUE(ColorPickerTester::is_Color_Changed);
  EXPECT_EQ(ColorPickerTester::Current_Color, kPicked);
  EXPECT_EQ(ColorPickerTester::object_Name, "Jeep");
  EXPECT_EQ(StoredVehicleColor(engine.prefs()), kPicked) << "kept for a restart";
}

TEST_F(Painting, ThePickerOpensOnlyForTheVehicleOnShow) {
  eng::MeshRenderer& model = Model();
  auto& picker = Picker();
  model.game_object().set_active(false);  // the carousel shows it later
  // Added while the object is inactive, so that the renderer and the picker are set before the
  // vehicle first becomes active.
  auto& tester = model.game_object().add_component<ColorPickerTester>();
  tester.renderer_ = {&model};
  tester.picker = &picker;
  model.game_object().set_active(true);
  frames(1);
  EXPECT_FALSE(picker.game_object().active_self()) << "hidden when the vehicle shows";
  tester.activeObject();
  EXPECT_TRUE(picker.game_object().active_self());
  tester.activeObject();
  EXPECT_FALSE(picker.game_object().active_self());
  // Opened once more so that there is an open picker for the vehicle to take with it.
  tester.activeObject();
  model.game_object().set_active(false);  // the carousel moves on
  EXPECT_FALSE(picker.game_object().active_self()) << "it goes with its vehicle";
  tester.activeObject();
  EXPECT_FALSE(picker.game_object().active_self()) << "nothing for a hidden vehicle";
}

TEST_F(Painting, ALaterSceneWearsThePickOfThisRunElseTheKeptOneElseItsOwn) {
  // 20, 40 and 200 are 14, 28 and C8 in hex: the same colour as the stored "#1428C8" below.
  const eng::Color kKept = eng::Color::from_rgba8(20, 40, 200);
  struct Case {
    const char* what;
    bool pickedThisRun;
    const char* stored;  // null: none
    eng::Color wears;
  };
  for (const Case& c :
       {Case{"nothing picked", false, nullptr, kOwn}, Case{"a broken key", false, "red", kOwn},
        Case{"picked before a restart", false, "#1428C8", kKept},
        Case{"picked in this run", true, "#1428C8", kPicked}}) {
    SCOPED_TRACE(c.what);
    // Each row starts from an empty store, so a null really means that no key is there.
    engine.prefs().delete_all();
    if (c.stored) engine.prefs().set_string(PrefsKeys::VehicleColor, c.stored);
    ColorPickerTester::is_Color_Changed = c.pickedThisRun;
    // Set in each row, even where nothing was picked: the first three rows show that the flag
    // decides, not the colour held here.
    ColorPickerTester::Current_Color = kPicked;
    eng::MeshRenderer& model = Model();
    model.game_object().add_component<Temporary_Change_Color>().renderer_ = {&model};
    frames(1);
    EXPECT_EQ(Colours(model)[0], c.wears);
  }
}

}  // namespace
