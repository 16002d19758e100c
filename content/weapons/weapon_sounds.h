// Weapon sounds the shared sound set lacks, synthesized from fixed seeds like
// the rest (content/audio/sounds.h): drawing a weapon, a shell pushed into a
// tube magazine, the shotgun's pump, a grenade's pin and a blade's block.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace content::weapons {

// "weapon_ready", "shell_insert", "pump_action", "grenade_pin",
// "blade_block"; null for any other name. Made on first use, then shared.
std::shared_ptr<const eng::AudioClip> extra_weapon_sound(std::string_view name);

}  // namespace content::weapons
