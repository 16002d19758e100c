// Where the sun's shadow map lies: around the near part of the view, the
// same size however the camera turns, its texels fixed in the world.
#include "engine/render/shadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {

const glm::vec3 kToSun = glm::normalize(glm::vec3(-0.5f, 0.8f, 0.3f));

glm::mat4 view_from(glm::vec3 eye, float yaw_degrees, float pitch_degrees) {
  float y = glm::radians(yaw_degrees), p = glm::radians(pitch_degrees);
  glm::vec3 ahead{std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
  return glm::lookAt(eye, eye + ahead, glm::vec3(0, 1, 0));
}

const glm::mat4 kProjection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);

glm::vec3 map_point(const eng::ShadowView& v, glm::vec3 world) {
  glm::vec4 c = v.view_proj * glm::vec4(world, 1.0f);
  return glm::vec3(c) / c.w;
}

TEST(ShadowFit, HoldsTheViewUpToItsDistanceAndCastersTowardTheSun) {
  eng::ShadowSettings settings;
  const glm::mat4 view = view_from({10, 2, -30}, 35, 10);
  const eng::ShadowView v = eng::fit_shadow_view(view, kProjection, kToSun, settings);
  ASSERT_GT(v.radius, 0.0f);
  EXPECT_NEAR(v.texel, 2.0f * v.radius / settings.resolution, 1e-5f);
  // Every point of the view nearer than the distance is in the map.
  const glm::mat4 to_world = glm::inverse(view);
  const float half_h = std::tan(glm::radians(30.0f)), half_w = half_h * 16.0f / 9.0f;
  for (float d : {0.3f, settings.distance * 0.5f, settings.distance})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        glm::vec3 world(to_world * glm::vec4(sx * half_w * d, sy * half_h * d, -d, 1.0f));
        glm::vec3 m = map_point(v, world);
        SCOPED_TRACE(testing::Message() << "d " << d << " corner " << sx << "," << sy);
        EXPECT_LE(std::abs(m.x), 1.0f);
        EXPECT_LE(std::abs(m.y), 1.0f);
        EXPECT_LE(std::abs(m.z), 1.0f);
      }
  // A caster up to caster_reach beyond the region toward the sun is still
  // inside the map's depth; the region is not far bigger than it must be.
  EXPECT_LE(
      std::abs(map_point(v, v.center + kToSun * (v.radius + settings.caster_reach * 0.95f)).z),
      1.0f);
  EXPECT_LT(v.radius, settings.distance * 1.4f);
}

TEST(ShadowFit, TurningKeepsTheTexelsAndMovingShiftsTheMapByWholeTexels) {
  eng::ShadowSettings settings;
  const eng::ShadowView a =
      eng::fit_shadow_view(view_from({0, 2, 0}, 0, 0), kProjection, kToSun, settings);
  const glm::vec3 mark{13.7f, 0.4f, 21.1f};  // a point on the ground
  auto texel_of = [&](const eng::ShadowView& v) {
    return (glm::vec2(map_point(v, mark)) * 0.5f + 0.5f) * float(settings.resolution);
  };
  struct Case {
    glm::vec3 eye;
    float yaw, pitch;
  };
  const Case cases[] = {{{0, 2, 0}, 73, 0},
                        {{0, 2, 0}, 180, -20},
                        {{0.37f, 2.01f, 0.11f}, 0, 0},
                        {{5.3f, 1.2f, 8.9f}, 12, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z << " yaw " << c.yaw);
    const eng::ShadowView b =
        eng::fit_shadow_view(view_from(c.eye, c.yaw, c.pitch), kProjection, kToSun, settings);
    EXPECT_NEAR(b.radius, a.radius, 1e-3f);
    EXPECT_NEAR(b.texel, a.texel, 1e-6f);
    // The mark sits at the same place inside its texel: edges do not crawl.
    glm::vec2 moved = texel_of(b) - texel_of(a);
    EXPECT_NEAR(moved.x, std::round(moved.x), 0.02f);
    EXPECT_NEAR(moved.y, std::round(moved.y), 0.02f);
  }
}

TEST(ShadowFit, NoMapForAMeaninglessSunOrCamera) {
  eng::ShadowSettings settings;
  const glm::mat4 view = view_from({0, 2, 0}, 0, 0);
  glm::mat4 broken = view;
  broken[3][0] = NAN;
  EXPECT_EQ(eng::fit_shadow_view(view, kProjection, glm::vec3(0.0f), settings).radius, 0.0f);
  EXPECT_EQ(eng::fit_shadow_view(broken, kProjection, kToSun, settings).radius, 0.0f);
  EXPECT_EQ(eng::fit_shadow_view(view, kProjection, glm::vec3(NAN), settings).radius, 0.0f);
  // Odd settings are kept in range rather than trusted.
  settings.resolution = 0;
  settings.distance = -5;
  const eng::ShadowView v = eng::fit_shadow_view(view, kProjection, kToSun, settings);
  EXPECT_GT(v.radius, 0.0f);
  EXPECT_TRUE(std::isfinite(v.texel) && v.texel > 0.0f);
}

}  // namespace
