// Names for some of the stored keys. "GarageSceneName", "SelectedLevel",
// "IsFirstTimePlayed" and "WeatherSelection" are named here and used nowhere.
#pragma once

#include <string_view>

// Groups stored key names as compile-time constants. Several repeat keys that PrefsKeys also
// defines, such as "TotalCoins" and "RateUsDialogCount"; the two spellings must stay identical, or
// code using one would miss values written through the other.
class PrefsConstants {
 public:
  // Used only as a scope for its constants, so no instance can be made.
  PrefsConstants() = delete;

  static constexpr std::string_view GARAGE_SCENE_NAME = "GarageSceneName";
  static constexpr std::string_view SELECTED_LEVEL = "SelectedLevel";
  // Only the constant's name is misspelled; the stored key is not.
  static constexpr std::string_view SELECTED_VEHILCE = "SelectedVehicle";
  static constexpr std::string_view TOTAL_CURRENCY = "TotalCoins";
  static constexpr std::string_view IS_SOUND_ON = "IsSoundOn";
  static constexpr std::string_view COLOR_PICKED_ONCE = "ColorPickedOnce";
  static constexpr std::string_view IS_FIRST_TIME_PLAYED = "IsFirstTimePlayed";
  static constexpr std::string_view VEHICLE_DRIVED_ONCE = "VehicleDrivedOnce";
  static constexpr std::string_view WEATHER_SELECTION_ONCE = "WeatherSelection";
  static constexpr std::string_view RATE_US_DIALOG_COUNT = "RateUsDialogCount";
  static constexpr std::string_view QUAD_ANIMAL_INDEX = "QuadAnimalIndex";
  static constexpr std::string_view SELECTED_WEATHER_INDEX = "SelectedWeatherIndex";
};
