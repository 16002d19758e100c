/*
 * Renders casters into a depth texture as the sun sees them and keeps that texture for later
 * lookups. The constructor makes the program, the buffers and a cleared 1x1 map. draw() then swaps
 * the map if the asked resolution differs, sorts the casters into runs of equal mesh and level,
 * streams their matrices into one buffer and issues instanced draws run by run. The sorted list
 * and the matrix stream share one order, so a position in the first is also an instance offset in
 * the second.
 */
#include "engine/render/shadow_pass.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/render/gl_program.h"

namespace eng::detail {

namespace {

// The wind sway matches the surface shader's, so a swaying tree's shadow
// sways with it.
constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 4) in mat4 i_model;
uniform mat4 u_view_proj;
uniform float u_time;
uniform float u_wind;
void main() {
  vec4 w = i_model * vec4(a_pos, 1.0);
  if (u_wind > 0.0) {
    float h = max(a_pos.y, 0.0);
    float phase = i_model[3].x * 0.37 + i_model[3].z * 0.23;
    w.xz += vec2(sin(u_time * 1.9 + phase), cos(u_time * 1.4 + phase * 1.3)) * (u_wind * h * 0.12);
  }
  gl_Position = u_view_proj * w;
}
)";

constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Takes the largest _Wind among the materials, not below 0. With no list, an empty list or a null
// first entry the answer is 0, and the vertex shader then skips the sway.
float wind_of(const ShadowCaster& c) {
  if (!c.materials || c.materials->empty() || !c.materials->front()) return 0.0f;
  float wind = 0.0f;
  for (const auto& m : *c.materials)
    if (m) wind = std::max(wind, m->get_float("_Wind"));
  return wind;
}

}  // namespace

ShadowPass::ShadowPass() {
  program_ = gl::link_program(kDepthVertex, kDepthFragment, "Shadows");
  view_proj_ = glGetUniformLocation(program_, "u_view_proj");
  time_ = glGetUniformLocation(program_, "u_time");
  wind_ = glGetUniformLocation(program_, "u_wind");
  glGenBuffers(1, &instances_);
  glGenFramebuffers(1, &framebuffer_);
  // Has to follow glGenFramebuffers, because make_map attaches the new texture to framebuffer_.
  make_map(1);
  // Nothing in the way until the first pass.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // glClear leaves depth alone while the depth mask is off, so the mask goes on first.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

ShadowPass::~ShadowPass() {
  glDeleteProgram(program_);
  glDeleteBuffers(1, &instances_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

// Replaces the depth texture, so the name texture() returns can change and a copy kept from
// earlier goes stale. The new storage has undefined contents until it is cleared: the constructor
// does that right after, draw() before its first triangle.
void ShadowPass::make_map(int resolution) {
  if (texture_) glDeleteTextures(1, &texture_);
  resolution_ = resolution;
  glGenTextures(1, &texture_);
  // The upload unit: never one a draw has bound.
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, resolution, resolution, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // Linear filtering of a compared texture gives four-texel PCF for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Beyond its edges nothing is in the way.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float open[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, open);
  // A lookup yields 1 (lit) where the reference depth is at or before the stored one and 0 behind
  // it. Against the border's 1.0 a reference of 0.7 passes.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // With no colour attachment, naming a colour buffer to draw or read could make the framebuffer
  // incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    log::error("Shadows: the {}x{} shadow map is incomplete", resolution, resolution);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Changes the caller's list: entries without a mesh or without indices are erased and the rest
// reordered. An empty list still clears the map, which leaves everything lit.
ShadowPassStats ShadowPass::draw(const ShadowView& view, int resolution,
                                 std::vector<ShadowCaster>& casters, float time,
                                 const std::function<void(const Mesh&)>& upload) {
  ShadowPassStats stats;
  resolution = std::clamp(resolution, 1, 4096);
  if (resolution != resolution_) make_map(resolution);

  // One instanced draw per mesh and level.
  std::erase_if(casters,
                [](const ShadowCaster& c) { return !c.mesh || c.mesh->data().indices.empty(); });
  // Puts equal pairs of mesh and level side by side. The run loop below compares neighbours, so a
  // scattered pair would cost extra draws.
  std::sort(casters.begin(), casters.end(), [](const ShadowCaster& a, const ShadowCaster& b) {
    return a.mesh != b.mesh ? a.mesh < b.mesh : a.lod < b.lod;
  });
  stats.casters = static_cast<int>(casters.size());
  stream_.resize(casters.size());
  for (size_t i = 0; i < casters.size(); ++i) stream_[i] = casters[i].model;
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  size_t bytes = std::max<size_t>(stream_.size(), 1) * sizeof(glm::mat4);
  // Grows to the need or to double, whichever is larger: from 256 bytes, five matrices ask for 320
  // and get 512.
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Passing null gives the buffer fresh storage, so the driver need not wait for draws still
  // reading the last matrices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(stream_.size() * sizeof(glm::mat4)),
                  stream_.data());

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, resolution_, resolution_);
  // The clear below obeys the scissor box and the depth mask, so both are set before it.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces: leaves and cards are open surfaces. The slope-scaled
  // offset keeps lit faces from shadowing themselves.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 4.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view.view_proj));
  glUniform1f(time_, time);

  for (size_t i = 0; i < casters.size();) {
    size_t j = i + 1;
    while (j < casters.size() && casters[j].mesh == casters[i].mesh &&
           casters[j].lod == casters[i].lod)
      ++j;
    const Mesh& mesh = *casters[i].mesh;
    upload(mesh);
    glBindVertexArray(mesh.vao.get());
    // glVertexAttribPointer records whichever buffer is bound at the time, and upload() may have
    // bound another.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const GLsizei stride = sizeof(glm::mat4);
    // The run's first matrix is reached through the attribute offsets, as these draw calls take no
    // base instance. For i = 3 the base is 192 bytes and column k = 2 starts at 224.
    const size_t base = i * sizeof(glm::mat4);
    for (GLuint k = 0; k < 4; ++k)
      glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(base + k * sizeof(glm::vec4)));
    // The tint is not read here, but the attribute must point inside a buffer.
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base));
    // The first caster's materials decide the sway (a forest shares them).
    glUniform1f(wind_, wind_of(casters[i]));
    if (casters[i].lod <= 0) {
      const auto count = static_cast<GLsizei>(mesh.data().indices.size());
      glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(j - i));
      ++stats.draw_calls;
      // Widened before multiplying, so large runs do not overflow an int: 36 indices drawn 10
      // times count as 12 * 10 = 120 triangles.
      stats.triangles += static_cast<long long>(count / 3) * static_cast<long long>(j - i);
    } else {
      for (int s = 0; s < mesh.submesh_count(); ++s) {
        SubMesh sub = mesh.lod_submesh(casters[i].lod, s);
        if (sub.index_count == 0) continue;
        // The offset into the index buffer is in bytes: a first_index of 300 becomes 1200.
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(sub.index_count), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<uintptr_t>(sub.first_index) * sizeof(uint32_t)),
            static_cast<GLsizei>(j - i));
        ++stats.draw_calls;
        stats.triangles +=
            static_cast<long long>(sub.index_count / 3) * static_cast<long long>(j - i);
      }
    }
    i = j;
  }
  // The viewport, disabled culling and bound program stay as the pass set them.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return stats;
}

}  // namespace eng::detail
