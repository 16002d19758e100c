// The level controller of the gameplay scenes: the objective and tutorial
// dialogs, pause, the switch between the first-person hunter and the
// third-person character, and the three endings of a level (failed, time up,
// completed), each of which waits, records the ending in the store and loads
// the results scene "LevelComplet".
//
// The first ending holds. A won level stays won: a blow, a failure or the
// clock in the seconds before the results changes nothing (the hunter who
// downs the last target and is gored while the results come has still won).
// A failed or timed-out level is not won by a kill that comes after (a
// shot still flying when the clock ran out). Failures may follow each
// other (a death ends in LevelFailed); each writes "GameOver". Every wait
// is in scaled game time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/GameTypes.h"

namespace eng {
class Camera;
namespace ui {
class Button;
class Image;
struct Sprite;
}  // namespace ui
}  // namespace eng
namespace kit {
class Minimap;
}

class GameController : public eng::Component {
 public:
  using ObjectRef = eng::Ref<eng::GameObject>;

  static GameController* Instance;
  // Raised with "fps" or "chrt" whenever control switches.
  static eng::Event<const std::string&> Player_Updated_Info;
  // Set once the level has failed, timed out or completed; the next scene's
  // controller does not clear it.
  static bool Level_End;

  ObjectRef PauseDialogue;
  ObjectRef MAinCanvas;
  ObjectRef GeneralCanvas;
  // 4th child: the objective text; 1st child's 2nd child: a message text.
  ObjectRef ObjectiveDialogue;
  eng::Ref<eng::ui::Button> ObjectiveDialogue_Ok_Btn;
  // 3rd child: the ending text; 2nd child: the target-missed text.
  ObjectRef FailDialogue;
  ObjectRef Tutorial;
  std::vector<ObjectRef> GeneralCanvas_Objects;
  std::vector<ObjectRef> Fps_Objects;
  // Element 2 takes the character's local angles on a switch to it;
  // element 3 is hidden with the controls.
  std::vector<ObjectRef> Character_Objects;
  ObjectRef Jeep;
  ObjectRef Jeep_Character;
  // The fade played when play begins: shown, then told "Play" by name.
  eng::Ref<eng::Component> fade_Bg;
  ObjectRef Fps_Player;
  ObjectRef ThirdpersonPlayer_;
  ObjectRef Fps_Main;
  std::vector<ObjectRef> fps_pos;
  std::vector<ObjectRef> jeep_pos;
  eng::Ref<eng::ui::Image> SwitchControl_Btn;
  std::shared_ptr<const eng::ui::Sprite> Gun_Image;
  std::shared_ptr<const eng::ui::Sprite> Character_Image;
  ObjectRef JeepMini_Map;
  eng::Ref<kit::Minimap> mini_map;
  ObjectRef All_Levels;
  ObjectRef Cross_Hair_Obj;
  std::shared_ptr<const eng::AudioClip> deathSound;
  bool Is_Character_Or_FPs = false;
  ObjectRef loading;
  std::vector<eng::Ref<eng::Camera>> cameraAfterObjective;
  // Recorded in "GameMode" with every ending: the results screen leads
  // back into the hunt the ending came from.
  std::string huntMode = "safari";

  // Declared by the scene data; nothing reads them.
  float reloading_time = 0.0f;
  int current_toturial_index = 0;
  PlayerControl currentPlayerControl = PlayerControl::FPS;
  bool weatherSelectionHelpOnceShown = false;

  // Entry points of the other subsystems.
  void LevelFailed();
  void LevelFailedWater();
  void Character_Death();
  void TimesUp();
  void LevelCompleted();
  // True once the level is won: the hunt is over and no blow lands any more
  // (the results come a few seconds later).
  bool LevelWon() const { return ending_ == Ending::Completed; }
  // The same for the scene's level controller, false when there is none.
  static bool HuntWon() { return Instance && Instance->LevelWon(); }
  void showObjective(std::string text);
  // showObjective with the text of `key`, kept in the player's language.
  void showLocalizedObjective(const std::string& key);
  void Tutorial_Or_Objective_Dialogue();
  void setPlayerTransforms(const eng::Transform& target);
  void EnableObjectiveOk_Btn(bool interactable);

  // Bound to the scene's buttons.
  void ObjectiveDialogueOk_Button_Click();
  void Toturial_Ok_Butten();
  void SwitchControls();
  void PauseAction();
  void Resume();
  void LoadHome();
  void Refresh();
  void Hide_Or_Display_Controlls();
  void HideAllControls();
  void loadLevel(std::string sceneName);
  void NextObjective_Message_Display();
  void LevelPositions();
  void showVehicleDrivingHelp();
  void hideVehicleDrivingHelp();
  void showDrivingHelp();
  void FadeAnim();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  eng::Routine FailedRoutine();
  eng::Routine DeathRoutine();
  eng::Routine CompletedRoutine();
  eng::Routine HideObjectiveLater();
  void SetEndingText(const ObjectRef& dialog, int childIndex, const std::string& key);
  void SetGlobalVolume(float volume);
  void SetMinimapShown(bool shown);
  // Whether a failure may begin (not after a win); marks the level failed.
  bool BeginFailure();

  eng::Ref<eng::ui::Button> SwitchControl_Btn_Btn;
  bool Controls_On_Off = false;
  std::vector<float> cameraFars;
  bool vehicleDrivingHelpOnceShown = false;
  enum class Ending { None, Failed, Completed };
  Ending ending_ = Ending::None;
};

// Switches an animation controller on after a delay.
class GeneralDelay : public eng::Component {
 public:
  eng::Ref<eng::GameObject> obj;
  float time = 0.0f;

 protected:
  void start() override;

 private:
  eng::Routine Delay();
};
