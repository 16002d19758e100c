// A picture the UI can show: a named image (or a region of an atlas) and its
// size in pixels. The renderer resolves the name to a texture.
#pragma once

#include <string>

namespace eng::ui {

struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
};

}  // namespace eng::ui
