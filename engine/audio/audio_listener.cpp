/*
 * Registers the listener with the engine's AudioSystem while enabled; system_ stays null when
 * there is none.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"

namespace eng {

void AudioListener::on_enable() {
  if (auto* system = engine().find_service<AudioSystem>()) system->add_listener(*this);
}

void AudioListener::on_disable() {
  if (system_) system_->remove_listener(*this);
}

}  // namespace eng
