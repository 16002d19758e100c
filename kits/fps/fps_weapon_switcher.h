// The hunter's weapons: objects under the weapon holder ("Weapons"), one
// active at a time. The switcher draws the first owned weapon at start,
// cycles with the next-weapon input (wheel forward, the pad's right, the
// on-screen button) or picks a slot by number, holsters the current one
// (`switching` while it does) and calls InitializeWeapon() on the one it
// draws. It also carries the sniper scope's controls: the overlay
// `Crosshair`, the zoom slider `mainSlider` and their reset.
//
// The off-hand throw: the grenade key (held) takes the grenade weapon
// (`grenadeWeapon`) into the hand without putting the current one through
// its holster, pulls the pin while the key is held and lets go when it is
// released; once the grenade is away (`grenadeThrownState`, set by the
// grenade weapon) the weapon that was in hand comes back with a shortened
// draw. `offhandThrowActive` is set from the grenade's draw until that
// weapon is back; `pullGrenadeState` while the key still holds the pin.
//
// Weapons are found among the holder's children in order; a child's slot
// is its index there.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/color.h"

namespace eng::ui {
class Slider;
}

namespace kit {

class FpsWeapon;
class FirstPersonPlayer;

class FpsWeaponSwitcher : public eng::Component {
 public:
  FpsWeaponSwitcher() = default;
  FpsWeaponSwitcher(const FpsWeaponSwitcher& other);

  // --- Settings ------------------------------------------------------------
  int firstWeapon = 0;                           // slot drawn at start (when owned)
  float switchTime = 0.35f;                      // holster (and again to draw), seconds
  eng::Ref<eng::GameObject> ammoGuiObjInstance;  // the ammo HUD (AmmoText and its child)
  eng::Color waterMuzzleFlashColor{0.4f, 0.55f, 0.7f, 1.0f};
  eng::Color shadeColor{0.45f, 0.45f, 0.5f, 1.0f};
  eng::Ref<eng::GameObject> sunLightObj;
  // Scope controls.
  eng::Ref<eng::GameObject> Crosshair;
  eng::Ref<eng::ui::Slider> mainSlider;
  std::shared_ptr<const eng::AudioClip> switchSound;  // on the holder's first AudioSource

  // --- State ---------------------------------------------------------------
  bool switching = false;
  int currentWeapon = -1;  // slot, -1 before the first draw
  int grenadeWeapon = -1;  // slot of the grenade, -1 none
  bool offhandThrowActive = false;
  bool displayingGrenade = false;
  bool pullGrenadeState = false;
  bool grenadeThrownState = false;
  float sprintSwitchTime = 0.0f;

  // The weapon objects, by slot.
  std::vector<eng::GameObject*> weapons() const;
  FpsWeapon* weapon(int slot) const;
  FpsWeapon* CurrentWeapon() const { return weapon(currentWeapon); }
  eng::GameObject* CurrentWeaponObject() const;

  // Draws the next owned weapon that cycling stops on (after the scope is
  // reset and hidden).
  void NextWeapon();
  // Holsters the current weapon and draws `slot`; false (nothing happens)
  // for a slot that is not owned, the current one, or during a switch or
  // an off-hand throw.
  bool SelectWeapon(int slot);

  // Scope: the button (Z on a desktop) shows the overlay and its slider on
  // a sniper weapon when they are hidden, and hides them with the zoom when
  // shown; the slider picks the zoom level; the reset returns it to none.
  void ScopeButton();
  bool ScopeShown() const;
  void SliderValueChanged(float value);
  void ResetScope();
  void HideScope();

  // Starts the off-hand throw; false (nothing happens) without a grenade
  // weapon that could throw now, during a switch or another throw.
  bool StartOffhandThrow();
  bool throwing() const { return throwReturnSlot_ != kNoThrow; }

 protected:
  void start() override;
  void update() override;
  void on_disable() override;

 private:
  eng::Routine SwitchRoutine(int slot);
  void draw(int slot);
  int next_slot() const;
  eng::GameObject* weapon_object(int slot) const;

  void offhand_throw_step(bool grenade_hold);

  eng::Ref<FirstPersonPlayer> player_;
  // The slot to go back to after an off-hand throw (-1: empty hands).
  static constexpr int kNoThrow = -2;
  int throwReturnSlot_ = kNoThrow;
  int switchSlot_ = -1;  // the weapon a running switch draws
  bool returning_ = false;
  bool grenadeKeyWas_ = false;
  bool scopeShown_ = false;  // without an overlay or slider to look at
  bool slider_hooked_ = false;
};

// The object the weapon holder hangs from. `deadzoneZooming` is set while
// the player aims with the weapon off the view's centre (read by the weapon).
class FpsWeaponPivot : public eng::Component {
 public:
  bool deadzoneZooming = false;
  bool deadzoneLooking = false;
};

}  // namespace kit
