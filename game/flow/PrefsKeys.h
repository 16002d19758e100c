// Every key the game keeps in the preference store, spelled exactly as it is
// stored (misspellings included: renaming one would orphan players' saves).
//
// Fixed keys, their type and the default a read uses when the key is absent:
//
//   Level                 int     0 (1 in SafariController)  level being played, from 1
//   unlocking_no_pref     int     0    levels 1..this are playable (1..20)
//   LevelEnd              string  ""   "complete" or "GameOver"
//   timeUp                int     0    the last failure was a time-out
//   tutorial1             int     0    the tutorial panel has been shown once
//   indication_           int     0    the first-time indicator has been shown
//   VehicleDrivedOnce     int     0    the player has had the driving help
//   TotalCoins            float   0.0  the coins wallet
//   First__Time_Cash      int     0    the wallet has had its starting amount
//   SelectedVehicle       int     0    index into the gameplay scene's vehicles
//   SelectedCArs          string  -    object name of the chosen weapon item
//   SelectedCArsIndex     int     -    index of the chosen weapon item
//   ColorPickedOnce       int     -    the colour picker has been used once
//   Bike_Body_index       int     -    chosen vehicle body texture
//   SkinColor_index       int     -    chosen steering-body texture
//   Skin_Player_Body      int     0    chosen player body texture
//   QuadAnimalIndex       int     random  which display animal is shown
//   SelectedWeatherIndex  int     3    3 and above: the winter texture
//   weather_type          int     -    last weather applied to the terrain
//   IsSoundOn             int     1    0 mutes all audio at start
//   language              int     0    chosen language index
//   localaizedFileName    string  "localizedText_en"  language file to load
//   RateUsDialogCount     int     0    completed levels, for the rate-us prompt
//   rate                  int     -    the player went to the store page to rate
//   Reward                int     0    pending rewarded-video reward code
//   GameMode              string  ""   "survival" or "safari": the hunt whose ending
//                                      "LevelEnd" holds
//   SurvivalLevel         int     1    survival level being played, from 1
//   SurvivalUnlocked      int     1    survival levels 1..this are playable
//   VehicleColor          string  ""   the body colour picked in the garage, "#RRGGBB";
//                                      absent: the vehicles keep their own colours
//   ColorHelpShown        int     0    the garage's colour-picker help has shown once
//
// Integer flags hold 1 for "yes"; absent means "no". Counts saturate (CountedUp).
#pragma once

#include <limits>
#include <string>
#include <string_view>

namespace PrefsKeys {

inline constexpr std::string_view Level = "Level";
inline constexpr std::string_view unlocking_no_pref = "unlocking_no_pref";
inline constexpr std::string_view LevelEnd = "LevelEnd";
inline constexpr std::string_view timeUp = "timeUp";
inline constexpr std::string_view tutorial1 = "tutorial1";
inline constexpr std::string_view indication_ = "indication_";
inline constexpr std::string_view VehicleDrivedOnce = "VehicleDrivedOnce";
inline constexpr std::string_view TotalCoins = "TotalCoins";
// Two underscores in the stored key; one in the name (C++ reserves "__").
inline constexpr std::string_view First_Time_Cash = "First__Time_Cash";
inline constexpr std::string_view SelectedVehicle = "SelectedVehicle";
inline constexpr std::string_view SelectedCArs = "SelectedCArs";
inline constexpr std::string_view SelectedCArsIndex = "SelectedCArsIndex";
inline constexpr std::string_view ColorPickedOnce = "ColorPickedOnce";
inline constexpr std::string_view Bike_Body_index = "Bike_Body_index";
inline constexpr std::string_view SkinColor_index = "SkinColor_index";
inline constexpr std::string_view Skin_Player_Body = "Skin_Player_Body";
inline constexpr std::string_view QuadAnimalIndex = "QuadAnimalIndex";
inline constexpr std::string_view SelectedWeatherIndex = "SelectedWeatherIndex";
inline constexpr std::string_view weather_type = "weather_type";
inline constexpr std::string_view IsSoundOn = "IsSoundOn";
inline constexpr std::string_view language = "language";
inline constexpr std::string_view localaizedFileName = "localaizedFileName";
inline constexpr std::string_view RateUsDialogCount = "RateUsDialogCount";
inline constexpr std::string_view rate = "rate";
inline constexpr std::string_view Reward = "Reward";
inline constexpr std::string_view GameMode = "GameMode";
inline constexpr std::string_view SurvivalLevel = "SurvivalLevel";
inline constexpr std::string_view SurvivalUnlocked = "SurvivalUnlocked";
inline constexpr std::string_view VehicleColor = "VehicleColor";
inline constexpr std::string_view ColorHelpShown = "ColorHelpShown";

// Values of "GameMode".
inline constexpr std::string_view GameModeSafari = "safari";
inline constexpr std::string_view GameModeSurvival = "survival";

// Values of "LevelEnd".
inline constexpr std::string_view LevelEndComplete = "complete";
inline constexpr std::string_view LevelEndGameOver = "GameOver";

inline constexpr std::string_view DefaultLocalizedFile = "localizedText_en";
inline constexpr int MaxUnlockedLevels = 20;

// Key families, built from the name of the scene object carrying the store
// item (so renaming such an object orphans its stored unlock).
inline std::string ItemCash(std::string_view itemObjectName) {
  return std::string(itemObjectName) + "_Item_Cash";
}
inline std::string ItemStatus(std::string_view itemObjectName) {
  return std::string(itemObjectName) + "_Item_Status";
}
inline std::string ItemVideo(std::string_view itemObjectName) {
  return std::string(itemObjectName) + "_Item_video";
}

// A stored count one up, staying at the top of the int range: the store can
// be edited by hand, and a wrapped count turns negative for good.
inline int CountedUp(int stored) {
  return stored < std::numeric_limits<int>::max() ? stored + 1 : stored;
}

// A settings toggle of the shooter kit: "<company>.<product>.<key>".
std::string KitToggle(std::string_view companyName, std::string_view productName,
                      std::string_view toggleKey);

}  // namespace PrefsKeys
