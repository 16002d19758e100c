/*
 * Runs the hunt's screens from the objective dialog to the results. Accepting the objective brings
 * back the view distance and the controls and tells SafariController to go on; from then on
 * SwitchControls trades the first-person and third-person bodies. Failures and the win compete for
 * `ending_`, and whichever claims it first decides the outcome. An ending then shows its text,
 * waits in a routine, stores the result in the prefs and loads the results scene. Dialog labels
 * and some objects are found by their index, so their order in the scene matters.
 */
#include "game/flow/GameController.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/ads/AdManager.h"
#include "game/animals/PlayerHealthManager.h"
#include "game/flow/PrefsKeys.h"
#include "game/flow/SafariController.h"
#include "game/flow/Timer.h"
#include "game/presentation/LocalizedText.h"
#include "game/vehicles/CharacterSwitcher.h"
#include "kits/minimap/minimap.h"

namespace {

// The null check here lets a scene leave fields of this controller empty without each caller
// testing them.
void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

void SetAllActive(const std::vector<eng::Ref<eng::GameObject>>& objects, bool on) {
  for (const auto& o : objects) SetActive(o, on);
}

// A null parent gives null, and TextOn accepts null too, so the two can be nested and the result
// tested once.
eng::GameObject* Child(const eng::Ref<eng::GameObject>& parent, int index) {
  return parent ? parent->child(index) : nullptr;
}

// The label on a dialog's child: on the child itself, or the first below it.
eng::ui::Text* TextOn(eng::GameObject* object) {
  if (!object) return nullptr;
  if (auto* t = object->get_component<eng::ui::Text>()) return t;
  return object->get_component_in_children<eng::ui::Text>(true);
}

}  // namespace

GameController* GameController::Instance = nullptr;
// Raised by SwitchControls with "chrt" for third person and "fps" for first person.
eng::Event<const std::string&> GameController::Player_Updated_Info;
bool GameController::Level_End = false;

const eng::MethodTable* GameController::methods() const {
  // Built once, on the first call, and shared by all instances. The strings are the names used to
  // call methods by name, as invoke does with "showDrivingHelp", so renaming a method must not
  // change its string unless the callers change too.
  static const eng::MethodTable table{
      {"LevelFailed", &GameController::LevelFailed},
      {"LevelFailedWater", &GameController::LevelFailedWater},
      {"Character_Death", &GameController::Character_Death},
      {"TimesUp", &GameController::TimesUp},
      {"LevelCompleted", &GameController::LevelCompleted},
      {"showObjective", &GameController::showObjective},
      {"Tutorial_Or_Objective_Dialogue", &GameController::Tutorial_Or_Objective_Dialogue},
      {"EnableObjectiveOk_Btn", &GameController::EnableObjectiveOk_Btn},
      {"ObjectiveDialogueOk_Button_Click", &GameController::ObjectiveDialogueOk_Button_Click},
      {"Toturial_Ok_Butten", &GameController::Toturial_Ok_Butten},
      {"SwitchControls", &GameController::SwitchControls},
      {"PauseAction", &GameController::PauseAction},
      {"Resume", &GameController::Resume},
      {"LoadHome", &GameController::LoadHome},
      {"Refresh", &GameController::Refresh},
      {"Hide_Or_Display_Controlls", &GameController::Hide_Or_Display_Controlls},
      {"loadLevel", &GameController::loadLevel},
      {"NextObjective_Message_Display", &GameController::NextObjective_Message_Display},
      {"LevelPositions", &GameController::LevelPositions},
      {"showVehicleDrivingHelp", &GameController::showVehicleDrivingHelp},
      {"hideVehicleDrivingHelp", &GameController::hideVehicleDrivingHelp},
      {"showDrivingHelp", &GameController::showDrivingHelp},
  };
  return &table;
}

void GameController::awake() {
  Instance = this;
  // The typing effect makes OK usable once the objective is written out.
  EnableObjectiveOk_Btn(false);
  if (SwitchControl_Btn) {
    SwitchControl_Btn->set_enabled(true);
    SwitchControl_Btn_Btn = SwitchControl_Btn->game_object().get_component<eng::ui::Button>();
    if (SwitchControl_Btn_Btn) SwitchControl_Btn_Btn->set_enabled(true);
  }
  // The world stays undrawn behind the objective dialog.
  cameraFars.clear();
  for (const auto& cam : cameraAfterObjective) {
    // A missing camera still gets an entry, which keeps both lists on the same indexes for the
    // restore in ObjectiveDialogueOk_Button_Click. The old distance has to be saved before 0.02
    // overwrites it.
    cameraFars.push_back(cam ? cam->far_clip : 0.0f);
    if (cam) cam->far_clip = 0.02f;
  }
}

void GameController::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

void GameController::start() {
  // The crosshair sits in the first-person HUD, which a hunt opens hidden:
  // a search of the active objects alone never finds it.
  for (const auto& o : engine().active_scene().objects())
    if (o->alive() && o->name() == "Crosshair(Clone)") {
      o->set_active(false);
      Cross_Hair_Obj = o.get();
      break;
    }
  // The safari controller chose the vehicle when it was created.
  if (SafariController::Instance) Jeep = SafariController::Instance->currentSelectedVehicle;
  // A vehicle already set on the minimap is kept.
  if (mini_map && Jeep && !mini_map->playerTransform_jeep) mini_map->playerTransform_jeep = Jeep;
}

void GameController::EnableObjectiveOk_Btn(bool interactable) {
  if (ObjectiveDialogue_Ok_Btn) ObjectiveDialogue_Ok_Btn->interactable = interactable;
}

void GameController::Tutorial_Or_Objective_Dialogue() {
  auto& prefs = engine().prefs();
  // Any value other than 1 counts as "tutorial not seen yet". The mark is stored when the tutorial
  // opens, not on its OK, so a player who quits halfway gets the objective next time.
  if (prefs.get_int(PrefsKeys::tutorial1) == 1) {
    SetActive(Tutorial, false);
    SetActive(ObjectiveDialogue, true);
    SetActive(MAinCanvas, false);
  } else {
    SetActive(Tutorial, true);
    prefs.set_int(PrefsKeys::tutorial1, 1);
    prefs.flush();
    SetActive(ObjectiveDialogue, false);
  }
}

void GameController::Toturial_Ok_Butten() {
  SetActive(Tutorial, false);
  SetActive(ObjectiveDialogue, true);
}

void GameController::showObjective(std::string text) {
  SetActive(ObjectiveDialogue, true);
  // The label sits on the dialog's child 3 or below it; showLocalizedObjective writes to the same
  // place, but takes a language key instead of finished text.
  if (auto* label = TextOn(Child(ObjectiveDialogue, 3))) label->set_text(std::move(text));
}

void GameController::showLocalizedObjective(const std::string& key) {
  SetActive(ObjectiveDialogue, true);
  if (auto* label = TextOn(Child(ObjectiveDialogue, 3))) ShowLocalized(*label, key);
}

void GameController::ObjectiveDialogueOk_Button_Click() {
  SetActive(ObjectiveDialogue, false);
  // These objects come back before the view switch, so whatever SwitchControls hides stays hidden.
  SetAllActive(GeneralCanvas_Objects, true);
  // Play begins in first person, whatever was switched before OK.
  if (!Is_Character_Or_FPs) SwitchControls();
  SetMinimapShown(true);
  SetActive(JeepMini_Map, true);
  FadeAnim();
  // Undoes the 0.02 set in awake, pairing cameras and distances by index; the second bound
  // protects against a camera list that grew since then.
  for (size_t i = 0; i < cameraAfterObjective.size() && i < cameraFars.size(); ++i)
    if (cameraAfterObjective[i]) cameraAfterObjective[i]->far_clip = cameraFars[i];
  if (SafariController::Instance) SafariController::Instance->objectiveOkButton();
}

void GameController::FadeAnim() {
  if (!fade_Bg) return;
  // The object is activated first, so that "Play" reaches one that is switched on.
  fade_Bg->game_object().set_active(true);
  fade_Bg->call("Play");
}

void GameController::SwitchControls() {
  // True means first person, so this branch leaves it for third person and the other goes back.
  // The method is a toggle: a caller that wants a particular view must check the flag first, as
  // the objective's OK does.
  if (Is_Character_Or_FPs) {
    SetAllActive(Fps_Objects, false);
    // The body about to appear takes the pose of the one being left before it is activated, so the
    // player stays on the spot when the view changes.
    if (ThirdpersonPlayer_ && Fps_Player)
      ThirdpersonPlayer_->transform().set_pose(Fps_Player->transform().position(),
                                               Fps_Player->transform().rotation());
    if (Character_Objects.size() > 2 && Character_Objects[2] && ThirdpersonPlayer_)
      Character_Objects[2]->transform().set_local_euler_angles(
          ThirdpersonPlayer_->transform().local_euler_angles());
    SetAllActive(Character_Objects, true);
    Is_Character_Or_FPs = false;
    if (mini_map) mini_map->UpdatePlayer_Transform("chrt");
    if (CharacterSwitcher::Instance)
      CharacterSwitcher::Instance->characterChanged(PlayerControl::TPS, false);
    if (SwitchControl_Btn) SwitchControl_Btn->sprite = Gun_Image;
    Player_Updated_Info.raise("chrt");
    SetActive(Cross_Hair_Obj, false);
    if (PlayerHealthManager::Instance)
      PlayerHealthManager::Instance->Update_Player_Info(PlayerControl::TPS);
  } else {
    if (Fps_Player && ThirdpersonPlayer_) {
      const eng::Transform& from = ThirdpersonPlayer_->transform();
      Fps_Player->transform().set_pose(from.position(), from.rotation());
      // Written after the pose, the local angles have the last word: where the two parents are
      // turned differently, the local angles match and not the world rotation.
      Fps_Player->transform().set_local_euler_angles(from.local_euler_angles());
    }
    SetAllActive(Fps_Objects, true);
    SetAllActive(Character_Objects, false);
    Is_Character_Or_FPs = true;
    if (PlayerHealthManager::Instance)
      PlayerHealthManager::Instance->Update_Player_Info(PlayerControl::FPS);
    if (mini_map) mini_map->UpdatePlayer_Transform("fps");
    if (CharacterSwitcher::Instance)
      CharacterSwitcher::Instance->characterChanged(PlayerControl::FPS, false);
    if (SwitchControl_Btn) SwitchControl_Btn->sprite = Character_Image;
    Player_Updated_Info.raise("fps");
    SetActive(Cross_Hair_Obj, true);
  }
}

void GameController::SetGlobalVolume(float volume) {
  // Without an audio system the call does nothing.
  if (auto* audio = engine().find_service<eng::AudioSystem>()) audio->set_volume(volume);
}

void GameController::SetMinimapShown(bool shown) {
  if (mini_map) mini_map->game_object().set_active(shown);
}

void GameController::PauseAction() {
  // Not 0: routines waiting on game time still creep forward.
  engine().time().set_time_scale(0.00001f);
  SetActive(PauseDialogue, true);
  SetGlobalVolume(0.0f);
  // Comes last, when time is already slowed and the sound off.
  ShowGenericVideoAd();
}

void GameController::Resume() {
  // Time scale and volume go back to a fixed 1, not to what they were before the pause.
  engine().time().set_time_scale(1.0f);
  SetActive(PauseDialogue, false);
  SetGlobalVolume(1.0f);
}

void GameController::LoadHome() {
  // Time scale and volume belong to the engine, not to the scene. Leaving from the pause dialog
  // must reset both, or the next scene would open almost frozen and silent.
  engine().time().set_time_scale(1.0f);
  SetGlobalVolume(1.0f);
  SetActive(loading, true);
  engine().load_scene("Home");
  ShowGenericVideoAd();
}

void GameController::Refresh() {
  engine().time().set_time_scale(1.0f);
  SetGlobalVolume(1.0f);
  SetActive(loading, true);
  // The hunt being played again, safari or survival.
  engine().load_scene(engine().active_scene().name());
}

void GameController::loadLevel(std::string sceneName) {
  engine().load_scene(sceneName);
}

void GameController::Hide_Or_Display_Controlls() {
  if (Controls_On_Off) {
    SetActive(MAinCanvas, false);
    Controls_On_Off = false;
  } else {
    SetActive(MAinCanvas, true);
    Controls_On_Off = true;
  }
}

void GameController::HideAllControls() {
  SetActive(MAinCanvas, false);
  SetActive(GeneralCanvas, false);
  // Index 3 needs at least four entries; a shorter list is left as it is.
  if (Character_Objects.size() > 3) SetActive(Character_Objects[3], false);
}

bool GameController::BeginFailure() {
  // A won level cannot be lost any more, but a second failure passes. Character_Death depends on
  // that: it claims Failed at once, and its routine calls LevelFailed four seconds later, which
  // has to get through to show the dialog.
  if (ending_ == Ending::Completed) return false;
  ending_ = Ending::Failed;
  return true;
}

void GameController::SetEndingText(const ObjectRef& dialog, int childIndex,
                                   const std::string& key) {
  // The index picks the dialog's child that carries the label, on itself or below. A missing
  // dialog, child or label leaves the text unchanged.
  if (auto* label = TextOn(Child(dialog, childIndex))) ShowLocalized(*label, key);
}

void GameController::LevelFailed() {
  if (!BeginFailure()) return;
  HideAllControls();
  SetActive(FailDialogue, true);
  SetEndingText(FailDialogue, 2, "mission_failed");
  Level_End = true;
  start_routine(FailedRoutine());
}

void GameController::LevelFailedWater() {
  if (!BeginFailure()) return;
  SetActive(MAinCanvas, false);
  SetMinimapShown(false);
  SetActive(FailDialogue, true);
  // This ending writes to child 1, where the other endings use child 2.
  SetEndingText(FailDialogue, 1, "target_missed");
  start_routine(FailedRoutine());
}

void GameController::TimesUp() {
  if (!BeginFailure()) return;
  SetActive(MAinCanvas, false);
  SetActive(GeneralCanvas, false);
  if (Character_Objects.size() > 3) SetActive(Character_Objects[3], false);
  SetActive(FailDialogue, true);
  SetEndingText(FailDialogue, 2, "times_up");
  Level_End = true;
  start_routine(FailedRoutine());
}

eng::Routine GameController::FailedRoutine() {
  // Game time, so a pause holds the results back: at the pause's scale of 0.00001, two seconds
  // would last 200000 real ones.
  co_await eng::wait_seconds(2.0);
  auto& prefs = engine().prefs();
  prefs.set_string(PrefsKeys::LevelEnd, "GameOver");
  prefs.set_string(PrefsKeys::GameMode, huntMode);
  // Result and mode are written out before the load, so they are stored by the time the results
  // scene opens.
  prefs.flush();
  engine().load_scene("LevelComplet");
}

void GameController::Character_Death() {
  if (!BeginFailure()) return;
  // The switcher hears of the death before the "die" trigger is set and the controls go.
  if (CharacterSwitcher::Instance) CharacterSwitcher::Instance->playerDied();
  if (ThirdpersonPlayer_)
    if (auto* animator = ThirdpersonPlayer_->get_component<eng::Animator>())
      animator->set_trigger("die");
  HideAllControls();
  if (deathSound && All_Levels)
    if (auto* source = All_Levels->get_component<eng::AudioSource>())
      source->play_one_shot(deathSound);
  start_routine(DeathRoutine());
}

eng::Routine GameController::DeathRoutine() {
  // Leaves time for the death to play out. With the two seconds of FailedRoutine, the results load
  // six seconds after the death.
  co_await eng::wait_seconds(4.0);
  LevelFailed();  // nothing, if the level was won meanwhile
}

void GameController::LevelCompleted() {
  // Stricter than BeginFailure: the win needs an ending still open, so a failure already begun,
  // even a death whose dialog is not up yet, keeps it out, and a repeated call does nothing.
  if (ending_ != Ending::None) return;
  ending_ = Ending::Completed;
  Level_End = true;
  // The clock stops with the win: running out in the seven seconds before
  // the results, it would turn a won level into a lost one.
  if (Timer::Instance) Timer::Instance->stopTimer();
  if (SwitchControl_Btn) {
    SwitchControl_Btn->game_object().set_active(false);
    SwitchControl_Btn->set_enabled(false);
    if (SwitchControl_Btn_Btn) SwitchControl_Btn_Btn->set_enabled(false);
  }
  start_routine(CompletedRoutine());
}

eng::Routine GameController::CompletedRoutine() {
  // Counted from the win, the controls go at 2 s, the text appears at 4 s and the results load at
  // 7 s.
  co_await eng::wait_seconds(2.0);
  SetActive(MAinCanvas, false);
  SetAllActive(GeneralCanvas_Objects, false);
  SetMinimapShown(false);
  co_await eng::wait_seconds(2.0);
  // The win uses the failure dialog too; the text set next is what tells them apart.
  SetActive(FailDialogue, true);
  SetEndingText(FailDialogue, 2, "mission_completed");
  auto& prefs = engine().prefs();
  prefs.set_string(PrefsKeys::LevelEnd, "complete");
  prefs.set_string(PrefsKeys::GameMode, huntMode);
  prefs.flush();
  co_await eng::wait_seconds(3.0);
  engine().load_scene("LevelComplet");
}

void GameController::NextObjective_Message_Display() {
  SetActive(ObjectiveDialogue, true);
  if (eng::GameObject* second = Child(ObjectiveDialogue, 1)) second->set_active(false);
  // The label is on child 1 of the dialog's child 0, or below it. Child takes a Ref, hence the
  // wrapping of the inner result.
  if (auto* label = TextOn(Child(eng::Ref<eng::GameObject>(Child(ObjectiveDialogue, 0)), 1)))
    ShowLocalized(*label, "drive_ambulance_to_hospital");
  start_routine(HideObjectiveLater());
}

eng::Routine GameController::HideObjectiveLater() {
  co_await eng::wait_seconds(3.0);
  SetActive(ObjectiveDialogue, false);
}

void GameController::LevelPositions() {
  int index = -1;
  // The shared map's levels and their start places.
  // clang-format off
  switch (engine().prefs().get_int(PrefsKeys::Level)) {
    // Level 11, for example, gives index 0, so the player goes to fps_pos[0] and the vehicle to
    // jeep_pos[0]. A level not listed, such as 1 or 5, returns and moves nothing.
    case 2: case 6: case 11: case 16: index = 0; break;
    case 3: case 10: case 12: case 17: index = 1; break;
    case 4: case 7: case 13: case 18: index = 2; break;
    case 8: case 14: case 19: case 20: index = 3; break;
    default: return;
  }
  // clang-format on
  auto place = [](const ObjectRef& who, const ObjectRef& at) {
    // A missing object or start place skips that one move and leaves the others to go ahead.
    if (!who || !at) return;
    who->transform().set_position(at->transform().position());
    who->transform().set_local_euler_angles(at->transform().local_euler_angles());
  };
  // The default case has returned by now, so index is 0 to 3 and the cast cannot wrap. Players and
  // vehicle are checked separately, as either list may be shorter.
  if (static_cast<size_t>(index) < fps_pos.size()) {
    place(Fps_Main, fps_pos[index]);
    place(Fps_Player, fps_pos[index]);
    place(ThirdpersonPlayer_, fps_pos[index]);
  }
  if (static_cast<size_t>(index) < jeep_pos.size()) place(Jeep, jeep_pos[index]);
}

void GameController::setPlayerTransforms(const eng::Transform& target) {
  // Both bodies move, so the place holds whichever view is active now or switched to later.
  for (const ObjectRef& who : {Fps_Player, ThirdpersonPlayer_}) {
    if (!who) continue;
    who->transform().set_position(target.position());
    who->transform().set_local_euler_angles(target.local_euler_angles());
  }
}

void GameController::showVehicleDrivingHelp() {
  // The flag keeps repeated calls from scheduling the method again.
  if (!vehicleDrivingHelpOnceShown) invoke("showDrivingHelp", 1.0);
  vehicleDrivingHelpOnceShown = true;
}

void GameController::hideVehicleDrivingHelp() {
  // Within that second, this drops the call still waiting.
  cancel_invoke("showDrivingHelp");
  auto& prefs = engine().prefs();
  if (prefs.get_int(PrefsKeys::VehicleDrivedOnce) == 0) vehicleDrivingHelpOnceShown = false;
  prefs.set_int(PrefsKeys::VehicleDrivedOnce, 1);
}

void GameController::showDrivingHelp() {
  auto& prefs = engine().prefs();
  if (prefs.get_int(PrefsKeys::VehicleDrivedOnce) == 0)
    prefs.set_int(PrefsKeys::VehicleDrivedOnce, 1);
}

// The wait runs as a routine, so start returns at once and the animator comes on `time` seconds of
// game time later.
void GeneralDelay::start() {
  start_routine(Delay());
}

eng::Routine GeneralDelay::Delay() {
  co_await eng::wait_seconds(time);
  // Looked up after the wait, so what counts is the object and animator present then, not at the
  // start.
  if (obj)
    if (auto* animator = obj->get_component<eng::Animator>()) animator->set_enabled(true);
}
