// Draws a mesh at its object's transform with a list of materials, one per
// submesh (the last one covers any further submeshes). The component's
// enabled flag shows or hides it.
//
// Shared materials are the assets several renderers use (changing one
// changes them all); material()/materials() give this renderer its own
// copies on first use, the way a paint job changes one jeep only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace eng {

enum class ShadowMode { Off, On, ShadowsOnly };

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  // A copy shares the original's materials until it asks for its own.
  MeshRenderer(const MeshRenderer& other);

  std::shared_ptr<Mesh> mesh;
  // Whether it casts into the sun's shadow map (ShadowsOnly: casts without
  // being drawn, like a body seen only by its shadow), and whether the
  // shadows of others darken it.
  ShadowMode shadows = ShadowMode::On;
  bool receive_shadows = true;

  const std::vector<std::shared_ptr<Material>>& shared_materials() const { return materials_; }
  void set_shared_materials(std::vector<std::shared_ptr<Material>> list);
  std::shared_ptr<Material> shared_material() const;
  void set_shared_material(std::shared_ptr<Material> m) { set_shared_materials({std::move(m)}); }

  // This renderer's own copies (made from the shared ones on first call).
  const std::vector<std::shared_ptr<Material>>& materials();
  // Installs these as this renderer's own.
  void set_materials(std::vector<std::shared_ptr<Material>> list);
  // The first own material (made if the list is empty).
  Material& material();

  // Material for submesh i (null when none).
  Material* material_for(int submesh) const;

 private:
  void make_own();
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_ = false;
};

}  // namespace eng
