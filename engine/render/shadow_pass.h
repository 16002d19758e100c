// Private to engine/render: draws the casters' depth, seen from the sun,
// into the shadow map (see shadows.h). Depth only, instanced, with a
// fragment shader that does nothing, so the pass costs little beyond the
// rasterizing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/shadows.h"

namespace eng::detail {

struct ShadowCaster {
  const Mesh* mesh = nullptr;
  const std::vector<std::shared_ptr<Material>>* materials = nullptr;  // for the wind
  glm::mat4 model{1.0f};
  int lod = 0;  // the level of detail drawn (see Mesh::lod_submesh)
};

struct ShadowPassStats {
  int casters = 0;
  int draw_calls = 0;
  long long triangles = 0;
};

class ShadowPass {
 public:
  // Needs the GL context current (and again when destroyed).
  ShadowPass();
  ~ShadowPass();
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  // Draws `casters` (sorted here) into a map of `resolution` texels a side,
  // placed as `view`; `upload` makes a mesh's GPU copy current. Leaves the
  // framebuffer unbound.
  ShadowPassStats draw(const ShadowView& view, int resolution, std::vector<ShadowCaster>& casters,
                       float time, const std::function<void(const Mesh&)>& upload);

  // The depth texture, compared on sampling (a sampler2DShadow). A 1x1
  // map of "nothing in the way" before the first draw.
  uint32_t texture() const { return texture_; }
  int resolution() const { return resolution_; }

 private:
  void make_map(int resolution);
  uint32_t program_ = 0, framebuffer_ = 0, texture_ = 0, instances_ = 0;
  int view_proj_ = -1, time_ = -1, wind_ = -1;
  int resolution_ = 0;
  size_t capacity_ = 0;
  std::vector<glm::mat4> stream_;
};

}  // namespace eng::detail
