#include "engine/render/shadows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

namespace {

bool finite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

}  // namespace

ShadowView fit_shadow_view(const glm::mat4& camera_view, const glm::mat4& camera_projection,
                           glm::vec3 to_sun, const ShadowSettings& settings) {
  ShadowView out;
  const float distance =
      std::isfinite(settings.distance) ? std::max(settings.distance, 0.1f) : 50.0f;
  const int resolution = std::clamp(settings.resolution, 256, 4096);
  if (!(glm::dot(to_sun, to_sun) > 1e-12f) || !finite(camera_view) || !finite(camera_projection))
    return out;
  to_sun = glm::normalize(to_sun);

  // The corners of the slice of view, in camera space: along each edge of
  // the view from the near plane to the far one, cut at `distance` metres.
  const glm::mat4 unproject = glm::inverse(camera_projection);
  std::array<glm::vec3, 4> near{}, far{};
  for (int i = 0; i < 4; ++i) {
    glm::vec2 ndc{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f};
    glm::vec4 a = unproject * glm::vec4(ndc, -1.0f, 1.0f),
              b = unproject * glm::vec4(ndc, 1.0f, 1.0f);
    if (!(std::abs(a.w) > 1e-12f && std::abs(b.w) > 1e-12f)) return out;
    glm::vec3 n = glm::vec3(a) / a.w, f = glm::vec3(b) / b.w;
    float dn = -n.z, df = -f.z;
    if (df > distance && df - dn > 1e-6f)
      f = n + (f - n) * ((std::max(distance, dn) - dn) / (df - dn));
    near[static_cast<size_t>(i)] = n, far[static_cast<size_t>(i)] = f;
  }
  // The smallest sphere centred on the axis of the slice that holds it.
  // Worked out in camera space, its radius is the same however the camera
  // turns or moves: the map's texels keep their size.
  glm::vec3 cn(0.0f), cf(0.0f);
  for (int i = 0; i < 4; ++i)
    cn += near[static_cast<size_t>(i)] * 0.25f, cf += far[static_cast<size_t>(i)] * 0.25f;
  float rn = 0.0f, rf = 0.0f;
  for (int i = 0; i < 4; ++i)
    rn = std::max(rn, glm::distance(near[static_cast<size_t>(i)], cn)),
    rf = std::max(rf, glm::distance(far[static_cast<size_t>(i)], cf));
  const float len2 = glm::dot(cf - cn, cf - cn);
  const float t =
      len2 > 1e-12f ? std::clamp((len2 + rf * rf - rn * rn) / (2.0f * len2), 0.0f, 1.0f) : 0.0f;
  const glm::vec3 center_view = cn + (cf - cn) * t;
  float radius = 0.0f;
  for (int i = 0; i < 4; ++i)
    radius = std::max({radius, glm::distance(near[static_cast<size_t>(i)], center_view),
                       glm::distance(far[static_cast<size_t>(i)], center_view)});
  radius = std::max(radius, 0.5f);
  if (!std::isfinite(radius)) return out;

  const glm::vec3 center = glm::vec3(glm::inverse(camera_view) * glm::vec4(center_view, 1.0f));
  // The sun's own frame, about the world origin so that it does not move
  // with the camera; the region's centre is then snapped to whole texels.
  const glm::vec3 up = std::abs(to_sun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 sun_view = glm::lookAt(glm::vec3(0.0f), -to_sun, up);
  const float texel = 2.0f * radius / static_cast<float>(resolution);
  glm::vec3 c = glm::vec3(sun_view * glm::vec4(center, 1.0f));
  c.x = std::round(c.x / texel) * texel;
  c.y = std::round(c.y / texel) * texel;
  // Looking down -z: toward the sun is +z.
  const float extra =
      std::isfinite(settings.caster_reach) ? std::max(settings.caster_reach, 0.0f) : 0.0f;
  const glm::mat4 proj = glm::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                    -(c.z + radius + extra), -(c.z - radius));
  out.view_proj = proj * sun_view;
  out.center = center;
  out.radius = radius;
  out.texel = texel;
  return out;
}

}  // namespace eng
