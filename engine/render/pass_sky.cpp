#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/renderer_impl.h"

namespace eng {

using namespace render;

namespace {

// The part of the screen (in NDC, as a convex polygon, none when empty)
// where the sky may differ from its plain ground colour: it shows that
// colour wherever the view ray points more than a quarter down (sin < -0.25,
// past the horizon haze). The ray is linear across the screen, so each
// corner's tells where the bound crosses the edges; the bound uses the
// longest corner ray, so it holds everywhere.
int sky_polygon(const glm::mat4& inverse_view_proj, std::array<glm::vec2, 8>& out) {
  auto ray = [&](glm::vec2 p) {
    glm::vec4 a = inverse_view_proj * glm::vec4(p, -1.0f, 1.0f);
    glm::vec4 b = inverse_view_proj * glm::vec4(p, 1.0f, 1.0f);
    return glm::vec3(b) / b.w - glm::vec3(a) / a.w;
  };
  const std::array<glm::vec2, 4> square{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  std::array<float, 4> side{};
  float longest = 0.0f;
  for (size_t i = 0; i < 4; ++i) longest = std::max(longest, glm::length(ray(square[i])));
  for (size_t i = 0; i < 4; ++i) side[i] = ray(square[i]).y + 0.25f * longest;
  int n = 0;
  for (size_t i = 0; i < 4; ++i) {
    size_t j = (i + 1) % 4;
    if (side[i] >= 0.0f) out[static_cast<size_t>(n++)] = square[i];
    if ((side[i] >= 0.0f) != (side[j] >= 0.0f)) {
      float t = side[i] / (side[i] - side[j]);
      out[static_cast<size_t>(n++)] = square[i] + (square[j] - square[i]) * t;
    }
  }
  if (!std::isfinite(longest)) {  // a degenerate view: the whole screen
    std::copy(square.begin(), square.end(), out.begin());
    return 4;
  }
  return n >= 3 ? n : 0;
}

}  // namespace

// The sky where the ground does not cover it: it sits on the far plane.
void Renderer::Impl::draw_sky(const CameraView& v, FrameStats& stats) {
  std::array<glm::vec2, 8> corners{};
  glm::mat4 inverse_view_proj = glm::inverse(v.view_proj);
  int n = sky_polygon(inverse_view_proj, corners);
  if (n == 0) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  set_state(0, false, false);
  glUseProgram(sky.id);
  const SkyLook& s = v.look->sky;
  glUniformMatrix4fv(sky.inverse_view_proj, 1, GL_FALSE, glm::value_ptr(inverse_view_proj));
  glUniform2fv(sky.corners, n, glm::value_ptr(corners[0]));
  glUniform3fv(sky.top, 1, glm::value_ptr(rgb(s.top)));
  glUniform3fv(sky.horizon, 1, glm::value_ptr(rgb(s.horizon)));
  glUniform3fv(sky.ground, 1, glm::value_ptr(rgb(s.ground)));
  glUniform1f(sky.exponent, std::max(s.exponent, 0.01f));
  glUniform3fv(sky.sun_dir, 1, glm::value_ptr(v.sun_dir));
  glUniform3fv(sky.sun_color, 1, glm::value_ptr(v.sun ? v.sun_color : glm::vec3(0.0f)));
  glUniform1f(sky.sun_size, v.sun ? s.sun_size : 2.0f);
  glUniform1f(sky.sun_glow, s.sun_glow);
  glUniform4fv(sky.fog, 1, glm::value_ptr(v.fog));
  glUniform3fv(sky.fog_color, 1, glm::value_ptr(rgb(v.look->fog.color)));
  glBindVertexArray(sky_vao);
  glDrawArrays(GL_TRIANGLE_FAN, 0, n);
  ++stats.draw_calls;
  current_program = sky.id;
}

}  // namespace eng
