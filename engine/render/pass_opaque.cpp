#include "engine/render/renderer_impl.h"

namespace eng::render {

// The items come sorted into batches, the nearest first (see
// gather_items): the near ones cover the most pixels, so the depth test
// spares more behind them.
size_t draw_opaque(Renderer::Impl& im, SurfaceBatches& surfaces) {
  size_t i = 0;
  while (i < im.items.size() && im.items[i].pass == 0) i = surfaces.draw(i);
  return i;
}

}  // namespace eng::render
