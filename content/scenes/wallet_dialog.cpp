/*
 * Draws the coin picture, builds the badge that shows a coin balance, and assembles the dialog for
 * unlocking something with coins. The badge comes first: its returned number label is what the
 * dialog builder takes, finding the badge again as that label's parent. The builder creates a
 * CurrentCash component, hands it the label and each panel, and routes the buttons' clicks to its
 * methods. Which panel shows after that is up to the component; here they are only built and put
 * in their starting state.
 */
#include "content/scenes/wallet_dialog.h"

#include <algorithm>
#include <cmath>

#include "content/scenes/screen_ui.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/CurrentCash.h"
#include "game/presentation/TextEffects.h"

namespace content {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

// The first call generates the picture and later calls share it, so changing the returned texture
// changes every coin drawn from it.
std::shared_ptr<eng::Texture> coin_picture() {
  static std::shared_ptr<eng::Texture> made = [] {
    const int s = 64;
    auto t = eng::Texture::generate(
        s, s,
        [](int x, int y) {
          // Distance from the middle of the pixel to the middle of the 64 by 64 picture; the half
          // keeps the coin centred, since pixel 31 and pixel 32 are then equally far from 32.
          const float d = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f);
          // Softens the edge over one pixel: opaque up to 27.5, half covered at 28, clear from
          // 28.5 on.
          const float a = std::clamp(28.0f - d + 0.5f, 0.0f, 1.0f);
          // A darker rim, a bright face and a star-less raised centre.
          Color rim = Color::from_rgba8(176, 118, 24);
          Color face = Color::from_rgba8(255, 206, 72);
          Color centre = Color::from_rgba8(255, 226, 128);
          Color c = d > 23.0f ? rim : (d < 12.0f ? centre : face);
          // Light from the top left.
          const float shade = 1.0f - 0.18f * std::clamp((x - y) / 64.0f + 0.5f, 0.0f, 1.0f);
          // The shade runs from 1.0 where y leads x by 32 or more, through 0.91 on the diagonal,
          // to 0.82 where x leads y by 32 or more. Alpha is left unshaded so the edge stays
          // smooth.
          return Color{c.r * shade, c.g * shade, c.b * shade, a};
        },
        "screens.coin");
    t->repeat = false;
    return t;
  }();
  return made;
}

ui::Text& coins_badge(GameObject& parent, const std::string& name, glm::vec2 anchor,
                      glm::vec2 pos) {
  auto& badge = box(parent, name, anchor, pos, kBadgeSize);
  rounded_panel(badge, kBadgeSize, Color::from_rgba8(24, 28, 24, 220));
  auto coin = coin_picture();
  auto& icon = box(badge, "Coin", {0.0f, 0.5f}, {12, 0}, {48, 48}).add_component<ui::Image>();
  icon.sprite = use_texture(*parent.scene().engine(), coin->name(), coin);
  icon.raycast_target = false;
  // The number starts 70 from the left, past the coin's 12 + 48, and the 84 taken off the width
  // leaves 14 free on the right.
  return label(box(badge, "Balance", {0.0f, 0.5f}, {70, 0}, {kBadgeSize.x - 84, 56}), "0", 34,
               ui::TextAnchor::MiddleLeft, kGold);
}

namespace {

// One of the dialog's panels: a title and a line of text over its buttons.
GameObject& panel(GameObject& dialog, const std::string& name, std::string titleKey,
                  std::string textKey) {
  // Each panel fills the same dialog, so two active at once would draw over each other.
  auto& p = fill(dialog, name);
  key_label(box(p, "Title", {0.5f, 1.0f}, {0, -24}, {640, 60}), std::move(titleKey), 42,
            ui::TextAnchor::MiddleCenter, kGold);
  // The asking panel passes an empty key, which leaves the middle free for its price row.
  if (!textKey.empty())
    key_label(box(p, "Text", {0.5f, 0.5f}, {0, 24}, {620, 110}), std::move(textKey), 28);
  return p;
}

constexpr glm::vec2 kButton{270, 76};

}  // namespace

// The text must have a parent carrying a RectTransform, as a label from coins_badge does; neither
// is checked for null.
CurrentCash& build_wallet_dialog(GameObject& canvas, ui::Text& cashText) {
  eng::Scene& scene = canvas.scene();
  auto& cash = scene.create("CurrentCash").add_component<CurrentCash>();
  eng::Ref<CurrentCash> c = &cash;
  cash.Cash_Text = &cashText;

  // The coins a video gave, rising from under the balance.
  GameObject& badge = *cashText.game_object().parent();
  auto* badgeRect = badge.get_component<ui::RectTransform>();
  GameObject& badgeParent = badge.parent() ? *badge.parent() : canvas;
  glm::vec2 under = badgeRect->anchored_position - glm::vec2(0.0f, kBadgeSize.y + 4.0f);
  // Placed beside the badge in the hierarchy, not inside it, with the same anchor, so the badge's
  // own position can be reused with just the height and a gap of 4 taken off.
  auto& gain = box(badgeParent, "CoinsReceived", badgeRect->anchor_min, under, kBadgeSize);
  label(gain, "", 40, ui::TextAnchor::MiddleCenter, Color::white);
  cash.Coins_dnor_Text = &gain.add_component<AnimateText>();
  gain.set_active(false);

  GameObject* dialog = nullptr;
  // Two objects come back: the layer, which the component holds as the whole dialogue, and through
  // the pointer the box the panels are built in.
  auto& layer = modal(canvas, "UnlockDialogue", {700, 380}, &dialog);
  cash.UnlockDialogue = &layer;

  // Ask: the price, unlock or cancel.
  auto& ask = panel(*dialog, "Unlocked_", "wallet_unlock_title", "");
  // The row adds up to its width: coin 72, gap 16, amount 232, together 320.
  auto& price = box(ask, "Price", {0.5f, 0.5f}, {0, 30}, {320, 90});
  auto coin = coin_picture();
  auto& icon = box(price, "Coin", {0.0f, 0.5f}, {0, 0}, {72, 72}).add_component<ui::Image>();
  icon.sprite = use_texture(*scene.engine(), coin->name(), coin);
  icon.raycast_target = false;
  cash.Coin_Text_Dialogue = &label(box(price, "Amount", {0.0f, 0.5f}, {88, 0}, {232, 80}), "0", 56,
                                   ui::TextAnchor::MiddleLeft, kGold);
  // The paired buttons stand 300 apart and are 270 wide, leaving 30 between them.
  button(ask, "UnlockButton", "wallet_unlock", {0.5f, 0.0f}, {-150, 28}, kButton,
         call(c, &CurrentCash::Unlock_Button), 30, kAccent);
  button(ask, "AskCancelButton", "button_cancel", {0.5f, 0.0f}, {150, 28}, kButton,
         call(c, &CurrentCash::Cancel));
  // This panel is not among those switched off at the end, so it is the one showing when the layer
  // opens.
  cash.Unlocked_ = &ask;

  auto& shortOf =
      panel(*dialog, "NotEnoughCash_", "wallet_not_enough_title", "wallet_not_enough_text");
  button(shortOf, "NotEnoughOkButton", "wallet_ok", {0.5f, 0.0f}, {0, 28}, kButton,
         call(c, &CurrentCash::Cancel), 30, kAccent);
  cash.NotEnoughCash_ = &shortOf;

  auto& done = panel(*dialog, "Success_", "wallet_success_title", "wallet_success_text");
  button(done, "SuccessOkButton", "wallet_ok", {0.5f, 0.0f}, {0, 28}, kButton,
         call(c, &CurrentCash::Cancel), 30, kAccent);
  cash.Success_ = &done;

  auto& offer = panel(*dialog, "WatchVideoDialogue", "wallet_video_title", "wallet_video_text");
  button(offer, "WatchButton", "wallet_watch", {0.5f, 0.0f}, {-150, 28}, kButton,
         call(c, &CurrentCash::WatchRewardedVideo_Ad), 30, kAccent);
  button(offer, "WatchCancelButton", "button_cancel", {0.5f, 0.0f}, {150, 28}, kButton,
         call(c, &CurrentCash::Cancel));
  cash.WatchVideoDialogue = &offer;

  auto& none = panel(*dialog, "NoVideoDialogue", "wallet_no_video_title", "wallet_no_video_text");
  button(none, "NoVideoOkButton", "wallet_ok", {0.5f, 0.0f}, {0, 28}, kButton,
         call(c, &CurrentCash::Cancel), 30, kAccent);
  cash.NoVideoDialogue = &none;

  // Closed, ready to ask.
  for (GameObject* p : {&shortOf, &done, &offer, &none}) p->set_active(false);
  return cash;
}

}  // namespace content
