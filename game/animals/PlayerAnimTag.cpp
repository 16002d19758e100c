/*
 * Finds an animator parameter by hashing each name until one matches, then fires the trigger by
 * that name; the stored hashes take the same cast to int, so both sides compare alike.
 */
#include "game/animals/PlayerAnimTag.h"

#include "engine/anim/animator.h"

const int PlayerAnimTag::Damaged = static_cast<int>(eng::Animator::hash("Damaged"));
const int PlayerAnimTag::Death = static_cast<int>(eng::Animator::hash("Death"));

bool PlayerAnimTag::SetTrigger(eng::Animator& animator, int hash) {
  for (const eng::AnimatorParameter& p : animator.parameters())
    if (static_cast<int>(eng::Animator::hash(p.name)) == hash) {
      animator.set_trigger(p.name);
      return true;
    }
  return false;
}
