// The "+coins" labels: a rising one (an AnimateText) starts again from
// where it first stood each time coins come or go.
#pragma once

#include <glm/glm.hpp>
#include <string>

class AnimateText;
namespace eng::ui {
class Text;
}

namespace wallet {

// "+100" for a gain, "-50" for a spending, in the wallet's number form.
std::string SignedCoins(float amount);

// Where the label stands before it first rises.
glm::vec2 FloatingOrigin(const AnimateText& fx);

// Puts `text` on the label back at `origin`, fully visible, and lets it
// rise and fade again.
void ShowFloating(AnimateText& fx, glm::vec2 origin, std::string text);

// Where a label stands (its anchored position) before it first rises.
glm::vec2 LabelOrigin(const eng::ui::Text& label);

// Shows `coins` signed on a label: rising again from `origin` when it is
// an AnimateText, else just shown.
void ShowGain(eng::ui::Text& label, glm::vec2 origin, float coins);

}  // namespace wallet
