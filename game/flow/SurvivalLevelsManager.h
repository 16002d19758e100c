// The survival hunt's controller. Every level of a survival scene is a
// prepared object (its ground, its "Flesh" animals, one or more objective
// objects, Levels_Objectives); the manager switches on the one the player
// chose, keeps one kill counter per kind, fills the objective panel (rows
// with their target and count texts, the objective text, the panel's size)
// and plays the animals' hit and death sounds.
//
// A kill is reported by the dead animal's scene object name: the first kind
// word found in it decides the kind (the words are tried in a fixed order,
// so "LionSV_lioness" is a lion). Deer, giraffe and zebra are counted only
// up to the shown objective's target; every other kind without limit. Every
// counted kill is announced through ObjectiveType_Name_Event, which the
// objective on show listens to. Counters never reset within a level, also
// not when one objective hands over to the next.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/animals/SurvivalReports.h"
#include "game/common/GameTypes.h"

namespace eng {
class Animation;
class AudioSource;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace eng
class GameController;
class Levels_Objectives;

// The kill event's listener type: the kind's event name and its counter.
using ObjectiveType_dele = std::function<void(const std::string& ObjectiveName, int counter)>;

class SurvivalLevelsManager : public SurvivalReports {
 public:
  using ObjectRef = eng::Ref<eng::GameObject>;
  using TextRef = eng::Ref<eng::ui::Text>;
  using Clip = std::shared_ptr<const eng::AudioClip>;

  // Raised on every counted kill with the kind's event name ("Deers",
  // "Lion", "Heyna" …) and its counter.
  static eng::Event<const std::string&, int> ObjectiveType_Name_Event;

  int total_Deer_Hunt = 0, total_giraffe_Hunt = 0, total_zebra_Hunt = 0, total_lion_Hunt = 0,
      total_lioness_Hunt = 0, total_cheetah_Hunt = 0, total_tiger_Hunt = 0, total_buffalo_Hunt = 0,
      total_hipo_Hunt = 0, total_gorilla_Hunt = 0, total_dino_Hunt = 0, total_stego_Hunt = 0,
      total_elephant_Hunt = 0, total_heyna_Hunt = 0;

  // Level objects: element n - 1 is level n.
  std::vector<ObjectRef> AllLevels;
  // The store key of the chosen level (from 1).
  std::string levelKey = "Level";

  // Per kind, the panel's target and kill-count texts.
  TextRef Target_deer_t, Total_deer_t, Target_giraffe_t, Total_giraffe_t, Target_zebra_t,
      Total_zebra_t, Target_lion_t, Total_lion_t, Target_lioness_t, Total_lioness_t,
      Target_cheetah_t, Total_cheetah_t, Target_tiger_t, Total_tiger_t, Target_buffalo_t,
      Total_buffalo_t, Target_hipo_t, Total_hipo_t, Target_elephant_t, Total_elephant_t,
      Target_gorilla_t, Total_gorilla_t, Target_DIon_t, Total_Dino_t, Target_Stego_t, Total_Stego_t,
      Target_heyna_t, Total_heyna_t;
  // Per kind, the panel row (the icon with its two texts).
  ObjectRef Deer_Iocn, Zebra_Iocn, Giraffe_Iocn, Lion_Iocn, Lioness_Iocn, Buffalo_Iocn,
      Cheetah_Iocn1, Tiger_Iocn, Gorrila_Iocn, dinoicon, stegoicon, Hipo_Iocn, Heyna_Iocn,
      Elephant_Iocn;
  // Panel slots 1 to 5, where the objectives move the rows.
  std::vector<ObjectRef> icon_Pos;
  eng::Ref<GameController> game_Controller;
  // Receives the objective's text (its msg, a language key).
  TextRef ObjectiveDialogue_text;
  // The fade, with its clip "fadeAnimation".
  eng::Ref<eng::Animation> fade_Anim;

  // Death and hit sounds (Elephant_Sound, Hipo_Sound and Dinasour are
  // declared by the scene and never played).
  Clip deer_Sound, Bear_Sound, Stag_Sound, Zebra_Sound, Elephant_Sound, Buffalo_Sound,
      leoLioness_Sound, Hipo_Sound, coughr_Sound, tiger1_Sound, tiger2_Sound, Giraffe_Sound,
      EleHipo_Sound, Dinasour, Gethit1, Gethit2;
  eng::Ref<eng::AudioSource> audio;
  // The panel's background.
  eng::Ref<eng::ui::RectTransform> Quest_Bg;

  // Reports of the "Flesh" animals.
  void Update_Hunting_Status(const std::string& obj_Name) override;
  void Play_DeathSound(const std::string& namee) override;
  void Play_Get_HitSound(const std::string& namee) override;

  // Shows `objective`'s rows, targets, counts and text, and sizes the panel.
  void Level_wise_Targets(Levels_Objectives& objective);
  // Shows the fade and plays its clip at `speed`.
  void FadeAnim(float speed);
  void Enable_MiniMaps_All_Animals();

  // The objective on show, none before the first one starts.
  Levels_Objectives* levels_objectives() const;

  // The kind a dead animal's object name counts for: the first kind word in
  // it, in the order the counters try them; none without one.
  static std::optional<SurvivalKind> KindOfName(std::string_view objectName);
  // The kill event's name of a kind ("Deers", "Heyna" …).
  static std::string_view EventName(SurvivalKind kind);
  // The kind's counter, target text, count text and panel row.
  int& Kills(SurvivalKind kind);
  int Kills(SurvivalKind kind) const;
  eng::ui::Text* TargetText(SurvivalKind kind) const;
  eng::ui::Text* TotalText(SurvivalKind kind) const;
  eng::GameObject* Icon(SurvivalKind kind) const;

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  void PlayOnce(const Clip& clip);

  eng::Ref<Levels_Objectives> levels_objectives_obj;
};
