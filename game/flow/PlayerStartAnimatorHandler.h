// A figure of the opening sequence (a hunter, an animal): when its shot
// begins it tells its animation controller which action to play, by the
// integer "ActionIndex" and the trigger "Action". What the action looks like
// is the controller's business.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/flow/PlayerAnimationState.h"

namespace eng {
class Animator;
}

class PlayerStartAnimatorHandler : public eng::Component {
 public:
  PlayerAnimationState playerAnimationState = PlayerAnimationState::NoAnimation;

  void playRespectiveAnimation();

  eng::Animator* animator() const;

 protected:
  void start() override;

 private:
  void FindAnimator();

  eng::Ref<eng::Animator> animator_;
};
