// A sprite (or a plain coloured rectangle when there is none), optionally
// drawn only in part: health bars, reload rings, the breath meter.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/ui/color.h"
#include "engine/ui/sprite.h"

namespace eng::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Component {
 public:
  std::shared_ptr<const Sprite> sprite;
  Color color = Color::white;
  ImageType type = ImageType::Simple;
  FillMethod fill_method = FillMethod::Radial360;
  // Whether touches and clicks on it are caught (and stop there).
  bool raycast_target = true;

  // How much of a Filled image shows, 0..1; NaN counts as 0.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);

 private:
  float fill_amount_ = 1.0f;
};

}  // namespace eng::ui
