/*
 * Steers an animal on top of the kit's navigator by choosing its targets and switching its
 * running, wandering and attack. Before each steering step the nature decides whether to retarget,
 * strike or stop; arrivals and hits come in through the two events bound in awake. The chasing,
 * fleeing and reached flags carry the decision from one call to the next, while the attack itself
 * is kept on the Animal.
 */
#include "game/animals/AnimalNavigator.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/navigation.h"
#include "game/animals/Animal.h"
#include "game/animals/NavMeshTargetPointHandler.h"
#include "game/flow/SafariController.h"

namespace {
// An attack goes on until the victim is this much beyond the animal's reach.
constexpr float kAttackSlack = 1.0f;
}  // namespace

Animal* AnimalNavigator::GameAnimal() const {
  // Null when the kit's animal is not the game's own type, so callers check it before use.
  return dynamic_cast<Animal*>(animal());
}

NavMeshTargetPointHandler* AnimalNavigator::Handler() const {
  return handler ? handler.get() : NavMeshTargetPointHandler::Instance;
}

void AnimalNavigator::awake() {
  kit::AnimalNavigator::awake();
  // Binding twice would run both handlers twice for each event.
  if (bound_) return;
  on_arrived.add(this, &AnimalNavigator::Arrived);
  on_damaged_state.add(this, &AnimalNavigator::DamagedState);
  bound_ = true;
}

void AnimalNavigator::start() {
  kit::AnimalNavigator::start();
  Animal* a = GameAnimal();
  if (!a) {
    eng::log::error(
        "animal '{}': its navigator has no game Animal beside it; it keeps to the kit's roaming",
        name());
    return;
  }
  shouldLookAtPlayer = a->shouldLookAtPlayer;
  // Kept because a fight and a lost chase both switch wandering off; StopAttack puts this value
  // back. The arrival distance is saved likewise, since a chase overwrites it.
  wanderWhenFree_ = wander;
  walkArrive_ = arrive_distance();
  animalAnimator = a->animator();
  // A calm animal is not steered at all: it grazes where it stands.
  if (a->animalNature == AnimalNature::Calmful) skip_steering = true;
  // The flag keeps the factor from compounding: applied twice, 1.25 would become 1.5625.
  if (a->animalNature == AnimalNature::Fearful && a->veryFearFullAnimal && !speededUp_) {
    a->set_run_speed(a->run_speed() * kVeryFearfulSpeedUp);
    speededUp_ = true;
  }
  set_running(false);
}

void AnimalNavigator::retarget() {
  Animal* a = GameAnimal();
  NavMeshTargetPointHandler* h = Handler();
  if (!a || a->death() || !h) return;
  const eng::Transform& self = transform();
  switch (a->animalNature) {
    case AnimalNature::Calmful:
    case AnimalNature::PartnerParentFollower:
      return;
    case AnimalNature::Harmful: {
      eng::Transform* prey = h->getPlayerTransform(self);
      if (prey && !Reachable(prey->position())) prey = nullptr;  // up a rock, out on the water
      if (!prey) {
        if (chasing_) LoseThePlayer();
        return;
      }
      // Striking it already: stay put while it is within reach.
      if (a->attack() && a->attack_target() == &prey->game_object()) return;
      // Runs every steering step, so the chase is set up only when the target changes. At scale 1,
      // a body 2 m long with a 1 m reach stops 1 + 0.8 = 1.8 m away, while Attack lets go only
      // beyond 1 + 1 + 1 = 3 m; the gap keeps it from flickering between the two.
      if (target() != &prey->game_object()) {
        set_running(true);
        // It stops where it can strike.
        set_arrive_distance(0.5f * a->body_size().z * std::abs(transform().lossy_scale().z) +
                            0.8f * a->attack_reach());
        if (!set_target(*prey)) return;
        isReachedToDestination = false;
        if (!chasing_)
          eng::log::info("animal '{}' comes for '{}' ({:.0f} m)", name(),
                         prey->game_object().name(),
                         glm::distance(prey->position(), self.position()));
        chasing_ = true;
      }
      // One look waits at a time. lookAtPlayer clears the flag, so a long chase queues another
      // after each delay.
      if (shouldLookAtPlayer && !isInQueueForLookAt) {
        isInQueueForLookAt = true;
        start_routine(LookAtLater());
      }
      return;
    }
    case AnimalNature::Fearful: {
      if (debug) eng::log::info("fearful animal");
      eng::Transform* refuge = h->getRandomTransform(self);
      // With no refuge a flight under way is called off; an animal that was not fleeing keeps the
      // target it has.
      if (!refuge) {
        if (fleeing_) {
          fleeing_ = false;
          set_running(false);
          clear_target();
        }
        return;
      }
      set_running(true);
      if (!set_target(*refuge)) return;
      isReachedToDestination = false;
      fleeing_ = true;
      return;
    }
  }
}

eng::Routine AnimalNavigator::LookAtLater() {
  co_await eng::wait_seconds(lookAtDelay);
  lookAtPlayer();
}

void AnimalNavigator::lookAtPlayer() {
  isInQueueForLookAt = false;
  NavMeshTargetPointHandler* h = Handler();
  Animal* a = GameAnimal();
  if (!h || !h->player || (a && a->death())) return;
  glm::vec3 to = h->player->transform().position() - transform().position();
  to.y = 0.0f;
  // Less than a millimetre apart on the ground there is no direction to turn to.
  if (glm::dot(to, to) < 1e-6f) return;
  transform().set_rotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0, 1, 0)));
}

void AnimalNavigator::LoseThePlayer() {
  if (debug) eng::log::info("animal '{}' lost the player; it stops", name());
  chasing_ = false;
  // Has to come before wandering is switched off below, because StopAttack may switch it back on.
  StopAttack();
  set_running(false);
  set_arrive_distance(walkArrive_);
  // It stands where it lost him until he comes near again.
  wander = false;
  clear_target();
}

void AnimalNavigator::StopAttack() {
  Animal* a = GameAnimal();
  // Without an attack on, wandering stays as it was.
  if (!a || !a->attack()) return;
  a->set_attack(false);
  a->set_attack_target(nullptr);
  wander = wanderWhenFree_;
}

bool AnimalNavigator::Reachable(glm::vec3 point) const {
  auto* nav = engine().find_service<eng::Navigation>();
  if (!nav || !nav->has_mesh() || !agent())
    return true;  // the kit keeps the target until there is a mesh
  // Asks only whether the mesh has a spot within reach of the point for this agent's areas, not
  // whether a path leads there.
  return nav->sample_position(point, reach(), agent()->area_mask()).has_value();
}

// Needs a game Animal with its attack on; before_steering checks both, so the pointer is not
// tested here.
void AnimalNavigator::Attack(float dt) {
  Animal* a = GameAnimal();
  eng::GameObject* victim = a->attack_target();
  NavMeshTargetPointHandler* h = Handler();
  // The player switched body, or got out of reach: the chase goes on.
  if (!victim || !h || victim != h->player.get() ||
      glm::distance(glm::vec2(victim->transform().position().x, victim->transform().position().z),
                    glm::vec2(transform().position().x, transform().position().z)) >
          0.5f * a->body_size().z + a->attack_reach() + kAttackSlack) {
    StopAttack();
    return;
  }
  // Face the victim, turning at the animal's own pace.
  glm::vec3 to = victim->transform().position() - transform().position();
  if (glm::length(glm::vec2(to.x, to.z)) < 1e-3f) return;
  const float want = glm::degrees(std::atan2(to.x, to.z));
  const glm::vec3 f = transform().forward();
  const float have = glm::degrees(std::atan2(f.x, f.z));
  // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes 20. At 120
  // degrees a second and a step of 0.05 s the turn is then held to 6.
  float turn = std::remainder(want - have, 360.0f);
  const float most = a->turn_speed() * dt;
  turn = std::clamp(turn, -most, most);
  transform().set_rotation(glm::angleAxis(glm::radians(have + turn), glm::vec3(0, 1, 0)));
}

void AnimalNavigator::before_steering() {
  Animal* a = GameAnimal();
  if (!a || on_off_mesh_link()) return;
  switch (a->animalNature) {
    case AnimalNature::Harmful:
      // Attack goes first: if it drops the victim, the retarget below no longer stops at its
      // striking check and can resume the chase in the same step.
      if (a->attack()) Attack(engine().time().delta_time());
      retarget();
      break;
    case AnimalNature::Fearful: {
      // The merely fearful are not watched here; they move on through Arrived and DamagedState.
      if (!a->veryFearFullAnimal) break;
      // Once it has stopped or arrived, each step tries for a refuge again; a target taken clears
      // the flag and brings back the distance check below.
      if (isReachedToDestination) {
        retarget();
        break;
      }
      // While that animation plays, a flight is not cut short even with the player out of range.
      const bool opening = AnimController::Instance && AnimController::Instance->isPlayingAnimation;
      NavMeshTargetPointHandler* h = Handler();
      if (!h) break;
      if (!h->needToFear(transform())) {
        // Out of his reach: it stops, and watches for him from then on.
        if (opening) break;
        isReachedToDestination = true;
        if (fleeing_) {
          fleeing_ = false;
          set_running(false);
          clear_target();
        }
      } else if (!fleeing_) {
        retarget();  // it bolts the moment he comes near
      }
      break;
    }
    default:
      break;
  }
}

void AnimalNavigator::Arrived() {
  Animal* a = GameAnimal();
  if (!a || a->death()) return;
  isReachedToDestination = true;
  switch (a->animalNature) {
    case AnimalNature::Harmful:
      // A harmful animal also arrives when merely roaming, and must not strike then.
      if (chasing_) {
        NavMeshTargetPointHandler* h = Handler();
        a->set_attack_target(h ? h->player.get() : nullptr);
        a->set_attack(true);
        wander = false;  // it stands and fights
        // Dead on the spot, not sliding on into him.
        if (eng::NavMeshAgent* legs = agent(); legs && legs->is_on_nav_mesh())
          legs->warp(transform().position());
      }
      break;
    case AnimalNature::Fearful:
      // Cleared first, so a retarget that finds no refuge leaves it walking, and one that does
      // sets both again.
      fleeing_ = false;
      set_running(false);
      retarget();
      break;
    default:
      break;
  }
}

void AnimalNavigator::DamagedState() {
  retarget();
  // Done whatever retarget decided, so the legs are on and moving again even when it returned
  // without a target.
  if (eng::NavMeshAgent* legs = agent()) {
    legs->set_enabled(true);
    legs->resume();
  }
}
