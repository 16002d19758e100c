// A font baked into an 8-bit coverage bitmap at one pixel size, with the
// metrics text layout needs. Atlases are baked once per (file, size) and
// shared; the renderer uploads `alpha` (or `rgba8()`) as a texture keyed by
// `id()`.
//
// The atlas covers printable ASCII and Latin-1 (U+0020..U+00FF). Row 0 of
// the bitmap is its top; texture v runs from 0 at row 0 to 1 at the bottom.
//
// When the font file cannot be read the atlas is not ok(): it says so in the
// log once per file and text is laid out with stand-in metrics and drawn as
// plain boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::ui {

struct Glyph {
  uint32_t codepoint = 0;
  // Atlas pixels, x0/y0 the top-left (exclusive x1/y1).
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // From the pen on the baseline to the bitmap's top-left, y down (pixels).
  float xoff = 0.0f, yoff = 0.0f;
  float advance = 0.0f;
};

class FontAtlas {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr uint32_t kFirst = 0x20, kLast = 0xFF;
  static constexpr int kMinPixels = 4, kMaxPixels = 200;

  // The shared atlas for the default font (see set_default_path) at a pixel
  // size, clamped to kMinPixels..kMaxPixels.
  static std::shared_ptr<const FontAtlas> get(int pixel_size);
  static std::shared_ptr<const FontAtlas> get(const std::string& path, int pixel_size);
  // Tests point this elsewhere (a missing file); later get() calls use it.
  static void set_default_path(std::string path);
  static std::string default_path();

  bool ok() const { return ok_; }
  uint64_t id() const { return id_; }
  const std::string& path() const { return path_; }
  int pixel_size() const { return pixel_size_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // width * height coverage bytes, row 0 at the top.
  const std::vector<uint8_t>& alpha() const { return alpha_; }
  // The same as white RGBA8 with the coverage in alpha.
  std::vector<uint8_t> rgba8() const;

  // Pixels above the baseline (positive), below it (negative), and between
  // lines.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float line_gap() const { return line_gap_; }
  float line_height() const { return ascent_ - descent_ + line_gap_; }

  // The glyph for a code point, or null when the atlas has none (outside
  // its range, or the font lacks it).
  const Glyph* glyph(uint32_t codepoint) const;
  // The glyph to draw for a code point: its own, else '?', else null.
  const Glyph* glyph_or_fallback(uint32_t codepoint) const;
  // Pen advance for a code point, with stand-in metrics when not ok().
  float advance(uint32_t codepoint) const;

  FontAtlas(const std::string& path, int pixel_size);  // use get()

 private:
  bool ok_ = false;
  uint64_t id_ = 0;
  std::string path_;
  int pixel_size_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> alpha_;
  float ascent_ = 0, descent_ = 0, line_gap_ = 0;
  std::vector<Glyph> glyphs_;  // kFirst..kLast
  std::vector<bool> present_;  // the font has the glyph
};

}  // namespace eng::ui
