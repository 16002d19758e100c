// One objective of a survival level: how many of which kinds to kill, where
// their rows sit in the objective panel, and what follows once it is met.
//
// It lives inside a level object under the SurvivalLevelsManager. When it
// starts it has the manager show its rows and text, plays its introductory
// activity if it has one, opens the tutorial or objective dialog, and moves
// the rows to their panel slots. It then listens to the manager's kill
// event; once every enabled kind has its kills it either shows the next
// objective object (which starts the same way; the manager's counters carry
// over, so its targets count every kill of the level) or completes the
// level. An objective with no enabled kind is met by the first kill report.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/flow/SurvivalLevelsManager.h"

class GameController;

// Marks a level's objective group in the scene; no behaviour.
class LevelObjectives : public eng::Component {};

class Levels_Objectives : public eng::Component {
 public:
  // Which kind's row goes to a panel slot; `none` leaves the slot alone.
  enum class Positions {
    none,
    deer,
    giraffe,
    zebra,
    lion,
    lioness,
    tiger,
    cheetah,
    buffalo,
    hipo,
    heyna,
    gorilla,
    elephant,
    Dino,
    stego,
  };

  bool IsFight_Deer_Target = false, IsFight_Zebra_Target = false, IsFight_Giraffe_Target = false,
       IsFight_Lion_Target = false, IsFight_Lioness_Target = false, IsFight_Buffalo_Target = false,
       IsFight_Cheetah_Target = false, IsFight_Tiger_Target = false, IsFight_Gorrila_Target = false,
       IsFight_Hipo_Target = false, IsFight_Heyna_Target = false, IsFight_Elephant_Target = false,
       IsFight_Stego_Target = false, IsFight_dino_Target = false;
  int Deer_Target = -1, Zebra_Target = -1, Giraffe_Target = -1, Lion_Target = -1,
      Lioness_Target = -1, Buffalo_Target = -1, Cheetah_Target = -1, Tiger_Target = -1,
      Gorrila_Target = -1, Hipo_Target = -1, Heyna_Target = -1, Elephant_Target = -1,
      stego_Target = -1, dino_Target = -1;

  // The manager's when not set.
  eng::Ref<GameController> game_Controller;
  Positions Icon_Position_1 = Positions::none, Icon_Position_2 = Positions::none,
            Icon_Position_3 = Positions::none, Icon_Position_4 = Positions::none,
            Icon_Position_5 = Positions::none;
  bool IsAddFade = false;  // declared by the scene data; unused
  // Shown in this one's place once it is met.
  eng::Ref<eng::GameObject> isNextObjective;
  // An introductory activity before the dialog: `ExtraActivity` plays for
  // `Extra_Act_Off_Time` seconds, then a fade, then it goes and the
  // `ExtraActivity_H_Canvas` objects come.
  bool Is_Start_Activity = false;
  eng::Ref<eng::GameObject> ExtraActivity;
  std::vector<eng::Ref<eng::GameObject>> ExtraActivity_H_Canvas;
  float Extra_Act_Off_Time = 0.0f;
  // The objective's text: a language key.
  std::string msg;

  // One kill event of the manager: checks the targets, hands over or
  // completes, then writes the counts up to their targets.
  void Update_ObjectiveInfo(const std::string& name, int counter);

  // This kind is part of the objective / its target (-1: none).
  bool IsFight(SurvivalKind kind) const;
  int Target(SurvivalKind kind) const;
  void SetTarget(SurvivalKind kind, int target);
  // The slot's setting, k from 1 to 5.
  Positions IconPosition(int k) const;
  void SetIconPosition(int k, Positions p);
  // Whether every enabled kind has its kills on `manager`'s counters.
  bool IsMet(const SurvivalLevelsManager& manager) const;
  // The manager found at start (none before, or without one above it).
  SurvivalLevelsManager* levels_manager_found() const { return levels_manager.get(); }

  // The kind named by a slot value, none for `none`.
  static std::optional<SurvivalKind> KindOf(Positions p);

 protected:
  void start() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void My_Targets();
  eng::Routine StartActivity();
  void OpenDialog();
  void PlaceIcons();
  void Listen(bool on);

  eng::Ref<SurvivalLevelsManager> levels_manager;
  eng::Ref<Levels_Objectives> level_Objective_Script;
  bool listening_ = false;
};
