#include "game/vehicles/SitInVehicleGarage.h"

// Placeholder: the seating is being written.
void SitInVehicleGarage::sitOnCar() {
  gettingOnCar = true;
}
void SitInVehicleGarage::sitOnBike() {
  gettingOnBike = true;
}
void SitInVehicleGarage::vehicleReset() {}
void SitInVehicleGarage::awake() {}
void SitInVehicleGarage::update() {}
