// What the first-person rig needs of a weapon. A weapon is an object under
// the weapon holder (the "Weapons" object with FpsWeaponSwitcher) carrying
// a component that is both an eng::Component and an FpsWeapon; the switcher
// finds it there with get_component<FpsWeapon>().
//
//   class WeaponBehavior : public eng::Component, public kit::FpsWeapon {
//     void InitializeWeapon() override;   // the switcher drew this weapon
//     bool CheckForReload() override;     // reload asked for during a sprint
//     void ZooMvalue(int value) override; // scope level from the switcher
//   };
//
// The fields below are the weapon's settings that the rig reads: the
// switcher reads the ownership and cycling options, the sights, the bob and
// the sway read the poses and amounts. A weapon inherits them from here and
// sets them like its own fields.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace kit {

class FpsWeapon {
 public:
  virtual ~FpsWeapon() = default;

  // Called by the switcher when this weapon is drawn (also the first one).
  virtual void InitializeWeapon() = 0;
  // Called by the movement when the reload button is pressed during a
  // sprint that does not allow reloading: true when a reload started (the
  // sprint is then cancelled).
  virtual bool CheckForReload() = 0;
  // A scope zoom level from the switcher's slider (0: no zoom).
  virtual void ZooMvalue(int value) = 0;
  // The switcher's grenade weapon: whether a throw could leave now (it has
  // grenades and the last one is away). Asked before an off-hand throw.
  virtual bool CanThrowNow() const { return true; }

  // --- Read by the weapon switcher ------------------------------------------
  bool haveWeapon = false;  // the player owns it
  bool cycleSelect = true;  // the next-weapon input stops on it
  bool droppable = true;
  bool addsToTotalWeaps = true;
  bool dropWillDupe = false;
  eng::Ref<eng::GameObject> weaponDropObj;
  bool isSniper = false;          // the scope button works on it
  bool unarmed = false;           // empty hands: no ammo counts, no zoom
  float meleeSwingDelay = 0.0f;   // not 0: a melee weapon
  bool PistolSprintAnim = false;  // pistol poses and sprint clip

  // --- Read by the sights, pivot, bob and block logic -----------------------
  bool canZoom = true;
  float zoomFOV = 55.0f;
  float zoomFOVDz = 53.0f;
  float zoomSensitivity = 0.3f;
  float weaponUnzoomXPosition = -0.02f, weaponUnzoomYPosition = 0.0127f,
        weaponUnzoomZPosition = 0.0f;
  float weaponZoomXPosition = -0.07f, weaponZoomYPosition = 0.032f, weaponZoomZPosition = 0.0f;
  float weaponBackstabXPosition = -0.07f, weaponBackstabYPosition = 0.032f,
        weaponBackstabZPosition = 0.0f;
  float weaponSprintXPosition = 0.075f, weaponSprintYPosition = 0.0075f,
        weaponSprintZPosition = 0.0f;
  float swayAmountUnzoomed = 1.0f, swayAmountZoomed = 1.0f;
  float idleSwayAmt = 1.0f, swimIdleSwayAmt = 1.0f, zoomIdleSwayAmt = 1.0f;
  float verticalDZUpper = 31.0f, verticalDZLower = 12.0f, horizontalDZ = 48.0f;
  bool pivotWhenZoomed = true;
  bool zoomIsBlock = false, canJumpZoom = false, hitCancelsBlock = true, slomoBackstab = true;
  float sprintBobAmountX = 1.0f, sprintBobAmountY = 1.0f, walkBobAmountX = 1.0f,
        walkBobAmountY = 1.0f;
  float blockDefenseAmt = 0.5f, blockCoverage = 0.45f;
  float zBobWalk = 0.5f, zBobSprint = 0.5f;
  bool onlyBlockMelee = false, shootFromBlock = false;
  float pivotBob = 2.0f, pivotBobSpeed = 1.0f;
  float strafeSideUnzoom = 0.5f, strafeSideZoom = 0.2f, strafeSideSprint = 0.2f;
  bool showAimingCrosshair = true, showZoomedCrosshair = false;
  bool verticalWeapon = false;
  // The weapon's backward push when firing, read by the sights.
  float kickBackAmtUnzoom = -0.025f, kickBackAmtZoom = -0.0175f;
  // Random roll kick of the last shot, read by the sights.
  float randZkick = 0.0f;

  // Hip, aimed and sprint poses of the weapon holder (metres, holder space).
  glm::vec3 unzoomPosition() const {
    return {weaponUnzoomXPosition, weaponUnzoomYPosition, weaponUnzoomZPosition};
  }
  glm::vec3 zoomPosition() const {
    return {weaponZoomXPosition, weaponZoomYPosition, weaponZoomZPosition};
  }
  glm::vec3 backstabPosition() const {
    return {weaponBackstabXPosition, weaponBackstabYPosition, weaponBackstabZPosition};
  }
  glm::vec3 sprintPosition() const {
    return {weaponSprintXPosition, weaponSprintYPosition, weaponSprintZPosition};
  }
};

}  // namespace kit
