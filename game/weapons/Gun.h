// The sniper's bullet camera: the kill shot is shown from behind the
// bullet. Shoot launches a bullet from the player's camera toward the hit
// point; when the camera is to follow (follow::followChk), the player's
// body, weapon, cameras and screens are hidden, time nearly stops, and a routine
// sets the bullet flying with the follow camera on it, the world at a
// hundredth of its speed. When the bullet ends (GunBullet), time snaps back
// and drops to a tenth, climbing, the follow camera goes back behind the
// player's camera, the player's view and screens return and, a frame
// later, the player reappears; 3 s of game
// time after that the clock is whole again.
//
// Also runs the forward probes of bulletRayHit from its own object; the
// director never destroys itself over them.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/weapons/BulletCameraShot.h"
#include "game/weapons/bulletRayHit.h"
#include "kits/actioncam/action_bullet.h"

namespace eng {
class AudioSource;
class Camera;
namespace ui {
class Canvas;
}
}  // namespace eng
class TimeManager;

class Gun : public bulletRayHit, public BulletCameraShot {
 public:
  static Gun* instance;
  // Set by the probes when they drop the follow; cleared when a
  // bulletRayHit starts.
  static bool camDetachChk;

  // The bullet: a GunBullet, disabled, on a template object; its first two
  // children are hidden once it flies.
  eng::Ref<eng::GameObject> bulletTemplate;
  eng::Ref<eng::GameObject> Bullet;  // in flight; none otherwise
  eng::Ref<eng::Camera> NormalCamera;
  eng::Ref<eng::Camera> gunCam;     // draws the held weapon, when the scene has one
  eng::Ref<eng::Camera> followCam;  // carries a kit::SmoothFollow
  eng::Ref<eng::GameObject> FPS_player;
  eng::Ref<eng::GameObject> weaponobject;
  std::vector<eng::Ref<eng::GameObject>> gunHideParts;
  // The level's screens (the controls with the sights and the ammo, the
  // targets, the clock and the health bar, the map): not drawn while a
  // flight is shown, drawn again the moment the player's view comes back.
  // Only the canvases are switched off, nothing on them: the clock counts
  // on, a finger held on a button stays held and a press not yet read
  // stays unread, and whatever the level shows or hides meanwhile (an
  // ending) is what comes back.
  std::vector<eng::Ref<eng::ui::Canvas>> hudCanvases;
  // The shot's smoke and muzzle flash (with its light), still hanging in
  // the slowed air: put out when the view comes back, so that the kill is
  // seen clearly.
  std::vector<eng::Ref<eng::GameObject>> muzzleEffects;
  glm::vec3 Offset{0.0f, 0.05f, 0.0f};  // of the follow camera from the bullet
  eng::Ref<TimeManager> time;
  std::shared_ptr<const eng::AudioClip> fire, hit;
  bool freetoshoot = false;
  bool tempChk = false;

  void SetFollow(bool on) override;
  void Shoot(glm::vec3 hitpoint) override;
  void BulletOn();
  void CamReset();
  // The end of a bullet's flight (from GunBullet, its children still
  // standing): time reset, the follow camera taken off it, the camera reset.
  void BulletEnded(bool followed);

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void on_destroy() override;
  void late_update() override;
  void TargetClose() override {}

 private:
  eng::Routine CameraRoutine();
  eng::Routine PlayerReturn();
  void log_clock(const char* stage) const;
  void HideHud();
  void ShowHud();

  eng::Ref<eng::AudioSource> source_;
  std::vector<eng::Ref<eng::ui::Canvas>> hidden_hud_;  // those it switched off
  eng::RoutineHandle camera_routine_;
};

// The game's side of the action camera's bullet: its end goes to the
// scene's Gun.
class GunBullet : public kit::ActionBullet {
 public:
  bool followed = false;  // launched with the follow camera

 protected:
  void OnFlightEnd() override;
};
