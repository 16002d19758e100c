// Scrolls the main texture of its object's renderer along V (a conveyor, a
// flowing stream): the offset is time since start x scrollSpeed while below
// 0.4, then it starts over from 0, so past the first stretch it moves on
// every second frame.
#pragma once

#include "engine/core/component.h"

namespace eng {
class MeshRenderer;
}

class TextureOffset : public eng::Component {
 public:
  float scrollSpeed = 0.1f;
  float Offset() const { return offset; }

 protected:
  void start() override;
  void update() override;

 private:
  eng::MeshRenderer* rend = nullptr;
  float offset = 0.0f;
};
