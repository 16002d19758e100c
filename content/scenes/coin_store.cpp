/*
 * Lays out the coin screen: title and balance, a card for each entry of kCoinPacks, the back
 * button, then the wallet dialog and the loading overlay. A card's button object carries an Items_
 * with that pack's coins, and a click asks it for the video. The dialog is built after the cards,
 * so the Items_ are kept in a list and pointed at it near the end.
 */
#include "content/scenes/coin_store.h"

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/passthrough.h"
#include "content/scenes/screen_ui.h"
#include "content/scenes/wallet_dialog.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/economy/CurrentCash.h"
#include "game/economy/Items_.h"
#include "game/economy/Wallet.h"

namespace content {

using eng::Color;
using eng::GameObject;
namespace ui = eng::ui;
using namespace screens;

void build_coin_store(eng::Scene& scene) {
  auto& flow = start_screen<PassThroughScreen>(scene, "CoinStore");
  flow.backScene = "Home";
  eng::Ref<PassThroughScreen> screen = &flow;

  auto& canvas = make_canvas(scene, "Canvas", 0);
  auto& panel = titled_panel(canvas, {1000, 600}, "store_title");
  auto& balance = coins_badge(panel, "Coins", {1.0f, 1.0f}, {-24, -24});
  key_label(box(panel, "Text", {0.5f, 1.0f}, {0, -100}, {900, 44}), "store_text", 28,
            ui::TextAnchor::MiddleCenter, kMuted);

  // The packs, side by side: the coins, and the video that gives them.
  auto& packs = centred_row(panel, "Packs", {0.5f, 0.5f}, {0, -20}, 300, 32);
  std::vector<Items_*> items;
  // One picture is made before the loop and shared by the cards' icons.
  auto coin = coin_picture();
  for (const CoinPack& pack : kCoinPacks) {
    const glm::vec2 size{280, 300};
    auto& card = box(packs, "Card" + std::string(pack.item), {0.5f, 0.5f}, {0, 0}, size);
    rounded_panel(card, size, Color::from_rgba8(44, 52, 40, 235));
    auto& icon = box(card, "Coin", {0.5f, 1.0f}, {0, -20}, {96, 96}).add_component<ui::Image>();
    icon.sprite = use_texture(*scene.engine(), coin->name(), coin);
    icon.raycast_target = false;
    label(box(card, "Amount", {0.5f, 1.0f}, {0, -124}, {240, 64}), "+" + wallet::Format(pack.coins),
          52, ui::TextAnchor::MiddleCenter, kGold);
    // The button carries the pack's Items_, made once the button is.
    auto offer = std::make_shared<eng::Ref<Items_>>();
    // The click handler has to be handed over before the Items_ can exist, so it captures a shared
    // cell that is still empty and is filled right after the component is added. A click that
    // finds the cell empty does nothing.
    auto& get = button(
        card, std::string(pack.item), "store_watch", {0.5f, 0.0f}, {0, 20}, {240, 76},
        [offer] {
          if (*offer) (*offer)->GetFree_Coins_Video_();
        },
        28, kAccent);
    auto& item = get.game_object().add_component<Items_>();
    *offer = &item;
    item.Items_Value = Item_to_Pick::simple;
    item.Is_Get_Free_Coins_By_video = true;
    item.Free_Coins_Amount = pack.coins;
    items.push_back(&item);
  }

  button(panel, "BackButton", "button_back", {0.5f, 0.0f}, {0, 28}, {300, 80},
         call(screen, &PassThroughScreen::Back));

  CurrentCash& cash = build_wallet_dialog(canvas, balance);
  // Only now does the dialog exist; without this step the packs would have no CurrentCash to work
  // with.
  for (Items_* item : items) item->Current_Cash_Instance = &cash;
  flow.loading = &loading_overlay(canvas);
}

}  // namespace content
