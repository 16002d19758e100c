/*
 * Runs one objective from its setup to its hand-over, with the kill counts kept in the manager and
 * only the targets kept here. A table of member pointers lets the rest of the code loop over kinds
 * instead of naming each field. start() must find the manager before anything else, since the
 * setup steps use it unchecked; from then on the manager's event drives the progress, and each
 * report compares all the counts afresh.
 */
#include "game/flow/Levels_Objectives.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"

namespace {

using L = Levels_Objectives;
using K = SurvivalKind;

// Pointers to members, not to values: one constant table serves every objective, and the object is
// supplied where the pointer is applied.
struct ObjectiveFields {
  bool L::*isFight;
  int L::*target;
};

// By SurvivalKind (the panel's order).
constexpr ObjectiveFields kObjectiveFields[kSurvivalKindCount] = {
    {&L::IsFight_Deer_Target, &L::Deer_Target},
    {&L::IsFight_Giraffe_Target, &L::Giraffe_Target},
    {&L::IsFight_Zebra_Target, &L::Zebra_Target},
    {&L::IsFight_Lion_Target, &L::Lion_Target},
    {&L::IsFight_Lioness_Target, &L::Lioness_Target},
    {&L::IsFight_Cheetah_Target, &L::Cheetah_Target},
    {&L::IsFight_Tiger_Target, &L::Tiger_Target},
    {&L::IsFight_Buffalo_Target, &L::Buffalo_Target},
    {&L::IsFight_Hipo_Target, &L::Hipo_Target},
    {&L::IsFight_Elephant_Target, &L::Elephant_Target},
    {&L::IsFight_Heyna_Target, &L::Heyna_Target},
    {&L::IsFight_Gorrila_Target, &L::Gorrila_Target},
    {&L::IsFight_Stego_Target, &L::stego_Target},
    {&L::IsFight_dino_Target, &L::dino_Target},
};

// The enum value is the row number, with no range check. A new kind needs its row at the same
// place in the table as in SurvivalKind, or it would read another kind's target.
const ObjectiveFields& FieldsOf(K kind) {
  return kObjectiveFields[static_cast<int>(kind)];
}

// Puts `icon` where `slot` is: the slot's place in the panel when both are
// interface elements, its world position otherwise.
void MoveTo(eng::GameObject& icon, const eng::GameObject& slot) {
  auto* from = slot.get_component<eng::ui::RectTransform>();
  auto* to = icon.get_component<eng::ui::RectTransform>();
  if (from && to) {
    // The anchored position is measured from the anchors and pivot, so copying it without them
    // would put the icon somewhere else.
    to->anchor_min = from->anchor_min;
    to->anchor_max = from->anchor_max;
    to->pivot = from->pivot;
    to->anchored_position = from->anchored_position;
    return;
  }
  icon.transform().set_position(slot.transform().position());
}

}  // namespace

// A cast would not do, because the two enums are ordered differently: tiger is 6 here, and 6 - 1 =
// 5 is the cheetah's row in the table.
std::optional<SurvivalKind> Levels_Objectives::KindOf(Positions p) {
  switch (p) {
    case Positions::none:
      return std::nullopt;
    case Positions::deer:
      return K::Deer;
    case Positions::giraffe:
      return K::Giraffe;
    case Positions::zebra:
      return K::Zebra;
    case Positions::lion:
      return K::Lion;
    case Positions::lioness:
      return K::Lioness;
    case Positions::tiger:
      return K::Tiger;
    case Positions::cheetah:
      return K::Cheetah;
    case Positions::buffalo:
      return K::Buffalo;
    case Positions::hipo:
      return K::Hippo;
    case Positions::heyna:
      return K::Hyena;
    case Positions::gorilla:
      return K::Gorilla;
    case Positions::elephant:
      return K::Elephant;
    case Positions::Dino:
      return K::Dino;
    case Positions::stego:
      return K::Stego;
  }
  return std::nullopt;
}

bool Levels_Objectives::IsFight(SurvivalKind kind) const {
  return this->*FieldsOf(kind).isFight;
}

int Levels_Objectives::Target(SurvivalKind kind) const {
  return this->*FieldsOf(kind).target;
}

// Sets the flag along with the number, because IsMet() passes over a kind whose flag is off
// whatever its target says.
void Levels_Objectives::SetTarget(SurvivalKind kind, int target) {
  this->*FieldsOf(kind).isFight = true;
  this->*FieldsOf(kind).target = target;
}

Levels_Objectives::Positions Levels_Objectives::IconPosition(int k) const {
  switch (k) {
    case 1:
      return Icon_Position_1;
    case 2:
      return Icon_Position_2;
    case 3:
      return Icon_Position_3;
    case 4:
      return Icon_Position_4;
    case 5:
      return Icon_Position_5;
  }
  return Positions::none;
}

void Levels_Objectives::SetIconPosition(int k, Positions p) {
  Positions* slots[] = {&Icon_Position_1, &Icon_Position_2, &Icon_Position_3, &Icon_Position_4,
                        &Icon_Position_5};
  // Any other k is ignored, just as IconPosition() answers none for it.
  if (k >= 1 && k <= 5) *slots[k - 1] = p;
}

bool Levels_Objectives::IsMet(const SurvivalLevelsManager& manager) const {
  for (int i = 0; i < kSurvivalKindCount; ++i) {
    const auto kind = static_cast<SurvivalKind>(i);
    // One enabled kind short of its target decides it: with targets of 3 deer and 1 lion, 5 deer
    // and no lion is still not met. Kills beyond a target do no harm.
    if (IsFight(kind) && manager.Kills(kind) < Target(kind)) return false;
  }
  return true;
}

void Levels_Objectives::start() {
  levels_manager = game_object().get_component_in_parent<SurvivalLevelsManager>();
  level_Objective_Script = this;
  if (!levels_manager) {
    eng::log::error("Levels_Objectives '{}': no SurvivalLevelsManager above it",
                    game_object().name());
    // Leaving here also skips Listen() and My_Targets(), which would use the missing manager.
    return;
  }
  if (!game_Controller) game_Controller = levels_manager->game_Controller;
  Listen(true);
  My_Targets();
}

void Levels_Objectives::on_disable() {
  // An objective that has handed over must not react to the kills meant for its successor. Only
  // start() turns listening on again.
  Listen(false);
}

void Levels_Objectives::on_destroy() {
  Listen(false);
}

void Levels_Objectives::Listen(bool on) {
  // Disabling and then destroying both ask to stop; the flag lets just the first one reach the
  // event, and keeps the handler from being added twice.
  if (on == listening_) return;
  listening_ = on;
  if (on)
    SurvivalLevelsManager::ObjectiveType_Name_Event.add(this,
                                                        &Levels_Objectives::Update_ObjectiveInfo);
  else
    SurvivalLevelsManager::ObjectiveType_Name_Event.remove(
        this, &Levels_Objectives::Update_ObjectiveInfo);
}

void Levels_Objectives::My_Targets() {
  levels_manager->Level_wise_Targets(*this);
  if (Is_Start_Activity)
    start_routine(StartActivity());
  else
    OpenDialog();
  // Does not wait for the introductory activity: the routine carries on by itself while the rows
  // are moved now.
  PlaceIcons();
}

void Levels_Objectives::OpenDialog() {
  if (game_Controller) game_Controller->Tutorial_Or_Objective_Dialogue();
}

void Levels_Objectives::PlaceIcons() {
  for (int k = 1; k <= 5; ++k) {
    const std::optional<SurvivalKind> kind = KindOf(IconPosition(k));
    if (!kind) continue;
    eng::GameObject* icon = levels_manager->Icon(*kind);
    const auto& slots = levels_manager->icon_Pos;
    // Slot k is element k - 1 of the manager's list, so Icon_Position_2 = lion moves the lion's
    // row to icon_Pos[1]. A kind without an icon, a list that is too short or an empty element
    // leaves that row where it is.
    if (!icon || static_cast<size_t>(k - 1) >= slots.size() || !slots[k - 1]) continue;
    MoveTo(*icon, *slots[k - 1]);
  }
}

eng::Routine Levels_Objectives::StartActivity() {
  co_await eng::wait_seconds(Extra_Act_Off_Time);
  if (levels_manager) levels_manager->FadeAnim(1.0f);
  // The swap comes shortly after the fade is started: with Extra_Act_Off_Time at 5, the fade
  // starts at 5 s and the objects change at about 5.15 s.
  co_await eng::wait_seconds(0.15);
  if (ExtraActivity) ExtraActivity->set_active(false);
  for (const auto& o : ExtraActivity_H_Canvas)
    if (o) o->set_active(true);
  OpenDialog();
}

// The name and counter are only logged; the decision rests on the manager's own counts, so those
// must be up to date before the event is raised.
void Levels_Objectives::Update_ObjectiveInfo(const std::string& name, int counter) {
  eng::log::info("name---{}---counter{}", name, counter);
  if (!levels_manager) return;
  SurvivalLevelsManager& manager = *levels_manager;
  if (IsMet(manager)) {
    // Only the last objective of a chain, the one with no successor, completes the level.
    if (isNextObjective) {
      isNextObjective->set_active(true);
      game_object().set_active(false);
      eng::log::info("NExtMsg");
    } else {
      if (game_Controller) game_Controller->LevelCompleted();
      eng::log::info("achieved");
    }
  }
  // The count stops at the target: a kill beyond it is not written.
  for (int i = 0; i < kSurvivalKindCount; ++i) {
    const auto kind = static_cast<SurvivalKind>(i);
    // A disabled kind left at its default target of -1 fails this test for any count from 0 up, so
    // its text is not touched. With a target of 3, the third kill is written and a fourth leaves
    // the 3 standing.
    if (Target(kind) >= manager.Kills(kind))
      if (auto* t = manager.TotalText(kind)) t->set_text(std::to_string(manager.Kills(kind)));
  }
}
