/*
 * Lets the player page through the weapons, shows the current one's name, price and bars, and
 * stores the choice before loading the game scene. All of it works from the static
 * selected_weapon: a button changes the index, Change makes the weapon objects show or hide
 * themselves, then the texts, bars and lock view are refreshed. awake has to fill Weapons and
 * settle the index before the rest can use them. Unlocking is left to the weapon's Items_, and
 * update picks up the result.
 */
#include "game/economy/Weaponselection.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"
#include "game/economy/Weaponinfo.h"
#include "game/flow/PrefsKeys.h"
#include "game/presentation/LocalizedText.h"

Weaponselection* Weaponselection::Instance = nullptr;
eng::Event<> Weaponselection::Change;
int Weaponselection::selected_weapon = 0;

namespace {

void SetActive(const eng::Ref<eng::GameObject>& object, bool on) {
  if (object) object->set_active(on);
}

}  // namespace

const eng::MethodTable* Weaponselection::methods() const {
  static const eng::MethodTable table{
      {"next_button", &Weaponselection::next_button},
      {"pre_button", &Weaponselection::pre_button},
      {"play", &Weaponselection::play},
      {"Back_Btn", &Weaponselection::Back_Btn},
      {"ClosePrompt", &Weaponselection::ClosePrompt},
      {"Unlock_Btn", &Weaponselection::Unlock_Btn},
      {"fill_current_weapon_att", &Weaponselection::fill_current_weapon_att},
      {"next_buy_lock", &Weaponselection::next_buy_lock},
  };
  return &table;
}

// Before any start of the load: the weapons learn which one to show from
// selected_weapon when they start.
void Weaponselection::awake() {
  if (!Instance) {
    Instance = this;
    eng::log::info("Weaponselection: {}", game_object().name());
  }
  // The index into this list is compared with each Weaponinfo's own Number, and play stores that
  // Number to be read back as an index. The container must therefore yield the weapons in Number
  // order, starting from 0.
  Weapons.clear();
  if (Charactercontainer)
    for (Weaponinfo* w : Charactercontainer->get_components_in_children<Weaponinfo>(true))
      Weapons.push_back(w);
  // The store can be edited by hand or come from another build: an index
  // off the list, or a weapon not unlocked, opens on the default instead.
  const eng::PrefsStore& prefs = engine().prefs();
  const int stored = prefs.get_int(PrefsKeys::SelectedCArsIndex, defaultWeapon);
  // The inner max keeps the upper bound at 0 or more, since std::clamp needs low <= high. With 5
  // weapons and a default of 9 the screen opens on 4; with none it gets 0, which
  // GetCurrentSelectedWeapon answers with null.
  selected_weapon = Usable(stored) ? stored
                                   : std::clamp(defaultWeapon, 0,
                                                std::max(0, static_cast<int>(Weapons.size()) - 1));
}

void Weaponselection::start() {
  fill_current_weapon_att();
  next_buy_lock();
  started_ = true;
}

void Weaponselection::on_enable() {
  // Before start has run there is nothing to refresh, as start does it itself; later enables pick
  // up an unlock made while the screen was off.
  if (started_) next_buy_lock();
}

// An unlock made in the wallet's dialog shows at once: play takes the
// place of the lock on the frame after.
void Weaponselection::update() {
  // next_buy_lock stores the state it shows, so the mismatch ends with one refresh instead of
  // repeating each frame.
  if (Weaponinfo* w = GetCurrentSelectedWeapon(); w && w->IsUnlocked() != shownUnlocked_)
    next_buy_lock();
}

void Weaponselection::on_destroy() {
  if (Instance == this) Instance = nullptr;
}

bool Weaponselection::Usable(int index) const {
  if (index < 0 || index >= static_cast<int>(Weapons.size())) return false;
  const Weaponinfo* w = Weapons[static_cast<size_t>(index)].get();
  return w && w->IsUnlocked();
}

Weaponinfo* Weaponselection::GetCurrentSelectedWeapon() const {
  if (selected_weapon < 0 || selected_weapon >= static_cast<int>(Weapons.size())) return nullptr;
  return Weapons[static_cast<size_t>(selected_weapon)].get();
}

void Weaponselection::fill_current_weapon_att() {
  const Weaponinfo* w = GetCurrentSelectedWeapon();
  if (!w) return;
  const weaponattribute& a = w->weaponattribute;
  if (Nametext) ShowLocalized(*Nametext, a.Name);
  if (price) {
    price->set_text(wallet::Format(a.price));
    // A weapon without a positive price hides the amount, and its caption below offers the video
    // instead.
    price->game_object().set_active(a.price > 0.0f);
  }
  if (priceCaption)
    ShowLocalized(*priceCaption, a.price > 0.0f ? "weapon_unlock" : "weapon_watch_video");
  // Bars read 0..100; anything the data gets wrong stays inside the bar.
  auto fill = [](const eng::Ref<eng::ui::Image>& bar, float value) {
    // A value of 75 fills 0.75 of the bar, 130 fills it whole and -10 leaves it empty.
    if (bar) bar->set_fill_amount(std::clamp(value / 100.0f, 0.0f, 1.0f));
  };
  fill(Power, a.power);
  fill(Range, a.range);
  fill(Damage, a.damage);
}

void Weaponselection::next_button() {
  // The size is cast before the subtraction: with an empty list, unsigned 0 - 1 would wrap to a
  // huge number and let the index run off. At the last weapon the index stays put, but the press
  // still clicks.
  if (selected_weapon < static_cast<int>(Weapons.size()) - 1) {
    ++selected_weapon;
    Change.raise();
    fill_current_weapon_att();
  }
  Click();
  next_buy_lock();
}

void Weaponselection::pre_button() {
  if (selected_weapon > 0) {
    --selected_weapon;
    Change.raise();
    fill_current_weapon_att();
  }
  Click();
  next_buy_lock();
}

void Weaponselection::ShowWeapon(int index) {
  // An index off the list changes nothing, so the weapon on show stays.
  if (index < 0 || index >= static_cast<int>(Weapons.size())) return;
  selected_weapon = index;
  Change.raise();
  fill_current_weapon_att();
  next_buy_lock();
}

void Weaponselection::next_buy_lock() {
  const Weaponinfo* w = GetCurrentSelectedWeapon();
  // With no current weapon this is false, and the tests on w below then switch the price and lock
  // off as well as Next.
  const bool unlocked = w && w->IsUnlocked();
  shownUnlocked_ = unlocked;
  SetActive(Next, unlocked);
  SetActive(priceobject, w && !unlocked);
  if (Lock) Lock->set_enabled(w && !unlocked);
}

void Weaponselection::Unlock_Btn() {
  Weaponinfo* w = GetCurrentSelectedWeapon();
  if (!w || w->IsUnlocked()) return;
  // Button_Click plays its own click, so Click is needed only for a weapon without a store item.
  if (w->item)
    w->item->Button_Click();  // the price asked, or the video offered
  else
    Click();
}

void Weaponselection::Createprompt(const std::string& message) {
  if (promptText) promptText->set_text(message);
  SetActive(promptPanel, true);
}

void Weaponselection::ClosePrompt() {
  SetActive(promptPanel, false);
}

void Weaponselection::play() {
  Weaponinfo* w = GetCurrentSelectedWeapon();
  // loading_ stays set once a choice is made, so a second press during the delay cannot start a
  // second load.
  if (!w || loading_) return;
  if (!w->IsUnlocked()) {
    // Offered only for an unlocked weapon; a press that gets here anyway
    // (a script, a stale frame) asks to unlock it instead.
    eng::log::info("Weaponselection: {} is locked", w->game_object().name());
    Unlock_Btn();
    return;
  }
  eng::PrefsStore& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::SelectedCArsIndex, w->Number);
  prefs.set_string(PrefsKeys::SelectedCArs, w->game_object().name());
  // Written out before the scene change, so the choice is already stored when the game scene
  // loads.
  prefs.flush();
  eng::log::info("Weaponselection: chose {} ({})", w->game_object().name(), w->Number);
  Click();
  loading_ = true;
  start_routine(PlayRoutine());
}

eng::Routine Weaponselection::PlayRoutine() {
  // Shown before the wait, so the loading image covers the whole of playDelay.
  SetActive(Loading_image, true);
  co_await eng::wait_seconds(playDelay);
  engine().load_scene("GamePlay");
}

void Weaponselection::Back_Btn() {
  Click();
  SetActive(Loading_image, true);
  engine().load_scene("Garage");
}

void Weaponselection::Click() {
  if (!clickSound) return;
  // The click plays through the main camera's audio source; without a camera or a source on it the
  // press is silent.
  if (eng::GameObject* camera = engine().find_with_tag("MainCamera"))
    if (auto* voice = camera->get_component<eng::AudioSource>()) voice->play_one_shot(clickSound);
}
