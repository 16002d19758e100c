// A vehicle's engine note, pitched by how fast it goes: minPitch standing,
// rising by (maxPitch - minPitch) for every maxSpeed of speed, and not capped
// (past maxSpeed it climbs on). The speed is that of the nearest rigid body
// up the hierarchy. VehicleSounds also holds the door clips the door
// sequence plays and squeals its tyres while the car's wheels slip.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
}

class VehicleSound : public eng::Component {
 public:
  float minPitch = 0.5f;
  float maxPitch = 1.0f;
  float maxSpeed = 8.0f;
  float pitchModifier = 0.0f;
  float currentSpeed = 0.0f;
  eng::Ref<eng::AudioSource> source;  // the engine's; the object's own when unset

 protected:
  void update() override;
};

class VehicleSounds : public VehicleSound {
 public:
  std::shared_ptr<const eng::AudioClip> doorOpenSound, doorCloseSound;
  // Loops while a wheel slips; silent when unset.
  eng::Ref<eng::AudioSource> skidSource;

 protected:
  void update() override;
};
