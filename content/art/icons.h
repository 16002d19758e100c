// Interface icons drawn from the art itself: an animal seen from its side,
// head to the right, fitted into a square with a transparent margin.
#pragma once

#include <cstdint>
#include <vector>

#include "content/art/animals.h"
#include "engine/math/math.h"
#include "engine/render/mesh_data.h"

namespace content::art {

// An RGBA image, 8 bits a channel, rows top to bottom.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t alpha(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

inline constexpr int kIconSize = 64;
inline constexpr int kMaxIconSize = 1024;

// The side view of a mesh (looking along +X, so +Z is to the right), in
// its vertex colours, lit softly from above. `size` is clamped to
// [8, kMaxIconSize]; an empty mesh gives a fully transparent image.
ImageData render_side_view(const eng::MeshData& mesh, int size);

// The icon of an animal kind (seed 0, so every kind has one fixed icon).
ImageData make_animal_icon(AnimalKind kind, int size = kIconSize);

}  // namespace content::art
