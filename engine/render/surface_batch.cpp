/*
 * Draws one run of like items from the renderer's list with a single instanced call and returns
 * the index just past the run, where the next call can start. On the way it works out from the
 * material and the item which shader variant is needed, and sets the material's uniforms and
 * textures only when they differ from the last draw. Draw and triangle counts are added up as it
 * goes.
 */
#include <epoxy/gl.h>

#include "engine/render/renderer_impl.h"
#include "engine/render/texture.h"

namespace eng::render {

size_t SurfaceBatches::draw(size_t i) {
  static Material fallback("Default");
  const auto& items = im_.items;
  size_t j = i + 1;
  const DrawItem& a = items[i];
  while (j < items.size() && items[j].batches_with(a)) ++j;
  const Mesh& mesh = *a.mesh;
  const Material& mat = a.material ? *a.material : fallback;
  SubMesh sub = mesh.lod_submesh(a.lod, a.submesh);
  if (sub.index_count == 0) return j;
  im_.upload(mesh);
  // Pass 0 gives no blend factors, pass 1 mixes with what is behind by source alpha, and a later
  // pass adds to it.
  if (a.pass == 0)
    im_.set_state(0, true, !mat.double_sided);
  else
    im_.set_state(1, false, !mat.double_sided, GL_SRC_ALPHA,
                  a.pass == 1 ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
  bool unlit = mat.shading == Shading::Unlit || mat.shading == Shading::Additive;
  auto main_texture = mat.main_texture();
  auto emission_map = mat.get_texture("_EmissionMap");
  // A map without a colour glows at full white, while a colour set to black wins over a map and
  // turns the glow off.
  Color emission = mat.has_property("_EmissionColor") ? mat.get_color("_EmissionColor")
                   : emission_map                     ? Color{1, 1, 1, 1}
                                                      : Color{0, 0, 0, 1};
  bool glows = emission.r > 0.0f || emission.g > 0.0f || emission.b > 0.0f;
  float gloss = mat.get_float("_Glossiness"), wind = mat.get_float("_Wind");
  uint32_t key = (unlit ? kUnlit : (gloss > 0.0f ? kGloss : 0u) | (a.lit ? v_.lights_key : 0u)) |
                 (main_texture ? kMainTexture : 0u) | (glows ? kEmission : 0u) |
                 (mat.has_property("_Cutoff") ? kAlphaTest : 0u) | (wind > 0.0f ? kWind : 0u);
  // Wind is not in this mask, so a plain matte material that sways can still be shaded per vertex.
  if (!(key & (kMainTexture | kEmission | kAlphaTest | kGloss | kPointLights)))
    key |= kVertexShaded;
  // A vertex-shaded receiver keeps its light per vertex and looks up the
  // sun's share per pixel.
  if (a.receive && !unlit) key |= v_.shadows_key;
  if (mat.shading == Shading::Additive) key |= kAdditive;
  const SurfaceProgram& sp = im_.use_surface(key);
  // Batches of one material (a forest's near and far trees) set it once.
  if (&mat != last_material_ || mat.version() != last_material_version_ ||
      sp.id != last_material_program_) {
    // Uniforms belong to a program, so its id is compared too: one material may be drawn through
    // two variants, with and without lights, and each needs its own values.
    last_material_ = &mat, last_material_version_ = mat.version(), last_material_program_ = sp.id;
    Color c = mat.color();
    glUniform4f(sp.color, c.r, c.g, c.b, c.a);
    Color tint = mat.get_color("_TintColor");
    glUniform4f(sp.tint, tint.r, tint.g, tint.b, tint.a);
    if (main_texture) {
      glm::vec2 off = mat.get_texture_offset("_MainTex"), sc = mat.get_texture_scale("_MainTex");
      glUniform4f(sp.main_st, sc.x, sc.y, off.x, off.y);
      im_.bind_texture(0, main_texture.get(), *im_.white);
    }
    if (glows) {
      glUniform3f(sp.emission, emission.r, emission.g, emission.b);
      im_.bind_texture(1, emission_map.get(), *im_.white);
      glm::vec2 eoff = mat.get_texture_offset("_EmissionMap"),
                esc = mat.get_texture_scale("_EmissionMap");
      glUniform4f(sp.emission_st, esc.x, esc.y, eoff.x, eoff.y);
    }
    // -1 lies below any alpha; kAlphaTest is left out of the key in the same case.
    glUniform1f(sp.cutoff, mat.has_property("_Cutoff") ? mat.get_float("_Cutoff") : -1.0f);
    glUniform1f(sp.gloss, gloss);
    glUniform1f(sp.wind, wind);
  }
  glBindVertexArray(mesh.vao.get());
  im_.point_instances(i);
  // The offset is in bytes: a first_index of 300 starts at 1200. Items 5 to 7 (i = 5, j = 8) make
  // 3 instances.
  glDrawElementsInstanced(
      GL_TRIANGLES, static_cast<GLsizei>(sub.index_count), GL_UNSIGNED_INT,
      reinterpret_cast<void*>(static_cast<uintptr_t>(sub.first_index) * sizeof(uint32_t)),
      static_cast<GLsizei>(j - i));
  ++stats_.draw_calls;
  // Widened before multiplying, so a big mesh with many instances does not overflow 32 bits.
  const long long triangles =
      static_cast<long long>(sub.index_count / 3) * static_cast<long long>(j - i);
  stats_.triangles += triangles;
  // A software rasterizer is flushed every kFlushTriangles triangles, so
  // that its workers shade one part while the next is binned instead of
  // all of it at the end.
  unflushed_ += triangles;
  if (im_.software && unflushed_ >= kFlushTriangles) {
    glFlush();
    unflushed_ = 0;
  }
  return j;
}

}  // namespace eng::render
