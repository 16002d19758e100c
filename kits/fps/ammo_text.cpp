/*
 * Writes the ammo counts into the label and shifts it by the offsets, once per frame in
 * late_update. The player is looked up while none is held, and the weapon in hand decides between
 * counts and an empty label.
 */
#include "kits/fps/ammo_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "kits/fps/fps_weapon.h"
#include "kits/fps/fps_weapon_switcher.h"
#include "kits/player/first_person_player.h"

namespace kit {

std::string AmmoText::text() const {
  // Negative counts display as zero: bulletsLeft -1 with ammo 30 reads "0 / 30".
  int left = std::max(0, bulletsLeft);
  int spare = std::max(0, ammo);
  return showMags ? std::to_string(left) + " / " + std::to_string(spare) : std::to_string(spare);
}

void AmmoText::awake() {
  label_ = game_object().get_component<eng::ui::Text>();
  if (auto* rt = game_object().get_component<eng::ui::RectTransform>()) {
    // The resting place is taken once, so each frame's offset is added to it and never piles up.
    base_ = rt->anchored_position;
    have_base_ = true;
  }
}

void AmmoText::late_update() {
  if (!label_) return;
  // Empty hands (or none at all) show no counts.
  if (!player_) player_ = engine().find_object_of_type<FirstPersonPlayer>(true);
  FpsWeapon* w = player_ && player_->weapons ? player_->weapons->CurrentWeapon() : nullptr;
  std::string shown = w && !w->unarmed ? text() : std::string();
  // The label is written only when the string differs.
  if (label_->text() != shown) label_->set_text(std::move(shown));
  if (have_base_)
    if (auto* rt = game_object().get_component<eng::ui::RectTransform>()) {
      glm::vec2 off{std::isfinite(horizontalOffset) ? horizontalOffset : 0.0f,
                    std::isfinite(verticalOffset) ? verticalOffset : 0.0f};
      rt->anchored_position = base_ + off;
    }
}

}  // namespace kit
