/*
 * Passes the figure's configured action to the animator on its own game object when the component
 * starts.
 */
#include "game/flow/PlayerStartAnimatorHandler.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"

eng::Animator* PlayerStartAnimatorHandler::animator() const {
  return animator_.get();
}

void PlayerStartAnimatorHandler::FindAnimator() {
  animator_ = game_object().get_component<eng::Animator>();
}

void PlayerStartAnimatorHandler::start() {
  FindAnimator();
  playRespectiveAnimation();
}

void PlayerStartAnimatorHandler::playRespectiveAnimation() {
  // Looks again, since a call may come before start().
  if (!animator_) FindAnimator();
  if (!animator_) return;
  // The number goes in before the trigger, so the controller switches on the new action; Walk
  // sends 1.
  animator_->set_integer("ActionIndex", static_cast<int>(playerAnimationState));
  animator_->set_trigger("Action");
}
