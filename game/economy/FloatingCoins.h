// The rising "+coins" label (an AnimateText): shown again
// from where it first stood each time coins come or go.
#pragma once

#include <glm/glm.hpp>
#include <string>

class AnimateText;

namespace wallet {

// "+100" for a gain, "-50" for a spending, in the wallet's number form.
std::string SignedCoins(float amount);

// Where the label stands before it first rises.
glm::vec2 FloatingOrigin(const AnimateText& fx);

// Puts `text` on the label back at `origin`, fully visible, and lets it
// rise and fade again.
void ShowFloating(AnimateText& fx, glm::vec2 origin, std::string text);

}  // namespace wallet
