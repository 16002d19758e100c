// A survival scene cut down to what its flow needs: the manager with one
// panel row per kind (target and count texts), five panel slots, the panel
// background, the objective dialog's text and a level controller; the
// tests put their level objects and objectives under it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/Levels_Objectives.h"
#include "game/flow/SurvivalLevelsManager.h"
#include "support/engine_fixture.h"

namespace test {

// The constructor wires the scene but runs no frame, so the manager has not started when a test
// begins. Tests add levels and objectives first and then either run frames to start it or call
// Level_wise_Targets themselves.
class SurvivalTest : public EngineTest {
 protected:
  using P = Levels_Objectives::Positions;
  using K = SurvivalKind;

  SurvivalTest() {
    // A static flag, so it outlives each test; a level completed in one would otherwise count as
    // ended in the next.
    GameController::Level_End = false;
    auto& flow = make("GameManager");
    dialog = &make("ObjectiveDialogue");
    dialog->set_active(false);
    tutorial = &make("Tutorial");
    tutorial->set_active(false);
    game = &flow.add_component<GameController>();
    game->ObjectiveDialogue = dialog;
    game->Tutorial = tutorial;

    root = &make("Survival");
    manager = &root->add_component<SurvivalLevelsManager>();
    manager->game_Controller = game;
    auto& panel = make("Panel");
    manager->Quest_Bg = &panel.add_component<eng::ui::RectTransform>();
    // Recognisable values unlike the sizes the manager sets, so a test can tell a panel left alone
    // from one that was resized.
    manager->Quest_Bg->size_delta = {1.0f, 2.0f};
    manager->Quest_Bg->anchored_position = {3.0f, 4.0f};
    manager->ObjectiveDialogue_text = &make("ObjectiveText").add_component<eng::ui::Text>();
    for (int k = 1; k <= 5; ++k) {
      auto& slot = make("Slot" + std::to_string(k));
      // Slot k lies at y = -40 * k: slot 1 at -40, slot 3 at -120. An icon's position therefore
      // tells which slot it was given.
      slot.add_component<eng::ui::RectTransform>().anchored_position = {0.0f, -40.0f * k};
      manager->icon_Pos.push_back(&slot);
    }
    // The rows, through the manager's own fields.
    for (int i = 0; i < kSurvivalKindCount; ++i) {
      // The kind's enum value is also its index in `rows`, `targets` and `totals`, so the values
      // have to run from 0 without gaps.
      const auto kind = static_cast<K>(i);
      auto& row = make("Row" + std::to_string(i));
      row.add_component<eng::ui::RectTransform>();
      // Hidden at first, so a row found active was switched on by the manager.
      row.set_active(false);
      rows[i] = &row;
      targets[i] = &make("Target").add_component<eng::ui::Text>();
      totals[i] = &make("Total").add_component<eng::ui::Text>();
      WireRow(kind, row, *targets[i], *totals[i]);
    }
  }

  // A level object under the manager, inactive until the manager starts.
  eng::GameObject& Level(int n) {
    // `n` only goes into the name. The manager finds a level by its place in AllLevels, so levels
    // must be created in order for the two to agree.
    auto& level = engine.create("Level" + std::to_string(n), root);
    level.set_active(false);
    manager->AllLevels.push_back(&level);
    return level;
  }

  // An objective under `parent` with the given targets and slots.
  Levels_Objectives& Objective(eng::GameObject& parent, std::string name,
                               std::initializer_list<std::pair<K, int>> wanted,
                               std::initializer_list<P> slots = {}) {
    // The engine owns the object and the caller gets a reference to its component. The object is
    // active when created; a test that chains objectives switches the later ones off itself.
    auto& o = engine.create(std::move(name), &parent);
    auto& objective = o.add_component<Levels_Objectives>();
    // Kinds that aren't listed keep their default target of -1, meaning they are no part of the
    // objective.
    for (auto [kind, count] : wanted) objective.SetTarget(kind, count);
    // Slots are numbered from 1, in the order given. P::none uses up its number too: in {lion,
    // none, deer} the deer gets slot 3.
    int k = 1;
    for (P p : slots) objective.SetIconPosition(k++, p);
    objective.msg = "survival_objective_test";
    return objective;
  }

  // Reports a death by the animal's object name and nothing more; no animal has to exist. The
  // counters and events have been dealt with when it returns.
  void Kill(const std::string& objectName) { manager->Update_Hunting_Status(objectName); }

  eng::GameObject* Row(K kind) { return rows[static_cast<int>(kind)]; }
  std::string TargetOf(K kind) { return targets[static_cast<int>(kind)]->text(); }
  std::string TotalOf(K kind) { return totals[static_cast<int>(kind)]->text(); }

  GameController* game = nullptr;
  SurvivalLevelsManager* manager = nullptr;
  eng::GameObject* root = nullptr;
  eng::GameObject* dialog = nullptr;
  eng::GameObject* tutorial = nullptr;
  // These three arrays are indexed by kind and point at objects that the engine owns.
  eng::GameObject* rows[kSurvivalKindCount] = {};
  eng::ui::Text* targets[kSurvivalKindCount] = {};
  eng::ui::Text* totals[kSurvivalKindCount] = {};

 private:
  // Connects one kind's row and texts to the manager's separately named fields, so that the tests
  // can go by kind and needn't know those names.
  void WireRow(K kind, eng::GameObject& row, eng::ui::Text& target, eng::ui::Text& total) {
    auto& m = *manager;
    // Holds pointers to the manager's reference fields, so assigning through them changes the
    // manager itself and not a copy.
    struct Fields {
      eng::Ref<eng::GameObject>* icon;
      eng::Ref<eng::ui::Text>* target;
      eng::Ref<eng::ui::Text>* total;
    };
    // The entries must stand in the order of the SurvivalKind values, because the kind is the
    // index below. Swapping two would send one kind's counts to another's texts.
    const Fields all[kSurvivalKindCount] = {
        {&m.Deer_Iocn, &m.Target_deer_t, &m.Total_deer_t},
        {&m.Giraffe_Iocn, &m.Target_giraffe_t, &m.Total_giraffe_t},
        {&m.Zebra_Iocn, &m.Target_zebra_t, &m.Total_zebra_t},
        {&m.Lion_Iocn, &m.Target_lion_t, &m.Total_lion_t},
        {&m.Lioness_Iocn, &m.Target_lioness_t, &m.Total_lioness_t},
        {&m.Cheetah_Iocn1, &m.Target_cheetah_t, &m.Total_cheetah_t},
        {&m.Tiger_Iocn, &m.Target_tiger_t, &m.Total_tiger_t},
        {&m.Buffalo_Iocn, &m.Target_buffalo_t, &m.Total_buffalo_t},
        {&m.Hipo_Iocn, &m.Target_hipo_t, &m.Total_hipo_t},
        {&m.Elephant_Iocn, &m.Target_elephant_t, &m.Total_elephant_t},
        {&m.Heyna_Iocn, &m.Target_heyna_t, &m.Total_heyna_t},
        {&m.Gorrila_Iocn, &m.Target_gorilla_t, &m.Total_gorilla_t},
        {&m.stegoicon, &m.Target_Stego_t, &m.Total_Stego_t},
        {&m.dinoicon, &m.Target_DIon_t, &m.Total_Dino_t},
    };
    const Fields& f = all[static_cast<int>(kind)];
    *f.icon = &row;
    *f.target = &target;
    *f.total = &total;
  }
};

}  // namespace test
