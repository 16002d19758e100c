// A material: how a surface is drawn, with properties by name.
//
//   "_Color"         main colour (multiplied with vertex colour and texture)
//   "_TintColor"     extra tint (particles, flashes); white when unset
//   "_MainTex"       main texture, with offset and scale
//   "_EmissionMap"   texture whose colour glows (times "_EmissionColor",
//                    white when unset)
//   "_EmissionColor" glow colour without a map
//   "_ReflectionTex" any texture slot can hold a render texture
//   floats           "_Glossiness" (0..1 highlight), "_Cutoff" (alpha
//                    test), "_Wind" (grass and leaves sway), any other name
//                    is kept for the game to read.
// Reading a property that was never set gives its default (white, no
// texture, 0) and has_property() says false.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/render/texture.h"
#include "engine/ui/color.h"

namespace eng {

enum class Shading {
  Lit,          // sun, point and spot lights, fog
  Unlit,        // colour and texture only (sky cards, flashes, markers)
  Transparent,  // lit, alpha-blended, drawn after the opaque
  Additive,     // unlit, added on top (muzzle flash, glow)
};

class Material {
 public:
  explicit Material(std::string name = "Material", Shading shading = Shading::Lit);
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;
  static std::shared_ptr<Material> create(std::string name, Color color, Shading s = Shading::Lit);

  std::string name;
  Shading shading;
  bool double_sided = false;
  // Lower first among materials of the same pass.
  int render_queue = 0;

  bool has_property(std::string_view property) const;

  void set_color(std::string_view property, Color c);
  Color get_color(std::string_view property) const;
  Color color() const { return get_color("_Color"); }
  void set_color(Color c) { set_color("_Color", c); }

  void set_float(std::string_view property, float v);
  float get_float(std::string_view property) const;

  void set_texture(std::string_view property, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> get_texture(std::string_view property) const;
  std::shared_ptr<Texture> main_texture() const { return get_texture("_MainTex"); }
  void set_main_texture(std::shared_ptr<Texture> t) { set_texture("_MainTex", std::move(t)); }
  void set_texture_offset(std::string_view property, glm::vec2 offset);
  glm::vec2 get_texture_offset(std::string_view property) const;
  void set_texture_scale(std::string_view property, glm::vec2 scale);
  glm::vec2 get_texture_scale(std::string_view property) const;

  // Bumped on every change, so a renderer can tell a material changed.
  uint64_t version() const { return version_; }

 private:
  struct TextureSlot {
    std::shared_ptr<Texture> texture;
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
  };
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
  uint64_t version_ = 1;
};

}  // namespace eng
