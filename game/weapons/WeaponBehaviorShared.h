// What the weapon's source files share: a few tunings and small helpers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace weapon_detail {

inline constexpr float kNoTime = -16.0f;
// The sprint clip past this share of its length still counts as sprinting.
inline constexpr float kSprintClipShare = 0.35f;
inline constexpr size_t kShotTimesKept = 256;
// A hot barrel gives off a few wisps a frame at normal speed (so fewer a
// frame in slow motion), where a muzzle's puff is a hundred at once.
inline constexpr float kBarrelSmokePerSecond = 180.0f;

inline constexpr const char* kCameraReloadClips[] = {"CameraReloadMP5", "CameraReloadAK47",
                                                     "CameraReloadPistol", "CameraReloadSingle",
                                                     "CameraSwitch"};

inline bool contains_layer(uint32_t mask, int layer) {
  return (mask >> layer) & 1u;
}

}  // namespace weapon_detail
