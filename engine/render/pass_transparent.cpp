#include <cmath>

#include "engine/render/renderer_impl.h"

namespace eng::render {

// Blended surfaces (smoke, flashes and the other particles among them)
// write no depth, so they go farthest first, and the canvases standing in
// the scene go in among them by distance.
void draw_transparent(Renderer::Impl& im, SurfaceBatches& surfaces, SceneCanvases& canvases,
                      size_t first, FrameStats& stats) {
  for (size_t i = first; i < im.items.size();) {
    if (canvases.draw_beyond(im.items[i].distance, stats)) surfaces.forget_material();
    i = surfaces.draw(i);
  }
  if (canvases.draw_beyond(-INFINITY, stats)) surfaces.forget_material();
}

}  // namespace eng::render
