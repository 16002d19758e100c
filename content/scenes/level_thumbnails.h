// Pictures of the levels as the hunter first sees them: the savanna from
// each level's start, rendered once and kept under the player's data
// directory ("thumbnails/"), named for the levels file they were made from,
// so that editing the levels renders them again. Without a renderer
// (headless) the painted level cards stand in.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class Engine;
class Texture;
namespace ui {
class Image;
}
}  // namespace eng

class MissionSelection;

namespace content::screens {

inline constexpr int kThumbnailWidth = 384;
inline constexpr int kThumbnailHeight = 216;

struct LevelView {
  int level = 1;  // 1-20
  float x = 0.0f, z = 0.0f, yaw = 0.0f;
};

// Names the pictures of one levels file: its bytes and how they are drawn.
std::string thumbnail_key(const std::filesystem::path& levels_file);
// Where the pictures live: <data dir>/thumbnails; empty when the store
// lives only in memory.
std::filesystem::path thumbnail_dir(eng::Engine& engine);
// The picture of `level` made earlier in this run or found on disk; null
// when there is none yet.
std::shared_ptr<eng::Texture> cached_thumbnail(const std::filesystem::path& dir,
                                               const std::string& key, int level);

// Renders the views it is given on its first frame (before anything is
// drawn), keeps them on disk and puts them on the level cards in place of
// the painted ones.
class LevelThumbnails : public eng::Component {
 public:
  std::vector<LevelView> views;
  eng::Ref<MissionSelection> selection;
  std::vector<eng::Ref<eng::ui::Image>> cardPictures;  // by level, from level 1
  std::string key;
  std::filesystem::path dir;

 protected:
  void start() override;
};

}  // namespace content::screens
