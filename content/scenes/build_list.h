// The build's scene list. The order is the build index: the level
// selection's "next" loads index 6 (the vehicle showroom) in the
// background, the main menu's multiplayer button index 7.
#pragma once

#include <string_view>

namespace eng {
class Engine;
}

namespace content {

inline constexpr std::string_view kSceneNames[] = {
    "StartUp",            // 0  start-up screen: loading picture, then "Home"
    "Home",               // 1  main menu
    "MAinMenu",           // 2  main menu (older entry point)
    "LevelSelection2",    // 3  level selection
    "Levels",             // 4  showroom mode screen
    "CarChooseScene",     // 5  showroom, weapon mode
    "Garage",             // 6  showroom, vehicle mode
    "Multiplayer",        // 7  multiplayer: "not available", back home
    "GamePlay",           // 8  the hunt
    "LevelComplet",       // 9  results
    "Splash",             // 10 the outdoor world with a herd, to look around
    "LanguageSelection",  // 11 language and sound settings
    "Store",              // 12 coin store: free coins for rewarded videos
    "SurvivalSelection",  // 13 survival hunt: level selection
    "Survival",           // 14 survival hunt
};

// Registers every scene of the build with its builder, and puts the
// build's store and privacy addresses on the engine.
void register_build_scenes(eng::Engine& engine);

}  // namespace content
