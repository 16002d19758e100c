// The weapon selection screen ("CarChooseScene"): the weapons one at a time
// (their Weaponinfo objects under `Charactercontainer`), with the shown
// one's name, price and power, range and damage bars, previous and next
// buttons that stop at either end, and play, which starts the hunt with the
// shown weapon in the hunter's hands.
//
// On the weapon showroom the carousel (CarSelectionScript) pages, plays
// and goes back; this screen follows it (ShowWeapon) as the read-out of the
// weapon on show, so both always name the same weapon.
//
// A weapon still locked shows its lock and price in place of play; its
// store item opens the wallet's unlock dialog (coins or a rewarded video).
// Play on a locked weapon opens that dialog and stores nothing.
//
// The choice goes to the store as "SelectedCArsIndex" (the weapon's
// Number) and "SelectedCArs" (its store item's object name), flushed; the
// hunt reads the index. The screen opens on the stored choice while it is
// still an unlocked weapon of the list, else on `defaultWeapon`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

class Weaponinfo;

class Weaponselection : public eng::Component {
 public:
  // The first screen created while none lives.
  static Weaponselection* Instance;
  // Raised when the shown weapon changes (each Weaponinfo listens).
  static eng::Event<> Change;
  // The shown weapon: an index into `Weapons`.
  static int selected_weapon;

  eng::Ref<eng::GameObject> promptPanel;
  eng::Ref<eng::ui::Text> promptText;
  eng::Ref<eng::GameObject> Next;         // the play button
  eng::Ref<eng::GameObject> priceobject;  // shown for a locked weapon
  eng::Ref<eng::ui::Text> price;          // hidden for a weapon that has no price
  // Optional: over the price, "Unlock" for coins, "Watch a video" for a
  // weapon without a price (unlocked by a rewarded video).
  eng::Ref<eng::ui::Text> priceCaption;
  eng::Ref<eng::ui::Text> Nametext;
  eng::Ref<eng::ui::Image> Lock;  // enabled for a locked weapon
  eng::Ref<eng::GameObject> Charactercontainer;
  eng::Ref<eng::ui::Image> Power;
  eng::Ref<eng::ui::Image> Range;
  eng::Ref<eng::ui::Image> Damage;
  eng::Ref<eng::GameObject> Loading_image;
  // Every Weaponinfo under Charactercontainer, in scene order; collected
  // when the screen wakes.
  std::vector<eng::Ref<Weaponinfo>> Weapons;

  // Shown when nothing usable is stored (the free sniper).
  int defaultWeapon = 0;
  std::shared_ptr<const eng::AudioClip> clickSound;
  // Seconds from play to the hunt's load, with the loading overlay up.
  float playDelay = 0.4f;

  // Bound to the buttons.
  void next_button();
  void pre_button();
  void play();
  void Back_Btn();
  void ClosePrompt();
  // The shown weapon's store item: opens the wallet's dialog for it.
  void Unlock_Btn();

  // Shows weapon `index` (the carousel's), as paging to it would.
  void ShowWeapon(int index);

  void Createprompt(const std::string& message);
  Weaponinfo* GetCurrentSelectedWeapon() const;
  void fill_current_weapon_att();
  // Play for an unlocked weapon; the lock, the price and the store item for
  // a locked one.
  void next_buy_lock();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_enable() override;
  void update() override;
  void on_destroy() override;

 private:
  eng::Routine PlayRoutine();
  void Click();
  bool Usable(int index) const;

  bool shownUnlocked_ = false;  // what next_buy_lock last showed
  bool started_ = false;
  bool loading_ = false;
};
