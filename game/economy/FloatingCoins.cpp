/*
 * Builds the signed coin text and puts the coin labels on screen. ShowGain picks the way: a label
 * with an AnimateText on its object goes through ShowFloating, any other is only given its text
 * and switched on. Callers read the origin before the label first moves, because ShowFloating
 * writes it back.
 */
#include "game/economy/FloatingCoins.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/economy/Wallet.h"
#include "game/presentation/TextEffects.h"

namespace wallet {

std::string SignedCoins(float amount) {
  // The sign is put on by hand and the size formatted without it: -50 becomes "-" and "50", while
  // 0 counts as a gain, "+0".
  return (amount < 0.0f ? "-" : "+") + Format(amount < 0.0f ? -amount : amount);
}

glm::vec2 FloatingOrigin(const AnimateText& fx) {
  auto* rt = fx.game_object().get_component<eng::ui::RectTransform>();
  return rt ? rt->anchored_position : glm::vec2(0.0f);
}

glm::vec2 LabelOrigin(const eng::ui::Text& label) {
  auto* rt = label.game_object().get_component<eng::ui::RectTransform>();
  return rt ? rt->anchored_position : glm::vec2(0.0f);
}

void ShowGain(eng::ui::Text& label, glm::vec2 origin, float coins) {
  if (auto* fx = label.game_object().get_component<AnimateText>()) {
    ShowFloating(*fx, origin, SignedCoins(coins));
    return;
  }
  label.set_text(SignedCoins(coins));
  label.game_object().set_active(true);
}

void ShowFloating(AnimateText& fx, glm::vec2 origin, std::string text) {
  eng::GameObject& o = fx.game_object();
  if (auto* rt = o.get_component<eng::ui::RectTransform>()) rt->anchored_position = origin;
  auto* label = fx.txt ? fx.txt.get() : o.get_component<eng::ui::Text>();
  if (label) {
    label->set_text(std::move(text));
    label->color = eng::Color::white;
  }
  fx.alphaValue = 1.0f;
  o.set_active(true);
}

}  // namespace wallet
