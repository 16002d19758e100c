// The interface sounds (button click, unlock fanfare, one-shots handed over
// by other parts) and the player's sound switch, "IsSoundOn" (1 on, the
// default; 0 off).
//
// Each scene holds one. When the scene wakes it reads the switch and sets
// the engine's global listener volume from it: 0 with the sound off, so
// nothing of the game is heard, and it stays there while the switch is off
// (a pause menu that brings the volume back on resume does not undo the
// player's choice) until the switch, or an erased store, turns it on; full
// with the sound on, whatever an earlier scene left.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace eng {
class AudioSource;
}

class SoundsManager : public eng::Component {
 public:
  static SoundsManager* Instance;

  std::shared_ptr<const eng::AudioClip> buttonClickSound;
  std::shared_ptr<const eng::AudioClip> unlockSound;
  // Optional: shown while the sound is on / off (the two faces of a switch).
  eng::Ref<eng::GameObject> soundOnButton;
  eng::Ref<eng::GameObject> soundOffButton;

  // Restarts the click, unless the sound is off or there is no click.
  void playButtonSound();
  // Restarts the unlock fanfare, unless the sound is off or there is none.
  void UnlockAllSound();
  // Plays a clip once on the click source whatever the switch says (with
  // the sound off the listener volume keeps it silent).
  void playOneShot(std::shared_ptr<const eng::AudioClip> audioClip);

  // The switch: stored at once and applied to every sound of the game.
  void SoundOn();
  void SoundOff();
  void ToggleSound() { isSoundOff ? SoundOn() : SoundOff(); }
  bool IsSoundOff() const { return isSoundOff; }
  // Reads the stored switch again and applies it, as the scene start does.
  void ReadSwitch();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  void Apply();

  bool isSoundOff = false;
  eng::Ref<eng::AudioSource> buttonClickAudioSource;
  eng::Ref<eng::AudioSource> unlockSoundAudioSource;
};
