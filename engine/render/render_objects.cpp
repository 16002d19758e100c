// The CPU side of the renderer's objects: textures, meshes, materials,
// renderers, cameras.
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gpu_garbage.h"
#include "engine/render/gpu_handle.h"
#include "engine/render/instances.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"

namespace eng {

// --- GPU handles -------------------------------------------------------------

namespace detail {
// The number of the GL context in use, 0 while there is none. The Renderer's constructor puts a
// fresh number here and its destructor puts 0 back, which makes the handles stamped before read as
// dead.
uint32_t g_gpu_context = 0;
// A static inside a function is built on first use, so a handle released early in the program's
// start still finds a list.
std::vector<GpuGarbage>& gpu_garbage() {
  static std::vector<GpuGarbage> list;
  return list;
}
}  // namespace detail

uint32_t gpu_context() {
  return detail::g_gpu_context;
}

// A name counts only on the context that made it. On another one, or before set(), this gives 0,
// GL's own name for no object.
uint32_t GpuHandle::get() const {
  return context != 0 && context == detail::g_gpu_context ? name : 0;
}

void GpuHandle::set(uint32_t n) {
  name = n;
  context = detail::g_gpu_context;
}

// Makes no GL call: the name is queued and deleted later by the renderer, so the object's
// destructor need not run at a moment fit for GL. A name from a dead context is dropped, since the
// same number may by now belong to another object. A second release finds 0 and does nothing.
void GpuHandle::release(GpuKind kind) {
  if (name != 0 && context != 0 && context == detail::g_gpu_context)
    detail::gpu_garbage().push_back({kind, name, context});
  name = 0;
  context = 0;
}

// --- Textures ----------------------------------------------------------------

Texture::Texture(int width, int height, std::string name)
    : name_(std::move(name)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : Texture(width, height, std::move(name)) {
  // Counted from the clamped members, not the arguments: a 0 by 5 request becomes 1 by 5 and needs
  // 20 bytes.
  size_t want = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  if (rgba.size() != want) {
    log::warn("Texture '{}': {} bytes for {}x{}; padded or cut to {}", name_, rgba.size(), width_,
              height_, want);
    // Missing bytes become 255, so pixels that were left out show as opaque white.
    rgba.resize(want, 255);
  }
  pixels_ = std::move(rgba);
}

Texture::~Texture() {
  gpu.release(GpuKind::Texture);
}

std::shared_ptr<Texture> Texture::solid(Color c, std::string name) {
  return generate(
      1, 1, [c](int, int) { return c; }, std::move(name));
}

std::shared_ptr<Texture> Texture::generate(int width, int height,
                                           const std::function<Color(int, int)>& f,
                                           std::string name) {
  // Clamped before the buffer is sized, so that the byte count agrees with the size handed to the
  // constructor and nothing is padded or cut there.
  width = std::clamp(width, 1, 8192);
  height = std::clamp(height, 1, 8192);
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Maps 0..1 to 0..255 with rounding: 0.5 gives 127.5, stored as 128. NaN and both infinities
  // become 0, because casting such a value to an integer is undefined.
  auto byte = [](float v) {
    return static_cast<uint8_t>(
        std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Color c = f(x, y);
      // Rows follow one another without padding: with a width of 4, the pixel x = 1, y = 2 starts
      // at byte (2 * 4 + 1) * 4 = 36.
      uint8_t* p =
          &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
    }
  return std::make_shared<Texture>(width, height, std::move(px), std::move(name));
}

std::shared_ptr<Texture> Texture::load(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  // The last argument makes stb deliver four channels whatever the file holds; n receives the
  // file's own count and is not used.
  stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) {
    log::warn("Texture: cannot load '{}' ({})", file.string(),
              stbi_failure_reason() ? stbi_failure_reason() : "?");
    return nullptr;
  }
  std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  return std::make_shared<Texture>(w, h, std::move(px), file.stem().string());
}

// The base constructor bounds the size only from below, so the upper limit is applied here.
RenderTexture::RenderTexture(int width, int height, std::string name)
    : Texture(std::clamp(width, 1, 8192), std::clamp(height, 1, 8192), std::move(name)) {
  repeat = false;
  smooth = true;
}

// The colour texture itself is released by the base destructor, which runs after this one.
RenderTexture::~RenderTexture() {
  framebuffer.release(GpuKind::Framebuffer);
  depth.release(GpuKind::Renderbuffer);
}

// --- Meshes ------------------------------------------------------------------

Mesh::Mesh(MeshData data) : data_(std::move(data)) {
  sanitize();
}

Mesh::~Mesh() {
  vao.release(GpuKind::VertexArray);
  vbo.release(GpuKind::Buffer);
  ibo.release(GpuKind::Buffer);
}

// The counters rise and never restart, so a copy built from the old data can be told by its
// number. The coarser levels are dropped here and made again when next asked for.
void Mesh::set_data(MeshData data) {
  data_ = std::move(data);
  sanitize();
  ++version_;
  ++topology_version_;
  lods_made_ = false;
  lod_submeshes_.clear();
  lod_indices_.clear();
}

// Cubes of a 32nd, a 16th and an 8th of the mesh's size (its bounds'
// diagonal).
float Mesh::lod_cell(int level) const {
  if (level <= 0 || !levels_of_detail) return 0.0f;
  // The shift halves the divisor, so the cell doubles with each level. With radius_ 32 the
  // diagonal is 64, and level 1 gives 64 / (128 >> 1) = 1. Levels past the last one use the last
  // one's cell.
  return radius_ * 2.0f / static_cast<float>(128 >> std::min(level, kLodLevels - 1));
}

// Falls back to the full submesh for level 0 or when levels are switched off. Otherwise the table
// holds all submeshes of level 1, then all of level 2, and so on: with 3 submeshes, level 2 and i
// = 1 land on entry 1 * 3 + 1 = 4.
SubMesh Mesh::lod_submesh(int level, int i) const {
  if (level <= 0 || !levels_of_detail) return submesh(i);
  make_lods();
  i = std::clamp(i, 0, submesh_count() - 1);
  return lod_submeshes_[static_cast<size_t>(std::min(level, kLodLevels - 1) - 1) *
                            static_cast<size_t>(submesh_count()) +
                        static_cast<size_t>(i)];
}

const std::vector<uint32_t>& Mesh::lod_indices() const {
  make_lods();
  return lod_indices_;
}

// Runs once per set of data, on the first request. It is const because it changes only derived
// data, yet it does raise topology_version_, so read that number after asking for the levels.
void Mesh::make_lods() const {
  if (lods_made_) return;
  lods_made_ = true;
  lod_submeshes_.clear();
  lod_indices_.clear();
  // Coarse ranges are numbered as if lod_indices_ followed the full indices in one buffer: with
  // 300 full indices, the first coarse one is number 300. The vertices are shared by all levels.
  const uint32_t base = static_cast<uint32_t>(data_.indices.size());
  for (int level = 1; level < kLodLevels; ++level) {
    for (int i = 0; i < submesh_count(); ++i) {
      SubMesh full = submesh(i);
      // A level no coarser than the one before costs a second copy for nothing.
      SubMesh finer = level == 1 ? full
                                 : lod_submeshes_[static_cast<size_t>(level - 2) *
                                                      static_cast<size_t>(submesh_count()) +
                                                  static_cast<size_t>(i)];
      // The range can be cut out unchecked because sanitize() has already fitted each submesh to
      // the index list.
      std::vector<uint32_t> tris = cluster_triangles(
          data_.vertices,
          std::span<const uint32_t>(data_.indices).subspan(full.first_index, full.index_count),
          lod_cell(level));
      // A level must shed at least a fifth of the finer one's indices. From 300, a result of 240
      // is kept, while 243 gives 1215 > 1200 and the finer range is entered again. That entry is
      // still needed, as lod_submesh() counts on one per level and submesh.
      if (tris.size() * 5 > static_cast<size_t>(finer.index_count) * 4) {
        lod_submeshes_.push_back(finer);
        continue;
      }
      lod_submeshes_.push_back(
          {base + static_cast<uint32_t>(lod_indices_.size()), static_cast<uint32_t>(tris.size())});
      lod_indices_.insert(lod_indices_.end(), tris.begin(), tris.end());
    }
  }
  // The index list now has more behind it than when the last number was given out, so an index
  // buffer filled before this is out of date.
  ++topology_version_;
}

// Brings the data to what the rest of the class relies on: whole triangles, indices below the
// vertex count, and submeshes inside the index list.
void Mesh::sanitize() {
  size_t n = data_.vertices.size();
  // Integer division drops the remainder: 8 indices give 6, which differs from 8 and marks the
  // list as bad.
  size_t whole = data_.indices.size() / 3 * 3;
  bool bad =
      whole != data_.indices.size() ||
      std::any_of(data_.indices.begin(), data_.indices.end(), [n](uint32_t i) { return i >= n; });
  if (bad) {
    log::warn("Mesh '{}': indices past the {} vertices or a partial triangle; dropped", data_.name,
              n);
    std::vector<uint32_t> kept;
    for (size_t t = 0; t + 2 < data_.indices.size(); t += 3) {
      uint32_t a = data_.indices[t], b = data_.indices[t + 1], c = data_.indices[t + 2];
      if (a < n && b < n && c < n) kept.insert(kept.end(), {a, b, c});
    }
    data_.indices = std::move(kept);
    // The ranges counted positions in the old list and would now cut out the wrong triangles.
    // Without them the mesh is drawn as a single submesh.
    data_.submeshes.clear();
  }
  for (SubMesh& s : data_.submeshes) {
    uint32_t count = static_cast<uint32_t>(data_.indices.size());
    s.first_index = std::min(s.first_index, count);
    // The subtraction cannot wrap, as first_index was clamped just above. With 12 indices, a range
    // of 7 from 9 shrinks to 3; one from 10 has 2 left and becomes 0.
    s.index_count = std::min(s.index_count, count - s.first_index) / 3 * 3;
  }
  refresh_bounds();
}

void Mesh::refresh_bounds() {
  glm::vec3 lo, hi;
  data_.bounds(lo, hi);
  set_bounds(lo, hi);
}

// The radius is half the box's diagonal, so a sphere around the box's centre encloses it. Bounds
// set by hand last until refresh_bounds() or set_data() computes them anew.
void Mesh::set_bounds(glm::vec3 lo, glm::vec3 hi) {
  min_ = lo;
  max_ = hi;
  radius_ = glm::length(max_ - min_) * 0.5f;
}

// A mesh without a list counts as one submesh covering all indices. The result is thus at least 1,
// which keeps the clamps to submesh_count() - 1 valid.
int Mesh::submesh_count() const {
  return data_.submeshes.empty() ? 1 : static_cast<int>(data_.submeshes.size());
}

SubMesh Mesh::submesh(int i) const {
  if (data_.submeshes.empty()) return {0, static_cast<uint32_t>(data_.indices.size())};
  return data_.submeshes[static_cast<size_t>(std::clamp(i, 0, submesh_count() - 1))];
}

// --- Materials ---------------------------------------------------------------

Material::Material(std::string n, Shading s) : name(std::move(n)), shading(s) {}

std::shared_ptr<Material> Material::create(std::string name, Color color, Shading s) {
  auto m = std::make_shared<Material>(std::move(name), s);
  m->set_color(color);
  return m;
}

// True also for a texture name that was given only an offset or a scale, although get_texture()
// then returns null.
bool Material::has_property(std::string_view p) const {
  return colors_.contains(p) || floats_.contains(p) || textures_.contains(p);
}

// The version rises even when the value stays the same. As in the other setters, it is the sign
// that something may have changed.
void Material::set_color(std::string_view p, Color c) {
  colors_.insert_or_assign(std::string(p), c);
  ++version_;
}

Color Material::get_color(std::string_view p) const {
  auto it = colors_.find(p);
  return it != colors_.end() ? it->second : Color{};
}

void Material::set_float(std::string_view p, float v) {
  floats_.insert_or_assign(std::string(p), v);
  ++version_;
}

float Material::get_float(std::string_view p) const {
  auto it = floats_.find(p);
  return it != floats_.end() ? it->second : 0.0f;
}

// Looks the name up first, so a string is built only for a new slot. Swapping the texture keeps
// the slot's offset and scale, and a null texture leaves the slot in place.
void Material::set_texture(std::string_view p, std::shared_ptr<Texture> t) {
  auto it = textures_.find(p);
  if (it == textures_.end()) it = textures_.emplace(std::string(p), TextureSlot{}).first;
  it->second.texture = std::move(t);
  ++version_;
}

std::shared_ptr<Texture> Material::get_texture(std::string_view p) const {
  auto it = textures_.find(p);
  return it != textures_.end() ? it->second.texture : nullptr;
}

void Material::set_texture_offset(std::string_view p, glm::vec2 offset) {
  auto it = textures_.find(p);
  if (it == textures_.end()) it = textures_.emplace(std::string(p), TextureSlot{}).first;
  it->second.offset = offset;
  ++version_;
}

glm::vec2 Material::get_texture_offset(std::string_view p) const {
  auto it = textures_.find(p);
  return it != textures_.end() ? it->second.offset : glm::vec2(0.0f);
}

void Material::set_texture_scale(std::string_view p, glm::vec2 scale) {
  auto it = textures_.find(p);
  if (it == textures_.end()) it = textures_.emplace(std::string(p), TextureSlot{}).first;
  it->second.scale = scale;
  ++version_;
}

// An unknown name yields 1, not 0: a scale of 0 would collapse the texture to a single point.
glm::vec2 Material::get_texture_scale(std::string_view p) const {
  auto it = textures_.find(p);
  return it != textures_.end() ? it->second.scale : glm::vec2(1.0f);
}

// --- Mesh renderers ----------------------------------------------------------

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> material)
    : mesh(std::move(m)) {
  if (material) materials_.push_back(std::move(material));
}

// Both renderers point at the same materials afterwards. own_ is not copied, so the new one does
// not inherit the claim that they are its own.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Component(other),
      mesh(other.mesh),
      shadows(other.shadows),
      receive_shadows(other.receive_shadows),
      materials_(other.materials_) {}

void MeshRenderer::set_shared_materials(std::vector<std::shared_ptr<Material>> list) {
  materials_ = std::move(list);
  own_ = false;
}

std::shared_ptr<Material> MeshRenderer::shared_material() const {
  return materials_.empty() ? nullptr : materials_.front();
}

// Replaces each shared material by a copy, once, so that later edits stay with this renderer. A
// material found in two slots becomes two separate copies; empty slots stay empty.
void MeshRenderer::make_own() {
  if (own_) return;
  for (auto& m : materials_)
    if (m) m = std::make_shared<Material>(*m);
  own_ = true;
}

// Even a mere look through here makes the copies. To read without that, use shared_material() or
// material_for().
const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  make_own();
  return materials_;
}

// Takes the list as this renderer's own without copying, so edits through material() reach anyone
// else holding the same pointers.
void MeshRenderer::set_materials(std::vector<std::shared_ptr<Material>> list) {
  materials_ = std::move(list);
  own_ = true;
}

// Always has something to return: an empty list gets a slot, and an empty first slot gets a
// default material.
Material& MeshRenderer::material() {
  make_own();
  if (materials_.empty() || !materials_.front()) {
    if (materials_.empty()) materials_.emplace_back();
    materials_.front() = std::make_shared<Material>();
  }
  return *materials_.front();
}

// The last material serves all submeshes beyond the list: with 2 materials, submesh 5 uses index
// 1. Null when the list or the chosen slot is empty.
Material* MeshRenderer::material_for(int submesh) const {
  if (materials_.empty()) return nullptr;
  size_t i = std::min(static_cast<size_t>(std::max(submesh, 0)), materials_.size() - 1);
  return materials_[i].get();
}

// Applied to a point, the matrix scales first, then turns about the vertical axis, then moves, so
// neither scale nor yaw shifts the position.
void MeshInstances::add(glm::vec3 position, float yaw_degrees, float scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(yaw_degrees), glm::vec3(0, 1, 0));
  add(glm::scale(m, glm::vec3(scale)));
}

// --- Cameras -----------------------------------------------------------------

glm::mat4 Camera::view_matrix() const {
  if (view_override) return *view_override;
  const Transform& t = transform();
  // Built from position and rotation only, so a scale on the camera's object does not distort the
  // view.
  glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The camera looks down its +Z; GL looks down -Z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  if (projection_override) return *projection_override;
  // Written as a negated comparison so that NaN is caught too.
  if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
  float n = std::max(near_clip, 1e-4f);
  // Kept just above the near distance, since both projections divide by the difference of the two.
  float f = std::max(far_clip, n * 1.0001f);
  if (orthographic) {
    // The size is half the visible height: 5 at an aspect of 2 shows an area 20 wide and 10 high.
    float h = std::max(orthographic_size, 1e-4f);
    return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
  }
  float fov = std::clamp(field_of_view, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect, n, f);
}

// Replaces the near plane with the given one, which must be in camera space. GLM indexes by column
// first, so p[0][2] to p[3][2] are the third row, the one that yields depth. q is the view
// volume's corner opposite the plane, and scaling by 2 / d makes the far plane pass through it.
// The formula is for perspective projections.
glm::mat4 oblique_projection(const glm::mat4& projection, glm::vec4 plane) {
  glm::mat4 p = projection;
  glm::vec4 q;
  q.x = (glm::sign(plane.x) + p[2][0]) / p[0][0];
  q.y = (glm::sign(plane.y) + p[2][1]) / p[1][1];
  q.z = -1.0f;
  q.w = (1.0f + p[2][2]) / p[3][2];
  float d = glm::dot(plane, q);
  // The plane runs through that corner, so no finite scale exists and the projection is left as it
  // was.
  if (std::abs(d) < 1e-8f) return projection;
  glm::vec4 c = plane * (2.0f / d);
  p[0][2] = c.x;
  p[1][2] = c.y;
  p[2][2] = c.z + 1.0f;
  p[3][2] = c.w;
  return p;
}

void Camera::set_oblique_clip_plane(glm::vec4 world_plane, float aspect) {
  // Planes transform by the inverse transpose.
  glm::vec4 cam_plane = glm::transpose(glm::inverse(view_matrix())) * world_plane;
  // Must go first: projection_matrix() would otherwise return the override from the last call and
  // the new plane would be worked into an already tilted matrix.
  projection_override.reset();
  projection_override = oblique_projection(projection_matrix(aspect), cam_plane);
}

namespace {

// The cameras that can draw, kept as they are enabled and disabled: several
// components ask for the main camera every frame, and a scene has thousands
// of objects but a handful of cameras.
struct LiveCameras : Service {
  std::vector<Camera*> cameras;  // by creation order
};

}  // namespace

void Camera::on_enable() {
  auto& live = engine().add_service<LiveCameras>().cameras;
  // Enabling twice must not list the camera twice, or it would be drawn twice.
  if (std::find(live.begin(), live.end(), this) != live.end()) return;
  auto at = std::upper_bound(live.begin(), live.end(), this, [](Camera* a, Camera* b) {
    return a->creation_order() < b->creation_order();
  });
  live.insert(at, this);
}

// Only looks for the service, so that disabling a camera never creates one.
void Camera::on_disable() {
  if (auto* l = engine().find_service<LiveCameras>()) std::erase(l->cameras, this);
}

// Leaves no dangling pointer in the list; if the camera was disabled before, there is nothing to
// erase.
void Camera::on_destroy() {
  on_disable();
}

// Returns the list itself, which changes as cameras are enabled or disabled. Copy it before
// sorting it or running code that may do so.
const std::vector<Camera*>& Camera::live(const Engine& engine) {
  static const std::vector<Camera*> none;
  auto* l = engine.find_service<LiveCameras>();
  return l ? l->cameras : none;
}

// The oldest live camera tagged MainCamera, or else the oldest of all; null when none is live.
Camera* Camera::main(const Engine& engine) {
  const auto& cameras = live(engine);
  for (Camera* c : cameras)
    if (c->game_object().compare_tag("MainCamera")) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

}  // namespace eng
