// The skins of the garage: for the vehicles' paintwork and steering, and
// the driver's outfits, each a material named like its button (and like
// the store item on that button, whose unlock is kept under that name).
//
//   Vehicles  "Stock" (the factory paint), "Camo", "Zebra", "Rust"
//   Outfits   "Khaki" (what he wears), "Ranger", "Night", "Blaze"
//
// Index i of a list is the same skin on the jeep and on the quad bike: the
// stored skin ("Bike_Body_index", "SkinColor_index", "Skin_Player_Body")
// goes on both. Free skins have no price; the others are bought with coins.
//
// A patterned skin is a texture over the paintwork's texture coordinates
// (a metre a tile) on a white material, so a paint job on top tints the
// pattern. An outfit is a row of texels, one per garment (content/art/
// hunter.h), that recolours the clothes and leaves the skin alone.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "content/scenes/vehicle_build.h"
#include "engine/render/material.h"

class ChangeSkin;

namespace content::skins {

struct SkinItem {
  const char* name;
  const char* key;  // its name on the button, in the player's language
  int cost;         // coins; 0: free
};

std::span<const SkinItem> vehicle_skins();
std::span<const SkinItem> outfits();

// The materials, in the order of the lists. The paintwork's "Stock" is
// `paint`, the vehicle's own colour; the steering's keeps the art's.
std::vector<std::shared_ptr<eng::Material>> paintwork_materials(eng::Color paint);
std::vector<std::shared_ptr<eng::Material>> steering_materials();
std::vector<std::shared_ptr<eng::Material>> outfit_materials();

// A small picture of the skin for its button.
std::shared_ptr<eng::Texture> vehicle_skin_swatch(size_t index);
std::shared_ptr<eng::Texture> outfit_swatch(size_t index);

// The skins of a vehicle from build_vehicle: a ChangeSkin for its
// paintwork (the body, and the jeep's door) and one for its steering, both
// on its root, wearing the stored skins from the first frame.
std::vector<ChangeSkin*> skin_vehicle(const BuiltVehicle& vehicle);

// The outfit of `figure` (a HumanPuppet, or a DriverFigure) and of each of
// `more` (the one seated at the wheel), on a ChangeSkin on `figure`,
// wearing the stored outfit from the first frame.
ChangeSkin& dress_figure(eng::GameObject& figure, const std::vector<eng::GameObject*>& more = {});
// One more figure in the same outfit (before the scene starts).
void dress_along(ChangeSkin& outfit, eng::GameObject& figure);

}  // namespace content::skins
