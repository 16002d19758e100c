/*
 * Takes a shot from launch to the return of the player's view. An unfollowed shot only spawns a
 * bullet and enables it through BulletOn, while a followed one hides the view and lets
 * CameraRoutine do so. Bullet ties the steps together: late_update keeps the follow camera on it
 * and restores cameras and HUD once the Ref is empty. The end comes from GunBullet to BulletEnded,
 * which runs CamReset and PlayerReturn for followed bullets only. A disabled NormalCamera marks a
 * flight being shown.
 */
#include "game/weapons/Gun.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/ui/canvas.h"
#include "game/weapons/TimeManager.h"
#include "game/weapons/follow.h"
#include "kits/actioncam/smooth_follow.h"
#include "kits/tween/tween.h"

Gun* Gun::instance = nullptr;
bool Gun::camDetachChk = false;

namespace {

void set_active(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->set_active(on);
}

void enable(const eng::Ref<eng::Camera>& c, bool on) {
  if (c) c->set_enabled(on);
}

kit::SmoothFollow* smooth_follow(const eng::Ref<eng::Camera>& c) {
  return c ? c->game_object().get_component<kit::SmoothFollow>() : nullptr;
}

}  // namespace

const eng::MethodTable* Gun::methods() const {
  static const eng::MethodTable table{{"BulletOn", &Gun::BulletOn}, {"CamReset", &Gun::CamReset}};
  return &table;
}

void Gun::awake() {
  instance = this;
  freetoshoot = true;
  source_ = game_object().get_component<eng::AudioSource>();
}

void Gun::on_destroy() {
  // A newer Gun may have taken over instance already; clearing it then would cut that one off from
  // its bullets.
  if (instance == this) instance = nullptr;
}

void Gun::log_clock(const char* stage) const {
  const eng::Time& t = engine().time();
  eng::log::info("bullet camera: {} (frame {}): time scale {:g}, physics step {:g} s", stage,
                 t.frame_count(), t.time_scale(), t.physics_step());
}

void Gun::SetFollow(bool on) {
  follow::followChk = on;
}

void Gun::Shoot(glm::vec3 hitpoint) {
  eng::Engine& e = engine();
  eng::GameObject* made = nullptr;
  if (eng::GameObject* tpl = bulletTemplate.get(); tpl && NormalCamera) {
    const eng::Transform& eye = NormalCamera->transform();
    made = &e.instantiate(*tpl, eye.position(), eye.rotation());
    const glm::vec3 aim = hitpoint - eye.position();
    // Below a distance of 0.00001 the aim has no usable direction, so the bullet keeps the eye's
    // rotation.
    if (glm::dot(aim, aim) > 1e-10f) made->transform().set_forward(aim);
    if (auto* b = made->get_component<GunBullet>()) {
      // Kept per bullet because any BulletEnded clears followChk, perhaps while this one is still
      // flying.
      b->followed = follow::followChk;
      b->ignore = FPS_player.get() ? &FPS_player->root() : nullptr;
    }
  }
  Bullet = made;

  if (eng::AudioSource* s = source_.get()) {
    s->pitch = 0.1f;
    if (fire) s->play_one_shot(fire);
  }

  if (!follow::followChk || !made) {
    // Bullet already names the new shot, so a CameraRoutine still waiting would act on the wrong
    // bullet.
    stop_routine(camera_routine_);
    invoke("BulletOn", 0.01);
    return;
  }
  enable(followCam, true);
  if (NormalCamera && !NormalCamera->enabled()) {
    // A flight is already shown: nothing is hidden or slowed again, but this
    // bullet must fly too, or it would hang at the muzzle holding the view.
    invoke("BulletOn", 0.01);
    return;
  }
  enable(NormalCamera, false);
  enable(gunCam, false);
  set_active(FPS_player, false);
  set_active(weaponobject, false);
  for (auto& part : gunHideParts) set_active(part, false);
  HideHud();
  if (followCam)
    start_routine(
        kit::tween::look_at(&followCam->game_object(), made->transform().position(), 0.0001f));
  if (TimeManager* t = time.get()) t->DoSlowotion(0.001f, 300.0f);
  log_clock("launch");
  camera_routine_ = start_routine(CameraRoutine());
}

void Gun::BulletOn() {
  if (eng::GameObject* b = Bullet.get())
    if (auto* flight = b->get_component<kit::ActionBullet>()) flight->set_enabled(true);
}

eng::Routine Gun::CameraRoutine() {
  if (followCam && Bullet) {
    start_routine(
        kit::tween::look_at(&followCam->game_object(), Bullet->transform().position(), 0.001f));
    followCam->game_object().set_parent(Bullet.get());
  }
  // The bullet stays disabled across two frame ends, which count frames rather than game time and
  // so pass even with the clock nearly stopped.
  co_await eng::wait_end_of_frame();
  if (followCam && Bullet)
    start_routine(
        kit::tween::look_at(&followCam->game_object(), Bullet->transform().position(), 0.003f));
  co_await eng::wait_end_of_frame();

  BulletOn();
  TimeManager* t = time.get();
  if (t) t->DoSlowotion(0.0004f, 200.0f);
  // The follow camera is already a child by now, so the template needs two children of its own
  // ahead of it, or this could switch the camera off.
  if (eng::GameObject* b = Bullet.get())
    for (int i = 0; i < 2; ++i)
      if (eng::GameObject* c = b->child(i)) c->set_active(false);
  if (kit::SmoothFollow* f = smooth_follow(followCam)) f->set_enabled(true);
  if (t) t->DoSlowotion(0.01f, 400.0f);
  log_clock("flight");
  if (eng::AudioSource* s = source_.get()) s->pitch = 1.0f;
  // Game time: at a steady hundredth of normal speed 0.004 s lasts 0.4 s for the player watching.
  co_await eng::wait_seconds(0.004);

  for (auto& part : gunHideParts) set_active(part, true);
}

void Gun::late_update() {
  if (eng::GameObject* b = Bullet.get()) {
    // World-space offset, not turned with the bullet: a bullet at (2, 1, 10) puts the camera at
    // (2, 1.05, 10) with the default Offset.
    if (followCam) followCam->transform().set_position(b->transform().position() + Offset);
    return;
  }
  if (NormalCamera && !NormalCamera->enabled()) {
    enable(NormalCamera, true);
    enable(gunCam, true);
    enable(followCam, false);
  }
  ShowHud();
}

void Gun::HideHud() {
  // Canvases already off are not recorded, so ShowHud cannot switch on a screen the level had
  // hidden.
  for (auto& c : hudCanvases)
    if (c && c->enabled()) {
      c->set_enabled(false);
      hidden_hud_.push_back(c);
    }
}

void Gun::ShowHud() {
  for (auto& c : hidden_hud_)
    if (c) c->set_enabled(true);
  hidden_hud_.clear();
}

void Gun::BulletEnded(bool followed) {
  if (followed) {
    if (TimeManager* t = time.get()) t->Resettime();
    // Must come before the bullet is destroyed, since a child goes with its parent.
    if (followCam) followCam->game_object().set_parent(nullptr);
    CamReset();
  }
  follow::followChk = false;
  tempChk = false;
  freetoshoot = true;
}

void Gun::CamReset() {
  if (eng::AudioSource* s = source_.get(); s && hit) s->play_one_shot(hit);
  freetoshoot = true;
  if (TimeManager* t = time.get()) t->DoSlowotion(0.1f, 10.0f);
  log_clock("impact");
  for (auto& o : muzzleEffects) {
    if (!o) continue;
    for (auto* p : o->get_components_in_children<eng::ParticleSystem>(true)) p->clear();
    // Particle objects keep their renderers, as clear() has already emptied them; only plain
    // meshes are switched off.
    for (auto* r : o->get_components_in_children<eng::MeshRenderer>(true))
      if (!r->game_object().get_component<eng::ParticleSystem>()) r->set_enabled(false);
    for (auto* l : o->get_components_in_children<eng::Light>(true)) l->set_enabled(false);
  }
  if (followCam && NormalCamera) {
    eng::Transform& cam = followCam->transform();
    cam.game_object().set_parent(&NormalCamera->game_object());
    cam.set_position(NormalCamera->transform().position() + glm::vec3(1.0f));
    if (kit::SmoothFollow* f = smooth_follow(followCam)) f->set_enabled(false);
    cam.set_local_position({-1.0f, 0.0f, -1.0f});
    cam.set_local_rotation(eng::angle_axis(90.0f, {0.0f, 1.0f, 0.0f}));
  }
  start_routine(PlayerReturn());
}

eng::Routine Gun::PlayerReturn() {
  co_await eng::wait_end_of_frame();
  set_active(FPS_player, true);
  set_active(weaponobject, true);
  // At a steady tenth of normal speed these 3 s would last 30 real seconds; the climbing clock
  // shortens that.
  co_await eng::wait_seconds(3.0);
  if (TimeManager* t = time.get()) t->Resettime();
  log_clock("back to normal");
}

void GunBullet::OnFlightEnd() {
  // Not while the scene itself goes (the director goes with it).
  if (Gun::instance && Gun::instance->is_active_and_enabled()) Gun::instance->BulletEnded(followed);
}
