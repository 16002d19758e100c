// The picker's pictures, made in code: the square of one hue, the hue bar,
// the round marker of the square, the notch of the bar and the panel.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace kit::picker_look {

// Texels along each side of the square; its colours blend bilinearly (white
// to the hue across, black to that up), so a few dozen texels smoothed by
// the GPU draw it as well as thousands would.
inline constexpr int kSquareTexels = 64;
inline constexpr int kPanelTexels = 256;

// Clamped at the edges: wrapping would blend the white edge into the hue's.
std::shared_ptr<eng::Texture> square_texture(const std::string& name);
// Fills the square's texture with `hue`: saturation left to right, value
// bottom to top.
void paint_square(eng::Texture& texture, float hue);
std::shared_ptr<eng::Texture> hue_texture(const std::string& name);
// A white ring edged in dark, so it shows on white and black alike.
std::shared_ptr<eng::Texture> ring_texture(const std::string& name);
// White with the alpha of a rounded square: the picker's backing panel.
std::shared_ptr<eng::Texture> panel_texture(const std::string& name);
// A rounded bar outline, white edged in dark, open in the middle.
std::shared_ptr<eng::Texture> notch_texture(const std::string& name);

}  // namespace kit::picker_look
