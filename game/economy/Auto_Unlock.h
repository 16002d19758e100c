// Unlocks one chosen item by itself, without a dialog, as soon as the
// wallet can pay for it (0.2 s after the screen starts).
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng::ui {
class Text;
}
class Items_;

class Auto_Unlock : public eng::Component {
 public:
  eng::Ref<Items_> item_;
  eng::Ref<eng::GameObject> onlyUseSnipperText;    // shown when the check runs
  eng::Ref<eng::GameObject> AllItems;              // hidden after an unlock
  eng::Ref<eng::GameObject> Auto_Unlock_dialogue;  // shown after it
  eng::Ref<eng::ui::Text> currency_text;           // the new balance

 protected:
  void start() override;

 private:
  eng::Routine Check();
};
