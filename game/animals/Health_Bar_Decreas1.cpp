/*
 * Runs one animal's health through a panel slider shared with others. A damage call reaches
 * TakeStep at once, or after a delay through DelayedHit when IsGetHit is set; TakeStep saves the
 * new value and calls Check_HealthStatus, which on death hides the panel and starts FadeOut.
 * Damage is subtracted from whatever the slider holds, so CommonHealth_Enable_Dis(true) must have
 * loaded this animal's value first.
 */
#include "game/animals/Health_Bar_Decreas1.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/animals/Rendom_NevMesh.h"

const eng::MethodTable* Health_Bar_Decreas1::methods() const {
  static const eng::MethodTable table{
      {"Common_Health_by_WildAnimals", &Health_Bar_Decreas1::Common_Health_by_WildAnimals},
      {"CommonHealth_Enable_Dis", &Health_Bar_Decreas1::CommonHealth_Enable_Dis},
      {"Check_HealthStatus", &Health_Bar_Decreas1::Check_HealthStatus},
  };
  return &table;
}

void Health_Bar_Decreas1::awake() {
  if (!anim) anim = game_object().get_component<eng::Animator>();
  if (!random_nav_script) random_nav_script = game_object().get_component<Rendom_NevMesh>();
  if (!agent_) agent_ = game_object().get_component<eng::NavMeshAgent>();
  if (!self_audio) self_audio = game_object().get_component<eng::AudioSource>();
}

void Health_Bar_Decreas1::start() {
  // The panel is usually hidden until an animal shows it: look inactive too.
  if (CommonHealth)
    CommonHealth_Slider = CommonHealth->get_component_in_children<eng::ui::Slider>(true);
}

void Health_Bar_Decreas1::Common_Health_by_WildAnimals() {
  // The panel is shared: a dead animal must not wear down the one now shown.
  if (dead_ || !CommonHealth_Slider || !(CommonHealth_Slider->value() > 0.0f)) return;
  if (IsGetHit) {
    start_routine(DelayedHit());
    return;
  }
  TakeStep();
}

// The stored health is read back from the slider, so it matches what the panel shows. With a step
// of 0.25 from 1.0, the values are 0.75, 0.5, 0.25 and 0, and the fourth step kills.
void Health_Bar_Decreas1::TakeStep() {
  if (!CommonHealth_Slider) return;
  CommonHealth_Slider->set_value(CommonHealth_Slider->value() - Healthbarvalue);
  TotalHealthValue = CommonHealth_Slider->value();
  Check_HealthStatus();
}

// Lands the hit after 1.6 s, attacks for 2.5 s, idles for 0.2 s, then walks for 3 s before
// standing again. The agent is enabled only for the walk, so the animal holds its place while
// striking.
eng::Routine Health_Bar_Decreas1::DelayedHit() {
  co_await eng::wait_seconds(1.6);
  // Another hit may have killed the animal during the wait.
  if (!agent_ || dead_) co_return;  // no agent: the hit never lands
  TakeStep();
  agent_->set_enabled(false);
  if (self_audio) self_audio->play();
  // TakeStep itself may have been fatal, so dead_ is tested again before the attack.
  if (!anim || dead_) co_return;
  // It strikes back, then walks off a few steps and stands.
  anim->set_bool("walk", false);
  anim->set_bool("idle", false);
  anim->set_bool("attack", true);
  co_await eng::wait_seconds(2.5);
  anim->set_bool("walk", false);
  anim->set_bool("idle", true);
  anim->set_bool("attack", false);
  co_await eng::wait_seconds(0.2);
  // Without this test, an animal killed during its attack would get its agent back and walk off.
  if (dead_) co_return;
  anim->set_bool("walk", true);
  anim->set_bool("idle", false);
  if (agent_) agent_->set_enabled(true);
  co_await eng::wait_seconds(3.0);
  anim->set_bool("walk", false);
  anim->set_bool("idle", true);
  if (agent_) agent_->set_enabled(false);
}

void Health_Bar_Decreas1::Check_HealthStatus() {
  if (dead_ || !CommonHealth_Slider || CommonHealth_Slider->value() > kDeathValue) return;
  // Set before the rest so that the death steps run once, however many calls follow.
  dead_ = true;
  if (random_nav_script) {
    random_nav_script->set_enabled(false);
    if (agent_) agent_->set_enabled(false);
  }
  if (auto* box = game_object().get_component_in_parent<eng::BoxCollider>())
    box->set_enabled(false);
  // Once the tag is gone, a collider on this object no longer passes a "Flesh" test such as the
  // one in Cage_Player_Health.
  game_object().set_tag("Untagged");
  CommonHealth_Enable_Dis(false);
  start_routine(FadeOut());
  eng::log::info("enddd");
}

// Only direct children on kFadeLayer are hidden. After 2.5 s the death trigger is set; an animal
// with its own source is then deactivated at once, while one without stays another 8 s, 10.5 s in
// all.
eng::Routine Health_Bar_Decreas1::FadeOut() {
  for (eng::GameObject* child : game_object().children())
    if (child->layer() == kFadeLayer) child->set_active(false);
  co_await eng::wait_seconds(2.5);
  if (anim) anim->set_trigger("death");
  if (self_audio) {
    // Deactivating the animal silences its own source, so the cry is
    // played where it stands instead.
    if (deathSound)
      if (auto* audio = engine().find_service<eng::AudioSystem>())
        audio->play_clip_at_point(deathSound, transform().position());
    game_object().set_active(false);
    co_return;
  }
  co_await eng::wait_seconds(8.0);
  game_object().set_active(false);
}

// Showing replaces the previous animal's value: if the slider was left at 0.4 and this animal
// remembers 0.9, it goes to 0.9. Hiding leaves the slider's value alone.
void Health_Bar_Decreas1::CommonHealth_Enable_Dis(bool val) {
  if (!CommonHealth) return;
  if (!val) {
    CommonHealth->set_active(false);
    return;
  }
  CommonHealth->set_active(true);
  if (CommonHealth_Slider) CommonHealth_Slider->set_value(TotalHealthValue);
  // Child indices start at zero, so this is the panel's second child; reordering the panel would
  // lose the picture.
  if (eng::GameObject* picture = CommonHealth->child(1))
    if (auto* image = picture->get_component<eng::ui::Image>()) image->sprite = AnimalImage;
}
