#include "game/vehicles/IKControl.h"

#include "engine/anim/animator.h"
#include "engine/anim/two_bone_ik.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

const eng::MethodTable* IKControl::methods() const {
  static const eng::MethodTable table{
      {"setIk", &IKControl::setIk},
      {"setToolPosition", &IKControl::setToolPosition},
  };
  return &table;
}

void IKControl::awake() {
  if (!animator) animator = game_object().get_component<eng::Animator>();
  goals_ = game_object().get_component<eng::IkGoals>();
  if (!goals_) goals_ = &game_object().add_component<eng::IkGoals>();
}

eng::GameObject* IKControl::level_object() const {
  const int level = engine().prefs().get_int(PrefsKeys::Level);
  if (level < 1 || level > static_cast<int>(lookobj.size())) return nullptr;
  return lookobj[static_cast<size_t>(level - 1)].get();
}

// The character's IK pass.
void IKControl::update() {
  if (!animator || !goals_) return;
  using eng::IkLimb;
  // Both hands let go: reaching takes both, so both come back (a left hand
  // left at weight 1 would stay on the object after the reach).
  auto rest = [&] {
    for (IkLimb limb : {IkLimb::LeftHand, IkLimb::RightHand}) {
      goals_->set_goal_position_weight(limb, 0.0f);
      goals_->set_goal_rotation_weight(limb, 0.0f);
    }
    goals_->set_goal_rotation(IkLimb::RightHand, eng::kQuatIdentity);
    goals_->set_look_at_weight(0.0f);
  };
  if (!ikActive_) return rest();
  if (activebutton) activebutton->set_active(false);
  if (lookobj.empty()) return;
  eng::GameObject* target = level_object();
  if (!target) {
    rest();
    // A store from another build (or a fresh one) names a level this
    // character has nothing for: it reaches for nothing.
    const int level = engine().prefs().get_int(PrefsKeys::Level);
    if (warned_level_ != level) {
      eng::log::warn("IKControl: no object to reach for on level {}", level);
      warned_level_ = level;
    }
    return;
  }
  const eng::Transform& t = target->transform();
  goals_->set_look_at_weight(1.0f);
  goals_->set_look_at_position(t.position());
  for (IkLimb limb : {IkLimb::LeftHand, IkLimb::RightHand}) {
    goals_->set_goal_position_weight(limb, 1.0f);
    goals_->set_goal_rotation_weight(limb, 1.0f);
    goals_->set_goal_position(limb, t.position());
    goals_->set_goal_rotation(limb, t.rotation());
  }
}

void IKControl::setToolPosition() {
  eng::GameObject* target = level_object();
  if (!target) return;
  target->transform().set_position(target->transform().position() + eng::Vec3(0, 1, 0));
  target->set_parent(&game_object(), true);
}
