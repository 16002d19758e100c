#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/renderer_impl.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace eng {

using namespace render;

namespace {

// The camera a camera canvas is drawn through; null when it has none that
// draws, and then it is an overlay (as touches take it too).
Camera* canvas_camera(const ui::CanvasDraw& d) {
  if (d.mode != ui::RenderMode::Camera || !d.canvas) return nullptr;
  GameObject* o = d.canvas->camera.get();
  if (!o || !o->alive() || !o->active_in_hierarchy()) return nullptr;
  Camera* c = o->get_component<Camera>();
  return c && c->is_active_and_enabled() ? c : nullptr;
}

// Canvas pixels (frame pixels, from the bottom-left) to a camera's view
// space, on the plane `distance` ahead: each pixel lands where the camera's
// ray through it meets the plane, so the canvas covers the camera's view as
// an overlay would, and touches meet what is drawn.
glm::mat4 camera_canvas_plane(const Camera& camera, const glm::mat4& projection, glm::vec2 screen,
                              float distance) {
  const glm::vec4 v = camera.viewport;
  const glm::vec2 lo(v.x * screen.x, v.y * screen.y), size(v.z * screen.x, v.w * screen.y);
  const glm::vec4 ahead = projection * glm::vec4(0.0f, 0.0f, -distance, 1.0f);
  const float depth = std::abs(ahead.w) > 1e-12f ? ahead.z / ahead.w : 0.0f;
  const glm::mat4 unproject = glm::inverse(projection);
  auto at = [&](float x, float y) {
    glm::vec4 p = unproject * glm::vec4(x, y, depth, 1.0f);
    return glm::vec3(p) / p.w;
  };
  const glm::vec3 origin = at(-1.0f, -1.0f);
  const glm::vec3 ex = (at(1.0f, -1.0f) - origin) / std::max(size.x, 1e-6f);
  const glm::vec3 ey = (at(-1.0f, 1.0f) - origin) / std::max(size.y, 1e-6f);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(ex, 0.0f);
  m[1] = glm::vec4(ey, 0.0f);
  m[2] = glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
  m[3] = glm::vec4(origin - ex * lo.x - ey * lo.y, 1.0f);
  return m;
}

}  // namespace

namespace render {

SceneCanvases::SceneCanvases(Renderer::Impl& im, const CameraView& v, glm::ivec2 frame)
    : im_(im), v_(v) {
  const Camera& camera = *v.camera;
  const glm::vec2 screen(frame);
  for (const ui::CanvasDraw& d : im.canvases) {
    if (!d.canvas) continue;
    if (d.mode == ui::RenderMode::Camera) {
      if (canvas_camera(d) != &camera) continue;
      // Kept inside the clip range, so the interface never vanishes.
      float plane =
          std::isfinite(d.canvas->plane_distance) ? std::abs(d.canvas->plane_distance) : 0.0f;
      float n = std::max(camera.near_clip, 1e-4f), f = std::max(camera.far_clip, n * 1.0001f);
      plane = std::clamp(plane, n + (f - n) * 1e-4f, f - (f - n) * 1e-4f);
      entries_.push_back({&d, plane, v.proj * camera_canvas_plane(camera, v.proj, screen, plane)});
    } else if (d.mode == ui::RenderMode::World &&
               camera.sees_layer(d.canvas->game_object().layer())) {
      entries_.push_back({&d, glm::length(glm::vec3(d.world[3]) - v.eye), v.view_proj * d.world});
    }
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
  // Camera canvases are laid out in frame pixels: their clips map into
  // this camera's viewport as their triangles do.
  canvas_lo_ = {camera.viewport.x * screen.x, camera.viewport.y * screen.y};
  canvas_size_ = {std::max(camera.viewport.z * screen.x, 1e-6f),
                  std::max(camera.viewport.w * screen.y, 1e-6f)};
}

bool SceneCanvases::draw_beyond(float distance, FrameStats& stats) {
  if (next_ >= entries_.size() || entries_[next_].distance < distance) return false;
  const CameraView& v = v_;
  const ui::Rect view_box{{static_cast<float>(v.vx), static_cast<float>(v.vy)},
                          {static_cast<float>(v.vx + v.vw), static_cast<float>(v.vy + v.vh)}};
  auto to_viewport = [&](const ui::Rect& clip) {
    auto map = [&](glm::vec2 p) {
      return view_box.min + (p - canvas_lo_) / canvas_size_ *
                                glm::vec2(static_cast<float>(v.vw), static_cast<float>(v.vh));
    };
    return ui::Rect{map(clip.min), map(clip.max)}.intersect(view_box);
  };
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  for (; next_ < entries_.size() && entries_[next_].distance >= distance; ++next_) {
    const Entry& c = entries_[next_];
    if (c.draw->mode == ui::RenderMode::Camera) {
      im_.draw_canvas(*c.draw, c.proj, to_viewport, stats);
    } else {
      glEnable(GL_SCISSOR_TEST);
      glScissor(v.vx, v.vy, v.vw, v.vh);
      im_.draw_canvas(*c.draw, c.proj, nullptr, stats);
    }
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.vx, v.vy, v.vw, v.vh);
  // The interface set its own program, state and texture on unit 0.
  im_.current_program = 0;
  im_.state = {};
  return true;
}

}  // namespace render

void Renderer::Impl::build_canvases(Engine& engine, glm::ivec2 frame) {
  const glm::vec2 screen(frame);
  for (ui::EventSystem* es : engine.find_objects_of_type<ui::EventSystem>())
    es->screen_size = screen;
  canvases = ui::build_draw_lists(engine, screen);
}

GLuint Renderer::Impl::font_texture(const std::shared_ptr<const ui::FontAtlas>& font) {
  auto& f = font_textures[font->id()];
  if (f.name) return f.name;
  f.atlas = font;
  glGenTextures(1, &f.name);
  glActiveTexture(GL_TEXTURE0 + kUploadUnit);
  glBindTexture(GL_TEXTURE_2D, f.name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Row 0 (the top) goes in first, so texture v = 0 is the top as the
  // draw list has it.
  const auto& a = font->alpha();
  bool whole = font->width() > 0 && font->height() > 0 &&
               a.size() >= static_cast<size_t>(font->width()) * static_cast<size_t>(font->height());
  const uint8_t none = 0;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, whole ? font->width() : 1, whole ? font->height() : 1, 0,
               GL_RED, GL_UNSIGNED_BYTE, whole ? a.data() : &none);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return f.name;
}

// Font atlases whose last holder is gone give their texture back.
void Renderer::Impl::forget_old_fonts() {
  for (auto it = font_textures.begin(); it != font_textures.end();) {
    if (it->second.atlas.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = font_textures.erase(it);
    } else {
      ++it;
    }
  }
}

// One canvas's triangles through `proj`, blended, without writing depth
// (the caller decides the depth test). `scissor` turns a command's clip
// into pixels of the target; without it the scissor is left as it is.
void Renderer::Impl::draw_canvas(const ui::CanvasDraw& d, const glm::mat4& proj,
                                 const std::function<ui::Rect(const ui::Rect&)>& scissor,
                                 FrameStats& stats) {
  const ui::DrawList& list = d.list;
  if (list.vertices.empty() || list.indices.empty() || list.commands.empty()) return;
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glUseProgram(ui.id);
  glBindVertexArray(ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo);
  glUniformMatrix4fv(ui.proj, 1, GL_FALSE, glm::value_ptr(proj));

  size_t vbytes = list.vertices.size() * sizeof(ui::Vertex),
         ibytes = list.indices.size() * sizeof(uint32_t);
  if (vbytes > ui_vbo_capacity) ui_vbo_capacity = std::max(vbytes, ui_vbo_capacity * 2);
  if (ibytes > ui_ibo_capacity) ui_ibo_capacity = std::max(ibytes, ui_ibo_capacity * 2);
  // Orphan the old storage so the GPU may still read last canvas's.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_vbo_capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), list.vertices.data());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_ibo_capacity), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), list.indices.data());

  // Indices out of range are left out rather than read past.
  const uint32_t vcount = static_cast<uint32_t>(list.vertices.size());
  const uint32_t icount = static_cast<uint32_t>(list.indices.size());
  for (const ui::DrawCommand& c : list.commands) {
    if (c.first_index >= icount || c.index_count == 0) continue;
    uint32_t n = std::min(c.index_count, icount - c.first_index);
    if (std::any_of(list.indices.begin() + c.first_index, list.indices.begin() + c.first_index + n,
                    [&](uint32_t i) { return i >= vcount; }))
      continue;
    if (scissor) {
      // The clip in whole pixels.
      ui::Rect r = scissor(c.clip);
      auto px = [](float v) {
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v, -1e6f, 1e6f))) : 0;
      };
      int x0 = px(r.min.x), y0 = px(r.min.y), x1 = px(r.max.x), y1 = px(r.max.y);
      if (x1 <= x0 || y1 <= y0) continue;
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, y0, x1 - x0, y1 - y0);
    }
    bool coverage = false, flip = true;
    switch (c.texture.kind) {
      case ui::TextureKind::Font:
        if (c.texture.font) {
          // Upload first: it works on a unit of its own, and binding its
          // name while that unit is current would leave unit 0 holding
          // the last sprite, drawn in place of the letters.
          const GLuint atlas = font_texture(c.texture.font);
          glActiveTexture(GL_TEXTURE0);
          glBindTexture(GL_TEXTURE_2D, atlas);
          coverage = true, flip = false;
        } else {
          bind_texture(0, nullptr, *white);
        }
        break;
      case ui::TextureKind::Sprite: {
        auto it = sprites.find(c.texture.sprite);
        bind_texture(0, it != sprites.end() ? it->second.get() : nullptr, *white);
        break;
      }
      case ui::TextureKind::White:
        bind_texture(0, nullptr, *white);
        break;
    }
    glUniform1i(ui.coverage, coverage ? 1 : 0);
    glUniform1i(ui.flip_v, flip ? 1 : 0);
    glDrawElements(
        GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
        reinterpret_cast<void*>(static_cast<uintptr_t>(c.first_index) * sizeof(uint32_t)));
    ++stats.draw_calls;
    ++stats.ui_draw_calls;
    stats.triangles += n / 3;
  }
}

// The overlays, over every camera's picture.
void Renderer::render_ui() {
  Impl& im = *impl_;
  if (im.canvases.empty()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, im.frame_fbo);
  glViewport(0, 0, size_.x, size_.y);
  glDisable(GL_DEPTH_TEST);
  const glm::vec2 screen(size_);
  const glm::mat4 ortho = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  const ui::Rect frame{{0.0f, 0.0f}, screen};
  for (const ui::CanvasDraw& d : im.canvases) {
    if (d.mode == ui::RenderMode::World || (d.mode == ui::RenderMode::Camera && canvas_camera(d)))
      continue;
    // Clips are in frame pixels already.
    im.draw_canvas(
        d, ortho, [&](const ui::Rect& clip) { return clip.intersect(frame); }, stats_);
  }
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace eng
