#include "game/presentation/SoundsManager.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/PrefsKeys.h"

SoundsManager* SoundsManager::Instance = nullptr;

const eng::MethodTable* SoundsManager::methods() const {
  static const eng::MethodTable table{
      {"playButtonSound", &SoundsManager::playButtonSound},
      {"UnlockAllSound", &SoundsManager::UnlockAllSound},
      {"SoundOn", &SoundsManager::SoundOn},
      {"SoundOff", &SoundsManager::SoundOff},
      {"ToggleSound", &SoundsManager::ToggleSound},
  };
  return &table;
}

void SoundsManager::awake() {
  Instance = this;
  // Read as the scene wakes, before anything of it is heard.
  ReadSwitch();
}

void SoundsManager::ReadSwitch() {
  isSoundOff = engine().prefs().get_int(PrefsKeys::IsSoundOn, 1) == 0;
  // The listener volume outlives the scene that set it: a screen that only
  // muted would keep an earlier silence (the switch turned off, then the
  // store erased) while the switch reads on.
  if (auto* audio = engine().find_service<eng::AudioSystem>())
    audio->set_volume(isSoundOff ? 0.0f : 1.0f);
  Apply();
}

void SoundsManager::on_destroy() {
  // Another manager may have taken the static by now; only the one it still points to clears it.
  if (Instance == this) Instance = nullptr;
}

void SoundsManager::start() {
  if (buttonClickSound) {
    auto& source = game_object().add_component<eng::AudioSource>();
    source.clip = buttonClickSound;
    buttonClickAudioSource = &source;
  }
  if (unlockSound) {
    auto& source = game_object().add_component<eng::AudioSource>();
    source.clip = unlockSound;
    unlockSoundAudioSource = &source;
  }
}

void SoundsManager::update() {
  if (!isSoundOff) return;
  // Erasing the store (the menu's button, or clearpref) turns the switch
  // back on under this screen's feet: it is heard at once.
  if (engine().prefs().get_int(PrefsKeys::IsSoundOn, 1) != 0) {
    ReadSwitch();
    return;
  }
  if (auto* audio = engine().find_service<eng::AudioSystem>(); audio && audio->volume() > 0.0f)
    audio->set_volume(0.0f);
}

void SoundsManager::Apply() {
  // Only the switch turning off mutes here: with the sound on the volume is
  // whatever the game has set (a paused hunt keeps its silence).
  if (auto* audio = engine().find_service<eng::AudioSystem>(); audio && isSoundOff)
    audio->set_volume(0.0f);
  if (soundOnButton) soundOnButton->set_active(!isSoundOff);
  if (soundOffButton) soundOffButton->set_active(isSoundOff);
}

void SoundsManager::SoundOn() {
  isSoundOff = false;
  auto& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::IsSoundOn, 1);
  prefs.flush();
  // The volume is raised here because Apply() only ever lowers it. The flag is already cleared, so
  // the Apply() below leaves the volume at 1 and only swaps the buttons.
  if (auto* audio = engine().find_service<eng::AudioSystem>()) audio->set_volume(1.0f);
  Apply();
}

void SoundsManager::SoundOff() {
  isSoundOff = true;
  auto& prefs = engine().prefs();
  prefs.set_int(PrefsKeys::IsSoundOn, 0);
  prefs.flush();
  Apply();
}

void SoundsManager::playButtonSound() {
  if (isSoundOff || !buttonClickAudioSource) return;
  buttonClickAudioSource->play();
}

void SoundsManager::UnlockAllSound() {
  if (isSoundOff || !unlockSoundAudioSource) return;
  unlockSoundAudioSource->play();
}

void SoundsManager::playOneShot(std::shared_ptr<const eng::AudioClip> audioClip) {
  // One-shots share the click source, so without a click clip there is no source and they are
  // dropped.
  if (buttonClickAudioSource && audioClip)
    buttonClickAudioSource->play_one_shot(std::move(audioClip));
}
