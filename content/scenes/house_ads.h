// The ad manager's object, made on the start-up screen: the manager, the
// house-ad screen the networks draw on (a canvas over every screen's) and
// its widgets, the settings of content/settings/ads.json applied.
#pragma once

namespace eng {
class Scene;
}
namespace content::settings {
struct AdSettings;
}

namespace content {

void build_ad_manager(eng::Scene& scene, const settings::AdSettings& settings);

}  // namespace content
