// Textures: RGBA8 pixels made in code or loaded with stb_image, and render
// textures that a camera draws into. The renderer uploads a texture the
// first time it is drawn and again after a change (touch()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gpu_handle.h"
#include "engine/ui/color.h"

namespace eng {

class Texture {
 public:
  // `rgba` holds width*height*4 bytes, the top row first; a wrong size is
  // padded or cut (with a warning), never read past.
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = "Texture");
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  static std::shared_ptr<Texture> solid(Color c, std::string name = "Solid");
  // f(x, y) for every pixel, y = 0 at the top.
  static std::shared_ptr<Texture> generate(int width, int height,
                                           const std::function<Color(int x, int y)>& f,
                                           std::string name = "Generated");
  // Null (with a warning) when the file is missing or not an image.
  static std::shared_ptr<Texture> load(const std::filesystem::path& file);

  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& edit_pixels() {
    touch();
    return pixels_;
  }
  // Marks the pixels as changed; they are uploaded again before next use.
  void touch() { ++version_; }
  uint64_t version() const { return version_; }

  bool repeat = true;   // wrap (else clamp to the edge)
  bool smooth = true;   // linear filtering with mipmaps (else nearest)

  virtual bool is_render_texture() const { return false; }

  // The renderer's GPU copy.
  mutable GpuHandle gpu;
  mutable uint64_t uploaded_version = 0;

 protected:
  Texture(int width, int height, std::string name);

 private:
  std::string name_;
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

// A texture a camera renders into (colour RGBA8 plus a depth buffer), which
// materials can then sample (a mirror, the water reflection).
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, std::string name = "RenderTexture");
  ~RenderTexture() override;
  bool is_render_texture() const override { return true; }
  mutable GpuHandle framebuffer;
  mutable GpuHandle depth;
};

}  // namespace eng
