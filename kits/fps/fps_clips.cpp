/*
 * Builds the sprint and camera clips from numbers in code and adds them to the Animation the
 * caller passes. Sprint clips turn and shift a transform along eased curves, while camera clips
 * drive three fields of the camera control through hand-placed keys. The two public functions hold
 * the tuning, and the helpers above them turn it into curves. Each clip is added under the same
 * name it is built with.
 */
#include "kits/fps/fps_clips.h"

#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"

namespace kit {

namespace {

using Keys = std::initializer_list<std::pair<float, float>>;

// Keys are (seconds, value) pairs, added in the order they are listed.
eng::AnimationCurve curve(Keys keys) {
  eng::AnimationCurve c;
  for (auto [t, v] : keys) c.add_key(t, v);
  return c;
}

// A sprint pose reached over `length` seconds: the pivot turned and lowered.
std::shared_ptr<eng::AnimationClip> sprint_clip(const char* name, float length, float yaw,
                                                float roll, float pitch, float drop) {
  auto clip = std::make_shared<eng::AnimationClip>(name);
  // Holding the last key keeps the weapon in the sprint pose for as long as the run lasts, instead
  // of snapping back after `length` seconds.
  clip->wrap_mode = eng::WrapMode::ClampForever;
  clip->add_curve("", eng::ClipChannel::LocalEulerY,
                  eng::AnimationCurve::ease_in_out(0, 0, length, yaw));
  clip->add_curve("", eng::ClipChannel::LocalEulerZ,
                  eng::AnimationCurve::ease_in_out(0, 0, length, roll));
  clip->add_curve("", eng::ClipChannel::LocalEulerX,
                  eng::AnimationCurve::ease_in_out(0, 0, length, pitch));
  clip->add_curve("", eng::ClipChannel::LocalPositionY,
                  eng::AnimationCurve::ease_in_out(0, 0, length, -drop));
  // The sideways shift is half the drop: a drop of 0.06 ends at -0.06 on Y and -0.03 on X.
  clip->add_curve("", eng::ClipChannel::LocalPositionX,
                  eng::AnimationCurve::ease_in_out(0, 0, length, -drop * 0.5f));
  return clip;
}

// A camera clip pushing the three amounts along the given keys.
std::shared_ptr<eng::AnimationClip> camera_clip(const char* name, Keys pitch, Keys yaw, Keys roll) {
  auto clip = std::make_shared<eng::AnimationClip>(name);
  clip->wrap_mode = eng::WrapMode::Once;
  // The component and its fields are found by these strings, so renaming CameraControl or one of
  // the Amt fields means changing them here too; the compiler will not notice a mismatch.
  clip->add_field_curve("", "CameraControl", "CameraPitchAmt", curve(pitch));
  clip->add_field_curve("", "CameraControl", "CameraYawAmt", curve(yaw));
  clip->add_field_curve("", "CameraControl", "CameraRollAmt", curve(roll));
  return clip;
}

}  // namespace

void add_sprint_clips(eng::Animation& pivot) {
  // The numbers after the name are length, yaw, roll, pitch and drop, all floats, so a swapped
  // pair still compiles. The rifle mostly turns across (yaw -28), while the pistol mostly pitches
  // (30) and gets there in half the time.
  pivot.add_clip(sprint_clip("RifleSprinting", 0.5f, -28.0f, 18.0f, 12.0f, 0.06f),
                 "RifleSprinting");
  pivot.add_clip(sprint_clip("PistolSprinting", 0.25f, -12.0f, 8.0f, 30.0f, 0.08f),
                 "PistolSprinting");
}

// Every camera clip here starts at zero and has its three curves end at zero on the same last key.
// The amounts are a push applied per frame, so a curve ending elsewhere could leave the view being
// pushed after the clip. When changing a clip's length, move the last key of all three, as with
// 1.4 in CameraReloadMP5.
void add_camera_clips(eng::Animation& camera) {
  // Magazine reloads: the view tips down to the weapon, rolls as the
  // magazine goes in, and comes back up with the bolt.
  camera.add_clip(camera_clip("CameraReloadMP5",
                              {{0, 0}, {0.25f, 0.4f}, {0.9f, 0.15f}, {1.1f, -0.3f}, {1.4f, 0}},
                              {{0, 0}, {0.6f, 0.05f}, {1.4f, 0}},
                              {{0, 0}, {0.3f, 0.2f}, {0.8f, -0.15f}, {1.4f, 0}}),
                  "CameraReloadMP5");
  camera.add_clip(camera_clip("CameraReloadAK47",
                              {{0, 0}, {0.3f, 0.45f}, {1.0f, 0.2f}, {1.25f, -0.4f}, {1.6f, 0}},
                              {{0, 0}, {0.5f, -0.08f}, {1.6f, 0}},
                              {{0, 0}, {0.35f, 0.3f}, {1.0f, -0.2f}, {1.6f, 0}}),
                  "CameraReloadAK47");
  // Yaw stays flat at zero here but still has its keys, so the clip writes all three fields over
  // its whole length.
  camera.add_clip(
      camera_clip("CameraReloadPistol", {{0, 0}, {0.2f, 0.2f}, {0.7f, -0.15f}, {1.0f, 0}},
                  {{0, 0}, {1.0f, 0}}, {{0, 0}, {0.25f, -0.15f}, {0.6f, 0.1f}, {1.0f, 0}}),
      "CameraReloadPistol");
  // One shell: a small nod.
  camera.add_clip(
      camera_clip("CameraReloadSingle", {{0, 0}, {0.15f, 0.15f}, {0.35f, -0.05f}, {0.5f, 0}},
                  {{0, 0}, {0.5f, 0}}, {{0, 0}, {0.2f, 0.08f}, {0.5f, 0}}),
      "CameraReloadSingle");
  camera.add_clip(camera_clip("Reload", {{0, 0}, {0.3f, 0.2f}, {1.0f, -0.15f}, {1.3f, 0}},
                              {{0, 0}, {1.3f, 0}}, {{0, 0}, {0.4f, 0.15f}, {1.3f, 0}}),
                  "Reload");
  // Drawing a weapon: down and back up.
  camera.add_clip(camera_clip("CameraSwitch", {{0, 0}, {0.12f, 0.25f}, {0.3f, -0.1f}, {0.45f, 0}},
                              {{0, 0}, {0.45f, 0}}, {{0, 0}, {0.15f, 0.1f}, {0.45f, 0}}),
                  "CameraSwitch");
  // Swings: the view follows the blade across.
  camera.add_clip(camera_clip("CameraMeleeSwingLeft", {{0, 0}, {0.1f, 0.1f}, {0.35f, 0}},
                              {{0, 0}, {0.08f, 0.3f}, {0.2f, -0.45f}, {0.35f, 0}},
                              {{0, 0}, {0.1f, -0.3f}, {0.25f, 0.2f}, {0.35f, 0}}),
                  "CameraMeleeSwingLeft");
  // Mirror of the left swing: yaw and roll change sign, pitch and timing stay the same. Tune both
  // together.
  camera.add_clip(camera_clip("CameraMeleeSwingRight", {{0, 0}, {0.1f, 0.1f}, {0.35f, 0}},
                              {{0, 0}, {0.08f, -0.3f}, {0.2f, 0.45f}, {0.35f, 0}},
                              {{0, 0}, {0.1f, 0.3f}, {0.25f, -0.2f}, {0.35f, 0}}),
                  "CameraMeleeSwingRight");
}

}  // namespace kit
