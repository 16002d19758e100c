// The vehicles' own sounds beyond the engine and the doors (sounds.h has
// those): the squeal of tyres sliding on the dirt, a seamless loop played
// while a wheel slips.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"

namespace content::audio {

std::shared_ptr<const eng::AudioClip> tyre_skid_loop();

}  // namespace content::audio
