/*
 * Stores the fill fraction as 0..1; NaN, unequal to itself, becomes 0.
 */
#include "engine/ui/image.h"

#include <algorithm>

namespace eng::ui {

void Image::set_fill_amount(float amount) {
  fill_amount_ = amount == amount ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

}  // namespace eng::ui
