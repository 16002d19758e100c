// A character that reaches for, and looks at, the object of the level being
// played (one per level in `lookobj`, level n at n - 1), while the player
// has it do so; the button that offers it hides meanwhile.
#pragma once

#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class Animator;
class IkGoals;
}  // namespace eng

class IKControl : public eng::Component {
 public:
  eng::Ref<eng::Animator> animator;  // the character's; taken from this object if unset
  std::vector<eng::Ref<eng::GameObject>> lookobj;
  eng::Ref<eng::GameObject> activebutton;

  bool ikActive() const { return ikActive_; }
  void set_ikActive(bool on) { ikActive_ = on; }
  void setIk(bool on) { ikActive_ = on; }
  // Lifts this level's object by a unit and puts it in the character's hands.
  void setToolPosition();

  // This level's entry of `lookobj`, or none when the stored level has none.
  eng::GameObject* level_object() const;

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void update() override;

 private:
  bool ikActive_ = false;
  eng::IkGoals* goals_ = nullptr;
  int warned_level_ = std::numeric_limits<int>::min();
};
