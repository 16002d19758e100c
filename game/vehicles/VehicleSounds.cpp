/*
 * Sets an engine source's pitch from the speed of a parent rigid body, then starts and stops the
 * engine and tyre sources to match the car's state.
 */
#include "game/vehicles/VehicleSounds.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "kits/vehicle/car_controller.h"

void VehicleSound::update() {
  auto* body = game_object().get_component_in_parent<eng::Rigidbody>();
  currentSpeed = body ? body->speed() : 0.0f;
  pitchModifier = maxPitch - minPitch;
  eng::AudioSource* s = source ? source.get() : game_object().get_component<eng::AudioSource>();
  // At the default settings a speed of 4 gives 0.5 + 0.5 * 4 / 8 = 0.75; a maxSpeed of 0 leaves
  // the pitch as it is.
  if (s && maxSpeed != 0.0f) s->pitch = minPitch + pitchModifier * currentSpeed / maxSpeed;
}

void VehicleSounds::update() {
  VehicleSound::update();
  auto* car = game_object().get_component_in_parent<kit::CarController>();
  // A stopped engine (parked, or the tank run dry) is silent.
  eng::AudioSource* s = source ? source.get() : game_object().get_component<eng::AudioSource>();
  if (s && car) {
    if (car->engine.running && !s->is_playing()) s->play();
    if (!car->engine.running && s->is_playing()) s->stop();
  }
  if (!skidSource) return;
  // With no car found this is false, so a squeal still playing gets stopped below.
  const bool skid = car && car->controlEnabled && car->SlippingWheels() > 0;
  if (skid && !skidSource->is_playing()) skidSource->play();
  if (!skid && skidSource->is_playing()) skidSource->stop();
}
