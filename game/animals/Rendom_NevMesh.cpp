/*
 * Moves the animal between patrolling, chasing and attacking, with `current_status` and
 * `attack_Status` as the shared state. Each update first acts on the state left by the previous
 * one, then measures the distance to the player and sets the state for the next. Chasing and
 * attacking are repeated each frame, while patrolling only acts on arrival at a point. Attacking
 * switches the agent off, so both other modes switch it on again before they steer.
 */
#include "game/animals/Rendom_NevMesh.h"

#include <cmath>
#include <limits>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/animals/FPS_Player_Health.h"
#include "game/animals/Health_Bar_Decreas.h"
#include "game/flow/GameController.h"
#include "kits/player/first_person_player.h"

namespace {
// A chased player who has moved this far is chased to where he is now.
constexpr float kRechase = 0.5f;

// An animator without the parameter is left alone, so animals with differing controllers can share
// this code.
void SetBool(eng::Animator* a, const char* name, bool v) {
  if (a && a->has_parameter(name)) a->set_bool(name, v);
}
}  // namespace

const eng::MethodTable* Rendom_NevMesh::methods() const {
  static const eng::MethodTable table{
      {"Update_Player_Info", &Rendom_NevMesh::Update_Player_Info},
      {"GotoNextPoint", &Rendom_NevMesh::GotoNextPoint},
  };
  return &table;
}

void Rendom_NevMesh::start() {
  if (!agent) agent = game_object().get_component<eng::NavMeshAgent>();
  if (!anim) anim = game_object().get_component<eng::Animator>();
  if (!AttackSound) AttackSound = game_object().get_component<eng::AudioSource>();
  // Needs the agent and animator found above, or the first leg of the patrol would not be set.
  GotoNextPoint();
  if (!self_Health) self_Health = game_object().get_component<Health_Bar_Decreas>();
  if (!fps_health_for_Simple_Chrt)
    fps_health_for_Simple_Chrt = engine().find_object_of_type<FPS_Player_Health>(true);
  Update_Player_Info("chrt");
  // Until this is set, on_enable does not subscribe; the first subscription is made here.
  started_ = true;
  Listen(true);
}

void Rendom_NevMesh::on_enable() {
  if (started_) Listen(true);  // a walker switched on again hears the switches again
}

void Rendom_NevMesh::on_disable() {
  Listen(false);
}

// `listening_` makes repeated calls harmless: the handler is never added twice, nor removed when
// it was not added.
void Rendom_NevMesh::Listen(bool on) {
  if (on == listening_) return;
  if (on)
    GameController::Player_Updated_Info.add(this, &Rendom_NevMesh::Update_Player_Info);
  else
    GameController::Player_Updated_Info.remove(this, &Rendom_NevMesh::Update_Player_Info);
  listening_ = on;
}

void Rendom_NevMesh::Update_Player_Info(const std::string& name) {
  if (name == "fps" && Fps_Player) player_ = Fps_Player;
  if (name == "chrt" && Character_Player) player_ = Character_Player;
  // Forces a new destination on the next chase, even if the new body stands within `kRechase` of
  // the old one.
  chaseSet_ = false;
  eng::log::info("nammm_{}", name);
}

void Rendom_NevMesh::GotoNextPoint() {
  if (agent) agent->set_enabled(true);
  SetBool(anim.get(), "walk", true);
  SetBool(anim.get(), "attack", false);
  chaseSet_ = false;
  const int count = static_cast<int>(points.size());
  if (count == 0 || !agent) return;
  if (!Is_Simple_Patrol) destPoint = engine().random().range(0, count);
  // Wraps any stored index into the list, negative ones too: with 4 points, 6 becomes 2 and -1
  // becomes 3. The empty list has already returned, so there is no division by zero.
  destPoint = ((destPoint % count) + count) % count;
  if (points[destPoint]) agent->set_destination(points[destPoint]->transform().position());
  destPoint = (destPoint + 1) % count;
}

void Rendom_NevMesh::update() {
  if (current_status && agent && agent->is_active_and_enabled()) {
    if (!agent->path_pending() && agent->remaining_distance() < 0.1f) GotoNextPoint();
  } else if (!current_status) {  // a patroller whose agent is off (a hit reaction) waits
    if (attack_Status)
      Attack();
    else
      Chase();
  }

  // Without a target the distance is infinite, which fails the chase test and keeps the animal on
  // patrol.
  const float d = player_ ? glm::distance(player_->transform().position(), transform().position())
                          : std::numeric_limits<float>::infinity();
  if (d < kChaseDistance && movement) {
    if (current_status) chaseSet_ = false;
    current_status = false;
    const bool steady = !self_Health || self_Health->getHit_;
    // Between the two limits the state is kept, so the animal does not flicker between modes: with
    // a distance of 3, an attack starts below 3 m and ends beyond 4 m. A hit reaction blocks a new
    // attack but does not end a running one.
    if (d < Stoping_Distance && steady)
      attack_Status = true;
    else if (d > Stoping_Distance + 1.0f)
      attack_Status = false;
  } else {
    if (!current_status) {  // back to the patrol
      current_status = true;
      // Called at once, since the agent may be off after an attack and a patroller with its agent
      // off only waits.
      GotoNextPoint();
    }
    attack_Status = false;
  }
}

void Rendom_NevMesh::Chase() {
  if (!player_) return;
  if (agent) agent->set_enabled(true);
  SetBool(anim.get(), "walk", true);
  SetBool(anim.get(), "attack", false);
  const glm::vec3 p = player_->transform().position();
  if (agent && agent->is_active_and_enabled() &&
      (!chaseSet_ || glm::distance(p, chasedTo_) > kRechase)) {
    // Keeps the agent's answer, so a refused destination is asked for again on the next chase
    // frame.
    chaseSet_ = agent->set_destination(p);
    chasedTo_ = p;
  }
  eng::log::debug("Currwntstats");
}

void Rendom_NevMesh::Attack() {
  if (agent) agent->set_enabled(false);
  chaseSet_ = false;
  SetBool(anim.get(), "walk", false);
  SetBool(anim.get(), "attack", true);
  if (player_) {
    glm::vec3 to = player_->transform().position() - transform().position();
    // Flattened so that the animal turns only about the vertical axis; a player due +x gives a yaw
    // of 90 degrees. Directly above or below there is no direction, and the old rotation stays.
    to.y = 0.0f;
    if (glm::dot(to, to) > 1e-6f)
      transform().set_rotation(glm::angleAxis(std::atan2(to.x, to.z), glm::vec3(0, 1, 0)));
  }
  // Attack runs every frame, but a pending blow holds this gate shut, so blows do not overlap.
  if (!Bool_For_Courotine) return;
  start_routine(Blow());
  if (AttackSound && !AttackSound->is_playing()) AttackSound->play();
}

eng::Routine Rendom_NevMesh::Blow() {
  Bool_For_Courotine = false;
  co_await eng::wait_seconds(1.0);
  // A blow still pending when the hunt is won does no damage, but the gate is opened again.
  if (GameController::HuntWon()) {
    Bool_For_Courotine = true;
    co_return;
  }
  // The form the player is in when the blow lands takes it.
  if (Fps_Player && Fps_Player->active_in_hierarchy()) {
    if (auto* fps = Fps_Player->get_component<kit::FirstPersonPlayer>())
      fps->ApplyDamage(Player_Health_Dec_Val, &transform(), true);
  } else if (fps_health_for_Simple_Chrt) {
    fps_health_for_Simple_Chrt->Normal_Health_Dec();
  }
  Bool_For_Courotine = true;
}
