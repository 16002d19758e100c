/*
 * Bakes a fixed range of characters from a font file into a single-channel coverage atlas and
 * answers glyph and advance queries from it. get() shares one atlas per path and clamped pixel
 * size through a cache kept under lock(). The constructor does all the loading, and ok_ becomes
 * true only at its end. Until then, and after any failure, glyph lookups return null and advance()
 * falls back to estimates, so text can still be measured.
 */
#include "engine/ui/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace eng::ui {

namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::string& default_font() {
  static std::string path = FontAtlas::kDefaultFont;
  return path;
}
// Kept for the whole run: a few sizes are in use and rebaking costs more
// than the memory.
std::map<std::pair<std::string, int>, std::shared_ptr<const FontAtlas>>& cache() {
  static std::map<std::pair<std::string, int>, std::shared_ptr<const FontAtlas>> c;
  return c;
}
// The counter is not atomic; ids stay unique because get() constructs atlases while holding
// lock(). The first id is 1.
uint64_t next_id() {
  static uint64_t id = 0;
  return ++id;
}

// An empty file counts as a failure, the same as one that cannot be opened.
bool read_file(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

constexpr int kCount = static_cast<int>(FontAtlas::kLast - FontAtlas::kFirst + 1);

}  // namespace

// default_path() takes and releases the lock before the other get() takes it again; holding it
// across both would deadlock, as std::mutex is not recursive.
std::shared_ptr<const FontAtlas> FontAtlas::get(int pixel_size) {
  return get(default_path(), pixel_size);
}

std::shared_ptr<const FontAtlas> FontAtlas::get(const std::string& path, int pixel_size) {
  // Clamped before the key is made, so all sizes beyond a limit share that limit's atlas.
  pixel_size = std::clamp(pixel_size, kMinPixels, kMaxPixels);
  std::lock_guard guard(lock());
  // Atlases that failed to load are cached too, so a missing font is not read again on each
  // request. Baking happens under the lock, and other callers wait for it.
  auto& slot = cache()[{path, pixel_size}];
  if (!slot) slot = std::make_shared<const FontAtlas>(path, pixel_size);
  return slot;
}

// Affects later get(pixel_size) calls only; atlases already handed out keep their font.
void FontAtlas::set_default_path(std::string path) {
  std::lock_guard guard(lock());
  default_font() = std::move(path);
}

std::string FontAtlas::default_path() {
  std::lock_guard guard(lock());
  return default_font();
}

FontAtlas::FontAtlas(const std::string& path, int pixel_size)
    : id_(next_id()), path_(path), pixel_size_(pixel_size) {
  glyphs_.resize(kCount);
  present_.assign(kCount, false);
  // Stand-in metrics, kept when the font cannot be used.
  ascent_ = 0.8f * static_cast<float>(pixel_size);
  descent_ = -0.2f * static_cast<float>(pixel_size);
  line_gap_ = 0.0f;

  std::vector<unsigned char> data;
  stbtt_fontinfo info;
  int offset = -1;
  bool readable = read_file(path, data);
  if (readable) offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
  if (!readable || offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
    static std::set<std::string> told;  // under lock() via get()
    if (told.insert(path).second)
      log::warn("UI font '{}' could not be loaded; text is drawn as boxes", path);
    // One opaque texel keeps the atlas a valid, non-empty texture.
    width_ = height_ = 1;
    alpha_.assign(1, 255);
    return;
  }

  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixel_size));
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  ascent_ = static_cast<float>(asc) * scale;
  descent_ = static_cast<float>(desc) * scale;
  line_gap_ = static_cast<float>(gap) * scale;

  std::vector<stbtt_bakedchar> baked(kCount);
  int w = pixel_size <= 24 ? 256 : pixel_size <= 64 ? 512 : 1024;
  // Doubles the height until every character fits. stbtt_BakeFontBitmap returns the first unused
  // row on success and zero or less when some did not fit, so each retry starts from a cleared
  // bitmap.
  for (int h = 64;; h *= 2) {
    alpha_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    int rows =
        stbtt_BakeFontBitmap(data.data(), offset, static_cast<float>(pixel_size), alpha_.data(), w,
                             h, static_cast<int>(kFirst), kCount, baked.data());
    if (rows > 0) {
      // Trims the unused bottom: 90 rows used of 128 leave a height of 91. The bitmap is stored
      // row by row, so shrinking it drops only the last rows.
      height_ = std::min(h, rows + 1);
      alpha_.resize(static_cast<size_t>(w) * static_cast<size_t>(height_));
      break;
    }
    if (h >= 8192) {  // cannot happen for our size range; stay safe anyway
      log::warn("UI font '{}' at {} px does not fit an atlas", path, pixel_size);
      width_ = height_ = 1;
      alpha_.assign(1, 255);
      return;
    }
  }
  width_ = w;
  for (int i = 0; i < kCount; ++i) {
    const stbtt_bakedchar& b = baked[static_cast<size_t>(i)];
    uint32_t cp = kFirst + static_cast<uint32_t>(i);
    glyphs_[static_cast<size_t>(i)] = {cp, b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance};
    // Glyph index 0 is the font's missing-glyph shape. It gets baked like the others, so its
    // absence is recorded here to let glyph_or_fallback() choose '?' instead.
    present_[static_cast<size_t>(i)] = stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0;
  }
  ok_ = true;
}

// Colour is white throughout with coverage in alpha, so multiplying by a vertex colour tints the
// text.
std::vector<uint8_t> FontAtlas::rgba8() const {
  std::vector<uint8_t> out(alpha_.size() * 4, 255);
  for (size_t i = 0; i < alpha_.size(); ++i) out[i * 4 + 3] = alpha_[i];
  return out;
}

const Glyph* FontAtlas::glyph(uint32_t cp) const {
  if (!ok_ || cp < kFirst || cp > kLast) return nullptr;
  // The range check above must come first, since this unsigned subtraction would wrap for a cp
  // below kFirst.
  size_t i = cp - kFirst;
  return present_[i] ? &glyphs_[i] : nullptr;
}

// Can still return null, when the atlas failed to load or the font has no '?'.
const Glyph* FontAtlas::glyph_or_fallback(uint32_t cp) const {
  if (const Glyph* g = glyph(cp)) return g;
  return glyph('?');
}

// The estimates apply when there is not even a '?' to measure: at 20 pixels a space is 6 wide and
// any other character 11.
float FontAtlas::advance(uint32_t cp) const {
  if (const Glyph* g = glyph_or_fallback(cp)) return g->advance;
  return cp == ' ' ? 0.3f * static_cast<float>(pixel_size_)
                   : 0.55f * static_cast<float>(pixel_size_);
}

}  // namespace eng::ui
