#include "kits/fps/fps_weapon_switcher.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/ui/slider.h"
#include "kits/fps/fps_input.h"
#include "kits/fps/fps_movement.h"
#include "kits/fps/fps_weapon.h"
#include "kits/player/first_person_player.h"

namespace kit {

// Copies the settings and the grenade slot. currentWeapon stays -1 and `switching` stays false, so
// the copy makes its own first draw in start().
FpsWeaponSwitcher::FpsWeaponSwitcher(const FpsWeaponSwitcher& o)
    : Component(o),
      firstWeapon(o.firstWeapon),
      switchTime(o.switchTime),
      ammoGuiObjInstance(o.ammoGuiObjInstance),
      waterMuzzleFlashColor(o.waterMuzzleFlashColor),
      shadeColor(o.shadeColor),
      sunLightObj(o.sunLightObj),
      Crosshair(o.Crosshair),
      mainSlider(o.mainSlider),
      switchSound(o.switchSound),
      grenadeWeapon(o.grenadeWeapon) {}

// Only living children that carry an FpsWeapon take a slot: with a weapon, a lamp and a second
// weapon, the second weapon is slot 1. weapon_object() must use the same filter, or the numbers
// would disagree.
std::vector<eng::GameObject*> FpsWeaponSwitcher::weapons() const {
  std::vector<eng::GameObject*> out;
  for (eng::GameObject* c : game_object().children())
    if (!c->destroyed() && c->get_component<FpsWeapon>()) out.push_back(c);
  return out;
}

// Read several times a frame by the rig and the weapon: no list is built.
eng::GameObject* FpsWeaponSwitcher::weapon_object(int slot) const {
  if (slot < 0) return nullptr;
  // The countdown comes last in the condition, so only weapons lower it. For slot 1 the first
  // weapon takes it to 0 and the second one matches.
  for (eng::GameObject* c : game_object().children())
    if (!c->destroyed() && c->get_component<FpsWeapon>() && slot-- == 0) return c;
  return nullptr;
}

FpsWeapon* FpsWeaponSwitcher::weapon(int slot) const {
  eng::GameObject* o = weapon_object(slot);
  return o ? o->get_component<FpsWeapon>() : nullptr;
}

eng::GameObject* FpsWeaponSwitcher::CurrentWeaponObject() const {
  return weapon_object(currentWeapon);
}

void FpsWeaponSwitcher::start() {
  if (!player_) {
    for (eng::GameObject* o = game_object().parent(); o && !player_; o = o->parent())
      player_ = o->get_component_in_children<FirstPersonPlayer>(true);
    if (!player_) player_ = engine().find_object_of_type<FirstPersonPlayer>(true);
  }
  if (mainSlider) mainSlider->on_value_changed.add(this, &FpsWeaponSwitcher::SliderValueChanged);
  auto all = weapons();
  // Everything is switched off before a slot is chosen, so with no owned weapon all stay hidden
  // and currentWeapon remains -1 until update() finds one.
  for (eng::GameObject* w : all) w->set_active(false);
  int slot = firstWeapon;
  FpsWeapon* first = weapon(slot);
  // Falls back to the lowest owned slot: with firstWeapon 2 not owned and slots 1 and 3 owned,
  // slot 1 is drawn.
  if (!first || !first->haveWeapon) {
    slot = -1;
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      if (weapon(i)->haveWeapon) {
        slot = i;
        break;
      }
  }
  if (slot >= 0) draw(slot);
}

void FpsWeaponSwitcher::draw(int slot) {
  auto all = weapons();
  // Checked again here because children can disappear during the wait in SwitchRoutine().
  if (slot < 0 || slot >= static_cast<int>(all.size())) return;
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (i != slot) all[i]->set_active(false);
  all[slot]->set_active(true);
  currentWeapon = slot;
  if (player_ && player_->movement) player_->movement->hideWeapon = false;
  // Comes last, when the weapon is active, is already the current one and is no longer hidden.
  if (FpsWeapon* w = weapon(slot)) w->InitializeWeapon();
}

int FpsWeaponSwitcher::next_slot() const {
  auto all = weapons();
  int n = static_cast<int>(all.size());
  // Tries the other slots once, wrapping around: with 3 weapons and slot 2 current it looks at 0,
  // then 1. With a single weapon the loop does not run and the result is -1.
  for (int step = 1; step < n; ++step) {
    int i = ((currentWeapon < 0 ? -1 : currentWeapon) + step) % n;
    if (i < 0) i += n;
    FpsWeapon* w = weapon(i);
    if (w && w->haveWeapon && w->cycleSelect && i != currentWeapon) return i;
  }
  return -1;
}

void FpsWeaponSwitcher::NextWeapon() {
  // Must run before the switch, since ResetScope() sends zoom level 0 to whichever weapon is
  // current.
  HideScope();
  ResetScope();
  int slot = next_slot();
  if (slot >= 0) SelectWeapon(slot);
}

bool FpsWeaponSwitcher::SelectWeapon(int slot) {
  if (switching || throwing() || slot == currentWeapon) return false;
  FpsWeapon* w = weapon(slot);
  if (!w || !w->haveWeapon) return false;
  if (player_ && player_->dead) return false;
  if (CurrentWeaponObject()) {
    // The scope belongs to the weapon being put away.
    HideScope();
    ResetScope();
  }
  start_routine(SwitchRoutine(slot));
  return true;
}

eng::Routine FpsWeaponSwitcher::SwitchRoutine(int slot) {
  switching = true;
  switchSlot_ = slot;
  if (switchSound)
    if (auto* source = game_object().get_component<eng::AudioSource>())
      source->play_one_shot(switchSound, 0.7f);
  float half = std::isfinite(switchTime) && switchTime > 0.0f ? switchTime * 0.5f : 0.0f;
  // The current weapon goes down (the sights lower the holder while switching)...
  if (CurrentWeaponObject() && half > 0.0f) co_await eng::wait_seconds(half);
  // ...and the new one comes up; it is drawn (InitializeWeapon) while
  // `switching` is still set, so it plays its draw.
  draw(slot);
  if (half > 0.0f) co_await eng::wait_seconds(half);
  switching = false;
}

// The press toggles what the player sees: a hidden scope (at the start, or
// put away by a weapon switch or a kill shot) comes up at once, a shown one
// goes away with its zoom.
bool FpsWeaponSwitcher::ScopeShown() const {
  if (Crosshair) return Crosshair->active_self();
  if (mainSlider) return mainSlider->game_object().active_self();
  return scopeShown_;
}

void FpsWeaponSwitcher::ScopeButton() {
  FpsWeapon* w = CurrentWeapon();
  if (!w || !w->isSniper) return;
  if (ScopeShown()) {
    HideScope();
    ResetScope();
  } else {
    if (Crosshair) Crosshair->set_active(true);
    if (mainSlider) mainSlider->game_object().set_active(true);
    scopeShown_ = true;
  }
}

void FpsWeaponSwitcher::SliderValueChanged(float value) {
  // Converting NaN or an out-of-range infinity to int is undefined, so such values are dropped.
  // Others are cut towards zero: 2.9 selects level 2.
  if (!std::isfinite(value)) return;
  if (FpsWeapon* w = CurrentWeapon()) w->ZooMvalue(static_cast<int>(std::trunc(value)));
}

void FpsWeaponSwitcher::ResetScope() {
  if (FpsWeapon* w = CurrentWeapon()) w->ZooMvalue(0);
  // The weapon was already told directly, which also works without a slider; a notifying set would
  // call SliderValueChanged() and tell it again.
  if (mainSlider) mainSlider->set_value_without_notify(0.0f);
}

void FpsWeaponSwitcher::HideScope() {
  if (Crosshair) Crosshair->set_active(false);
  if (mainSlider) mainSlider->game_object().set_active(false);
  scopeShown_ = false;
}

// A rig put away (the player takes another body) takes its scope with it,
// and stops the switch and the throw routines where they were: the switch
// is finished now and a throw is called off with the weapon it started from
// back in hand, so the hunter comes back neither locked in a switch nor
// throwing on his own.
void FpsWeaponSwitcher::on_disable() {
  HideScope();
  ResetScope();
  int slot = -1;
  if (switching) slot = switchSlot_;
  if (throwing()) {
    if (!returning_) slot = throwReturnSlot_;
    throwReturnSlot_ = kNoThrow;
    returning_ = false;
    pullGrenadeState = grenadeThrownState = offhandThrowActive = false;
  }
  switching = false;
  if (slot >= 0 && slot != currentWeapon && weapon(slot)) draw(slot);
}

bool FpsWeaponSwitcher::StartOffhandThrow() {
  if (switching || throwing() || (player_ && player_->dead)) return false;
  FpsWeapon* grenade = weapon(grenadeWeapon);
  if (!grenade || !grenade->haveWeapon || !grenade->CanThrowNow()) return false;
  pullGrenadeState = true;
  // With the grenade already in hand the key only pulls the pin.
  if (grenadeWeapon == currentWeapon) return true;
  HideScope();
  ResetScope();
  throwReturnSlot_ = currentWeapon >= 0 ? currentWeapon : -1;
  returning_ = false;
  grenadeThrownState = false;
  // Drawn outside a switch, so it comes up at once, without its own draw;
  // the flag then marks the throw for the grenade and for the weapon that
  // comes back after it.
  offhandThrowActive = false;
  draw(grenadeWeapon);
  offhandThrowActive = true;
  return true;
}

void FpsWeaponSwitcher::offhand_throw_step(bool grenade_hold) {
  const bool press = grenade_hold && !grenadeKeyWas_;
  grenadeKeyWas_ = grenade_hold;
  if (!throwing()) {
    if (press) StartOffhandThrow();
    return;
  }
  if (returning_) {
    if (switching) return;
    throwReturnSlot_ = kNoThrow;
    returning_ = false;
    grenadeThrownState = false;
    return;
  }
  if (!grenadeThrownState) return;
  // The grenade is away: the weapon that was in hand comes back.
  pullGrenadeState = false;
  FpsWeapon* back = weapon(throwReturnSlot_);
  if (back && back->haveWeapon) {
    returning_ = true;
    start_routine(SwitchRoutine(throwReturnSlot_));
  } else {
    offhandThrowActive = false;
    grenadeThrownState = false;
    throwReturnSlot_ = kNoThrow;
  }
}

void FpsWeaponSwitcher::update() {
  if (!player_ || !player_->input || player_->dead) return;
  FpsInput& in = *player_->input;
  in.refresh();
  if (in.scopePress) ScopeButton();
  offhand_throw_step(in.grenadeHold);
  if (switching || throwing()) return;
  // Empty-handed with a weapon owned (one given after start): draw it.
  if (!CurrentWeapon())
    for (int i = 0; i < static_cast<int>(weapons().size()); ++i)
      if (FpsWeapon* w = weapon(i); w && w->haveWeapon) {
        currentWeapon = -1;
        SelectWeapon(i);
        return;
      }
  if (in.selectWeaponPress >= 0 && in.selectWeaponPress != currentWeapon) {
    HideScope();
    ResetScope();
    SelectWeapon(in.selectWeaponPress);
  } else if (in.nextWeaponPress) {
    NextWeapon();
  }
}

}  // namespace kit
