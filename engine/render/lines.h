// Lines drawn as flat ribbons turned toward the main camera: bullet tracers,
// and debug lines in development builds.
//
// A LineRenderer writes its ribbon each frame (late_update) into its own
// Mesh, drawn by an ordinary MeshRenderer on the same object (added when
// missing, with an additive material: a tracer glows). Width and colour run
// from the start of the polyline to its end by length.
//
//   auto& line = object.add_component<eng::LineRenderer>();
//   line.set_positions({from, to});
//   line.start_width = 0.02f, line.end_width = 0.05f;
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/color.h"

namespace eng {

class Engine;
class MeshRenderer;
class Texture;

class LineRenderer : public Component {
 public:
  LineRenderer() = default;
  // A copy has the points and settings, and a mesh of its own.
  LineRenderer(const LineRenderer& other);

  float start_width = 0.1f;  // metres
  float end_width = 0.1f;
  Color start_color = Color::white;
  Color end_color = Color::white;
  // Points in world space; else in the object's own frame (they move with it).
  bool use_world_space = true;

  const std::vector<Vec3>& positions() const { return points_; }
  void set_positions(std::vector<Vec3> points) { points_ = std::move(points); }
  int position_count() const { return static_cast<int>(points_.size()); }
  // Points added repeat the last one (the origin when there is none).
  void set_position_count(int count);
  // An index out of range is logged and changes nothing.
  void set_position(int index, Vec3 point);
  // Zero out of range.
  Vec3 position(int index) const;

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  MeshRenderer* renderer() const;

  // Writes the ribbon turned toward an eye at `eye` (world space). The frame
  // does this for the main camera; nothing is written again while the line,
  // its object and the eye stay put.
  void write_mesh(Vec3 eye);

 protected:
  void awake() override;
  void on_disable() override;
  void late_update() override;

 private:
  struct Snapshot {
    Vec3 eye{0.0f};
    Mat4 pose{0.0f};
    float start_width = 0, end_width = 0;
    Color start_color, end_color;
    bool world = true;
    bool operator==(const Snapshot&) const = default;
  };
  void write_empty();

  std::vector<Vec3> points_;
  std::shared_ptr<Mesh> mesh_;
  Ref<MeshRenderer> renderer_;
  std::vector<Vec3> drawn_points_;
  Snapshot drawn_;
  bool mesh_empty_ = true;
};

// A bullet tracer: a bright streak `length` metres long flying from `origin`
// along `direction` at `speed` (game time, so the bullet camera slows it),
// fading over the last quarter of its `range`; its object is destroyed once
// the tail gets there.
class Tracer : public Component {
 public:
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  float speed = 400.0f;  // metres per second
  float length = 4.0f;
  float range = 300.0f;
  float width = 0.03f;  // at the head; the tail is narrower
  Color color{1.0f, 0.9f, 0.65f, 1.0f};

  // Distance the head has flown.
  float travelled() const { return travelled_; }
  bool finished() const { return travelled_ - length >= range; }

  // A new object with a tracer and its line, flying from now on.
  static Tracer& spawn(Engine& engine, Vec3 origin, Vec3 direction, float range,
                       float length = 4.0f, float speed = 400.0f);

 protected:
  void awake() override;
  void update() override;

 private:
  void place();
  float travelled_ = 0.0f;
};

// An additive material for glowing lines with a soft edge across the ribbon.
std::shared_ptr<Material> glow_line_material();
// White, alpha falling off from the middle of the ribbon to its edges.
std::shared_ptr<Texture> soft_line_texture();

namespace debug {

// Lines shown for `duration` seconds of game time (0: one frame), in
// development builds only (engine.app().debug_build); nothing happens in
// others. About two pixels wide at any distance, solid colour, hidden
// behind what stands in front.
void draw_line(Engine& engine, Vec3 from, Vec3 to, Color color = Color::white,
               float duration = 0.0f);
// From `origin` to origin + direction (the length of the ray is the length
// of `direction`).
void draw_ray(Engine& engine, Vec3 origin, Vec3 direction, Color color = Color::white,
              float duration = 0.0f);
// Lines waiting to be drawn or still showing.
int line_count(const Engine& engine);

}  // namespace debug

}  // namespace eng
