/*
 * Takes pictures of the levels' start views and keeps them, in memory for the whole run and as PNG
 * files between runs. The level screen asks cached_thumbnail() first, with the key and folder from
 * thumbnail_key() and thumbnail_dir(), and lists the misses in a LevelThumbnails component. Its
 * start() builds a temporary world, renders all the listed views in that one call, stores them and
 * puts them on the screen. The key is a hash of the levels file, so an edited file leads to new
 * names and new pictures.
 */
#include "content/scenes/level_thumbnails.h"

#include <fstream>
#include <map>
#include <sstream>

#include "content/maps/savanna.h"
#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/camera.h"
#include "engine/render/environment.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/flow/MissionSelection.h"

namespace content::screens {

namespace {

// Bump when the way the pictures are taken changes.
constexpr std::string_view kVersion = "thumbnails-1";

// One map for the whole process, keyed by levels key and level number. It outlives the scenes, so
// coming back to the level screen needs neither disk nor rendering.
std::map<std::pair<std::string, int>, std::shared_ptr<eng::Texture>>& memory() {
  static std::map<std::pair<std::string, int>, std::shared_ptr<eng::Texture>> made;
  return made;
}

// The clean-up in start() recognises files by this "level_" prefix and "_<key>.png" ending, so the
// pattern must change in both places together.
std::filesystem::path file_of(const std::filesystem::path& dir, const std::string& key, int level) {
  return dir / ("level_" + std::to_string(level) + "_" + key + ".png");
}

std::shared_ptr<eng::Texture> to_texture(const eng::Image& image, const std::string& key,
                                         int level) {
  auto t = std::make_shared<eng::Texture>(image.width, image.height, image.rgba,
                                          "screens.thumb." + key + "." + std::to_string(level));
  t->repeat = false;
  return t;
}

// The middle 16:9 of the frame, scaled down by averaging.
eng::Image shrink(const eng::Image& frame) {
  eng::Image out;
  out.width = kThumbnailWidth;
  out.height = kThumbnailHeight;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  // Takes the full width unless the frame is wider than 16:9. A 1280 x 1024 frame gives a 1280 x
  // 720 crop with y0 = 152; a 2560 x 1080 one gives 1920 x 1080 with x0 = 320.
  float cropW = std::min<float>(frame.width, frame.height * 16.0f / 9.0f);
  float cropH = cropW * 9.0f / 16.0f;
  float x0 = (frame.width - cropW) * 0.5f, y0 = (frame.height - cropH) * 0.5f;
  float sx = cropW / out.width, sy = cropH / out.height;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // The source box of one output pixel, its end excluded. With x0 = 0 and sx = 2.5, pixel 0
      // covers columns 0 to 1 and pixel 1 columns 2 to 4, without gap or overlap. The max() keeps
      // a box at least one pixel wide when the frame is smaller than the thumbnail.
      int ax = static_cast<int>(x0 + x * sx), ay = static_cast<int>(y0 + y * sy);
      int bx = std::max(ax + 1, static_cast<int>(x0 + (x + 1) * sx));
      int by = std::max(ay + 1, static_cast<int>(y0 + (y + 1) * sy));
      unsigned sum[4] = {0, 0, 0, 0}, n = 0;
      for (int py = ay; py < by && py < frame.height; ++py)
        for (int px = ax; px < bx && px < frame.width; ++px, ++n)
          for (int c = 0; c < 4; ++c)
            sum[c] += frame.rgba[(static_cast<size_t>(py) * frame.width + px) * 4 + c];
      // A box wholly outside the frame has n = 0 and becomes transparent black instead of dividing
      // by zero.
      for (int c = 0; c < 4; ++c)
        out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] =
            static_cast<uint8_t>(n ? sum[c] / n : 0);
    }
  return out;
}

}  // namespace

// Reads in binary so that the hash covers the file's exact bytes. A file that cannot be opened
// counts as empty, and the key then depends on the version alone.
std::string thumbnail_key(const std::filesystem::path& levels_file) {
  std::ifstream in(levels_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // FNV-1a over the levels and the version.
  uint64_t h = 1469598103934665603ull;
  // Carries h on from call to call, so the order of the calls is part of the key. The bytes are
  // taken as unsigned char to keep values above 127 from being sign-extended.
  auto mix = [&h](std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  };
  mix(text.str());
  mix(kVersion);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

// An empty path means that nothing is kept on disk: cached_thumbnail() then looks in memory only
// and start() writes no files.
std::filesystem::path thumbnail_dir(eng::Engine& engine) {
  if (!engine.prefs().persistent()) return {};
  return engine.prefs().file().parent_path() / "thumbnails";
}

std::shared_ptr<eng::Texture> cached_thumbnail(const std::filesystem::path& dir,
                                               const std::string& key, int level) {
  auto& made = memory();
  if (auto it = made.find({key, level}); it != made.end()) return it->second;
  if (dir.empty()) return nullptr;
  std::error_code ec;
  const auto file = file_of(dir, key, level);
  // The error_code form reports a path that cannot be examined as no file instead of throwing.
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  eng::Image image = eng::read_png(file);
  // The key does not cover the thumbnail size, so this check is what turns away files of another
  // size. Null makes the caller queue the level, and the new picture gets the same file name.
  if (image.width != kThumbnailWidth || image.height != kThumbnailHeight) {
    eng::log::warn("thumbnails: '{}' is not a level picture; it is made again", file.string());
    return nullptr;
  }
  auto t = to_texture(image, key, level);
  made[{key, level}] = t;
  return t;
}

void LevelThumbnails::start() {
  auto* renderer = engine().find_service<eng::Renderer>();
  if (!renderer || views.empty()) return;
  eng::Scene& scene = engine().active_scene();
  // Generated on first use and kept for the process; only the objects that build() puts into the
  // scene are made anew and destroyed below.
  static const SavannaMap map = SavannaMap::generate();
  SavannaMap::BuildOptions options;
  options.grass = 8000;
  options.colliders = false;
  options.navigation = false;
  eng::GameObject& world = map.build(scene, options);
  SavannaEnvironment environment = add_savanna_environment(scene);
  eng::GameObject& eye = engine().create("ThumbnailCamera");
  auto& camera = eye.add_component<eng::Camera>();
  camera.field_of_view = 50.0f;
  camera.near_clip = 0.1f;
  camera.far_clip = 900.0f;
  camera.set_enabled(false);  // drawn on demand only

  std::error_code ec;
  if (!dir.empty()) {
    std::filesystem::create_directories(dir, ec);
    // Pictures of an older levels file are of no more use.
    const std::string suffix = "_" + key + ".png";
    // If the folder cannot be opened, the iterator is at its end at once and the loop is skipped.
    // Files that do not match the naming pattern are left alone.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      bool ours =
          name.rfind("level_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png";
      // The length is compared first because the subtraction is unsigned and would wrap for a name
      // shorter than the suffix.
      if (ours &&
          (name.size() < suffix.size() || name.substr(name.size() - suffix.size()) != suffix))
        std::filesystem::remove(entry.path(), ec);
    }
  }
  for (const LevelView& v : views) {
    eye.transform().set_position(map.ground(v.x, v.z) + glm::vec3(0.0f, 1.7f, 0.0f));
    eye.transform().set_euler_angles({4.0f, v.yaw, 0.0f});
    // The frame is read back right after the render, before the next view is drawn.
    renderer->render_camera(camera);
    eng::Image picture = shrink(renderer->read_frame());
    // A failed write only warns: the picture still serves this run from memory.
    if (!dir.empty() && !eng::write_png(file_of(dir, key, v.level), picture))
      eng::log::warn("thumbnails: cannot keep the picture of level {} under '{}'", v.level,
                     dir.string());
    auto texture = to_texture(picture, key, v.level);
    memory()[{key, v.level}] = texture;

    // Onto the card, the level list and (when it is the chosen level) the
    // big picture.
    auto sprite = use_texture(engine(), texture->name(), texture);
    // Levels count from one, the lists from zero. A level of 0 would wrap to a huge index and fail
    // both bounds checks below.
    const size_t i = static_cast<size_t>(v.level - 1);
    if (selection && i < selection->levelObjects.size()) {
      auto& level = selection->levelObjects[i];
      // Compared before level.levelImage is replaced: the old sprite is what shows that the big
      // picture belongs to this level.
      if (selection->levelImage && selection->levelImage->sprite == level.levelImage)
        selection->levelImage->sprite = sprite;
      level.levelImage = sprite;
    }
    if (i < cardPictures.size() && cardPictures[i]) cardPictures[i]->sprite = sprite;
  }
  // The camera, world and lighting served only the pictures. The textures stay, held by memory().
  engine().destroy(eye);
  engine().destroy(world);
  if (environment.environment) engine().destroy(environment.environment->game_object());
  if (environment.sun) engine().destroy(environment.sun->game_object());
  eng::log::info("thumbnails: {} level pictures rendered", views.size());
}

}  // namespace content::screens
