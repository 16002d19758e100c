// The health of an animal that shares the common on-screen health panel:
// the panel shows the animal's picture and one slider, and each damage call
// (bound in the scene) lowers it by a fixed step. The panel keeps one value,
// so each animal remembers its own (`TotalHealthValue`) and puts it back
// when the panel is shown for it.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class AudioClip;
class AudioSource;
class GameObject;
class NavMeshAgent;
namespace ui {
class Slider;
struct Sprite;
}  // namespace ui
}  // namespace eng
class Rendom_NevMesh;

class Health_Bar_Decreas1 : public eng::Component {
 public:
  // At or below this the animal dies.
  static constexpr float kDeathValue = 0.1f;
  // Children on this layer are hidden as it dies.
  static constexpr int kFadeLayer = 14;

  // The shared panel: its slider is the first one under it, its picture the
  // image on its second child.
  eng::Ref<eng::GameObject> CommonHealth;
  std::shared_ptr<const eng::ui::Sprite> AnimalImage;
  // Taken off the panel's slider per damage call.
  float Healthbarvalue = 0.1f;
  std::shared_ptr<const eng::AudioClip> deathSound;
  // Each damage call lands 1.6 s later and the animal strikes back.
  bool IsGetHit = false;
  // This animal's last recorded health.
  float TotalHealthValue = 1.0f;
  // The animal's own, each only if present.
  eng::Ref<eng::Animator> anim;
  eng::Ref<Rendom_NevMesh> random_nav_script;
  eng::Ref<eng::NavMeshAgent> agent_;
  eng::Ref<eng::AudioSource> self_audio;
  // Found under CommonHealth at start.
  eng::Ref<eng::ui::Slider> CommonHealth_Slider;

  // One damage step.
  void Common_Health_by_WildAnimals();
  // Shows (true) or hides (false) the shared panel for this animal.
  void CommonHealth_Enable_Dis(bool val);
  // The death check after every damage step.
  void Check_HealthStatus();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;

 private:
  void TakeStep();
  eng::Routine DelayedHit();
  eng::Routine FadeOut();
  bool dead_ = false;
};
