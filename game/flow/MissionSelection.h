// The level selection screen ("LevelSelection2"): the level buttons in pages
// of eight, locks on the levels beyond the unlocked count, the picture and
// the localized description of the chosen level. The chosen level goes to
// the store as "Level" for the hunt; unlocking itself happens on the results
// screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class PrefsStore;
}

namespace eng::ui {
class Button;
class Image;
class Text;
class Toggle;
struct Sprite;
}  // namespace eng::ui

// The results screen's Next hands the level selection the next hunt here
// (already stored as "Level"): the next opening shows that level's page
// with the level chosen, instead of the first. One opening uses it up, so
// the menu's Play still opens on level 1.
struct NextLevelChoice : eng::Service {
  int level = 0;  // from 1; 0: none
};

class MissionSelection : public eng::Component {
 public:
  // One level's entry, in level order.
  struct LevelObject {
    // Carries a toggle; its 4th child is the lock icon, its 5th a marker.
    eng::Ref<eng::GameObject> levelBtn;
    std::shared_ptr<const eng::ui::Sprite> levelImage;
    std::string levelDescription;
    std::string localizedLevelDescription;  // localization key
    // False for a level the level file refused: it stays locked whatever
    // is unlocked, and choosing it chooses nothing.
    bool available = true;
  };

  std::shared_ptr<const eng::AudioClip> clickSound;
  eng::Ref<eng::GameObject> loadingImage;
  eng::Ref<eng::ui::Image> levelImage;
  eng::Ref<eng::ui::Text> levelDescriptionText;
  // Optional: the chosen level's title, from the "level_title" text with
  // {0} standing for its number.
  eng::Ref<eng::ui::Text> levelTitleText;
  int unlocking_no = 0;
  int levelChunksNumbers = 8;
  std::vector<LevelObject> levelObjects;
  eng::Ref<eng::ui::Button> upButton;
  eng::Ref<eng::ui::Button> bottomButton;

  // Locks the levels from `num` on (counted from 1) and every unavailable one.
  void unlockLevels(int num);
  // The same locks and markers on any row of level cards (the "Levels"
  // screen's too).
  static void ShowLocks(const std::vector<LevelObject>& levels, int num);
  // Levels 1..this are open: the stored count, put back within 1..20 in
  // the store when it is not.
  static int OpenLevels(eng::PrefsStore& prefs);
  // Bound to every level toggle with its index from 0.
  void myBtnUpFunctions(int btn);
  void bottomBtnPressed();
  void upButtonPressed();
  void Back_Butten();
  void BackButton_OnClickListener();
  void nextButtonPressed();

  int currentPage() const { return currentLevelBtnIndex; }

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  eng::ui::Toggle* ToggleOf(int i) const;
  void ShowLevel(int i);
  void ShowPageButtons();

  int currentLevelBtnIndex = 0;
};
