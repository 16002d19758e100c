// What the on-screen driving buttons of the hunt ask of the vehicle kit's
// car and bike controllers: the game's button hub (GameControl) writes these
// and the controllers read them in touch mode. They are statics because the
// buttons and the vehicles live in different corners of the scene and there
// is only ever one player driving.
#pragma once

namespace kit {

struct VehicleTouchInputs {
  static inline float accelFwd = 0.0f;     // 0..1, the gas pedal
  static inline float accelBack = 0.0f;    // 0..1, the reverse pedal
  static inline float steerAmount = 0.0f;  // -1 (left) .. 1 (right)
  static inline bool shift = false;
  static inline bool brake = false;  // the hand brake
  static inline bool jump = false;

  // Back to nothing pressed (a new hunt starts with the pedals up).
  static void Reset() {
    accelFwd = accelBack = steerAmount = 0.0f;
    shift = brake = jump = false;
  }
};

}  // namespace kit
