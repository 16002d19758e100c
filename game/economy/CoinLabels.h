// Small balance screens of the menus and the store: labels that show the
// wallet, and reward buttons that add to it with a "+coins" text.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/economy/Wallet.h"

namespace eng {
class AudioSource;
namespace ui {
class Text;
}
}  // namespace eng

// Shows the balance, seeding a fresh install's wallet first; addcoins (a
// reward button) adds to it with a "+coins" text and a sound.
class storeCash : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> Cash_Text;
  float Current_Cash = wallet::kStartingCoins;  // a fresh install's balance
  eng::Ref<eng::ui::Text> display_text;         // optional: "+coins"
  eng::Ref<eng::AudioSource> audio_source;      // optional, with `sound`
  std::shared_ptr<const eng::AudioClip> sound;

  void addcoins(float coins);
  // Shows the balance again, seeding the wallet first if the store was
  // erased meanwhile (the menu's erase button).
  void Refresh();

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  glm::vec2 displayOrigin_{0.0f};
};

// A free-video reward button: adds coins with a "+coins" text, silently.
class freevideocoins : public eng::Component {
 public:
  eng::Ref<eng::ui::Text> Cash_Text;
  eng::Ref<eng::ui::Text> display_text;  // optional

  void addcoins(float coins);

  const eng::MethodTable* methods() const override;

 protected:
  void start() override;

 private:
  glm::vec2 displayOrigin_{0.0f};
};

// One label showing the balance, refreshed on updateText.
class updatecoinstext : public eng::Component {
 public:
  static updatecoinstext* Instance;
  eng::Ref<eng::ui::Text> coinsText;

  void updateText();

  const eng::MethodTable* methods() const override;

 protected:
  void awake() override;
  void start() override;
  void on_destroy() override;
};
