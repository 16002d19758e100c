// The garage's skin buttons: a choice is worn, kept and written to disk at
// once, the dialogs close; a button that names no skin changes nothing but
// still closes them; a kept skin comes back, one outside the list does not.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/PrefsKeys.h"
#include "game/vehicles/ChangeSkin.h"
#include "support/temp_dir.h"

namespace {

using Materials = std::vector<std::shared_ptr<eng::Material>>;

// Dresses three models through ChangeSkin and checks what they wear, what the prefs hold and
// whether the dialog is open. A button's object name is looked up among the skins, and the index
// found there also picks the driver's clothes from the second list: "Camo" is entry 1, so the
// driver wears "Ranger". The fixture's engine keeps its prefs in a temporary folder, which lets a
// test open the same store a second time and see what has reached the disk.
class ChangeSkinTest : public ::testing::Test {
 protected:
  ChangeSkinTest() : dir("change-skin"), engine(Config(dir)) {
    engine.register_scene("Garage", [](eng::Scene&) {});
    engine.load_scene_now("Garage");
    for (const char* name : {"Stock", "Camo"}) texts.push_back(eng::Material::create(name, {}));
    for (const char* name : {"Khaki", "Ranger"}) texts2.push_back(eng::Material::create(name, {}));
    body = &Model("Body");
    steering = &Model("SteeringWheel");
    driver = &Model("Driver");
    dialog = &engine.create("SkinsPanel");
  }
  static eng::EngineConfig Config(const test::TempDir& dir) {
    eng::EngineConfig c;
    c.data_dir = dir.path();
    return c;
  }

  // A model with two slots (paintwork and something else) in its own colours.
  eng::GameObject& Model(const char* name) {
    auto& o = engine.create(name);
    o.add_component<eng::MeshRenderer>().set_shared_materials(
        {eng::Material::create("Jeep_body", {}), eng::Material::create("Trim", {})});
    return o;
  }
  static std::vector<std::string> Worn(const eng::GameObject& o) {
    std::vector<std::string> names;
    for (const auto& m : o.get_component<eng::MeshRenderer>()->shared_materials())
      names.push_back(m->name);
    return names;
  }
  // The fields are filled in after the component is added, so stored skins are not on the models
  // until a test calls ShowStored itself.
  ChangeSkin& Skins() {
    auto& s = engine.create("Skins").add_component<ChangeSkin>();
    s.bike_Body = body;
    s.Steer_Body = steering;
    s.Player_Body = driver;
    s.texts = texts;
    s.texts2 = texts2;
    s.Dialogues_.emplace_back(dialog);
    return s;
  }

  // Must stay declared before the engine: members are built in this order, and the engine's config
  // needs the folder's path. It also outlives the engine that way.
  test::TempDir dir;
  eng::Engine engine;
  Materials texts, texts2;
  eng::GameObject *body = nullptr, *steering = nullptr, *driver = nullptr, *dialog = nullptr;
};

TEST_F(ChangeSkinTest, AChoiceIsWornKeptOnDiskAndClosesTheDialogs) {
  struct Case {
    const char* button;
    bool matches;
  };
  for (const Case c : {Case{"Camo", true}, Case{"Nothing", false}}) {
    SCOPED_TRACE(c.button);
    // Emptied on disk as well, or the keys written for "Camo" would still be found in the case
    // that expects none.
    engine.prefs().delete_all();
    engine.prefs().flush();
    for (auto* o : {body, steering, driver})
      o->get_component<eng::MeshRenderer>()->set_shared_materials(
          {eng::Material::create("Jeep_body", {}), eng::Material::create("Trim", {})});
    ChangeSkin& skins = Skins();
    // The case before closed the dialog, so it has to be open again for its closing to prove
    // anything.
    dialog->set_active(true);

    skins.ChangeSkin_(engine.create(c.button));

    EXPECT_FALSE(dialog->active_self()) << "the dialogs close either way";
    // Opened while the engine is still running, so values waiting to be written at shutdown would
    // be missing here.
    const auto disk = eng::PrefsStore::open(dir.path());  // what a restart would read
    if (c.matches) {
      using V = std::vector<std::string>;
      EXPECT_EQ(Worn(*body), (V{"Camo", "Camo"})) << "every slot";
      EXPECT_EQ(Worn(*steering), (V{"Camo", "Camo"}));
      EXPECT_EQ(Worn(*driver), (V{"Ranger", "Ranger"})) << "the clothes at the same place";
      // The default -1 makes a key that was not written fail the check.
      EXPECT_EQ(disk->get_int(PrefsKeys::Bike_Body_index, -1), 1);
      EXPECT_EQ(disk->get_int(PrefsKeys::SkinColor_index, -1), 1);
      EXPECT_EQ(disk->get_int(PrefsKeys::Skin_Player_Body, -1), 1);
    } else {
      EXPECT_EQ(Worn(*body)[0], "Jeep_body");
      EXPECT_EQ(Worn(*driver)[0], "Jeep_body");
      for (auto key :
           {PrefsKeys::Bike_Body_index, PrefsKeys::SkinColor_index, PrefsKeys::Skin_Player_Body})
        EXPECT_FALSE(disk->has_key(key)) << key;
    }
  }
}

TEST_F(ChangeSkinTest, TryingOnKeepsNothingAndLeavesTheDialogsOpen) {
  ChangeSkin& skins = Skins();
  dialog->set_active(true);
  skins.TempChangeSkin_(engine.create("Camo"));
  EXPECT_EQ(Worn(*body)[0], "Camo");
  EXPECT_TRUE(dialog->active_self());
  // Asks the live prefs, which would show a value even before it was written to disk.
  EXPECT_FALSE(engine.prefs().has_key(PrefsKeys::Bike_Body_index));
}

TEST_F(ChangeSkinTest, AKeptSkinComesBackAndOneOutsideTheListIsIgnored) {
  // Both lists have two entries, so 1 is the last valid index while 7 and -1 fall outside on
  // either side.
  engine.prefs().set_int(PrefsKeys::Bike_Body_index, 1);
  engine.prefs().set_int(PrefsKeys::SkinColor_index, 7);    // a store from another build
  engine.prefs().set_int(PrefsKeys::Skin_Player_Body, -1);  // edited by hand
  Skins().ShowStored();                                     // as when the garage or the hunt wakes
  EXPECT_EQ(Worn(*body)[0], "Camo");
  // Each part is judged by itself: a bad index leaves its own model unchanged and does not keep
  // the body from getting "Camo".
  EXPECT_EQ(Worn(*steering)[0], "Jeep_body");
  EXPECT_EQ(Worn(*driver)[0], "Jeep_body");
}

}  // namespace
