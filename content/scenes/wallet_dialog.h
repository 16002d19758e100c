// The wallet on a screen: the coin picture, a balance badge, and the
// unlock dialog of the store items with its five panels (ask, not enough
// coins, unlocked, watch a video, no video), wired to a CurrentCash.
//
// A screen that sells items builds a badge, then the dialog, and points
// each item's Items_::Current_Cash_Instance at the CurrentCash returned:
//
//   auto& balance = content::coins_badge(canvas, "Coins", {1, 1}, {-24, -24});
//   CurrentCash& cash = content::build_wallet_dialog(canvas, balance);
//   item.Current_Cash_Instance = &cash;
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace eng {
class GameObject;
class Texture;
namespace ui {
class Text;
}
}  // namespace eng
class CurrentCash;

namespace content {

// A gold coin on a transparent square, made once.
std::shared_ptr<eng::Texture> coin_picture();

// A rounded badge (kBadgeSize) with the coin and the balance, anchored at
// `anchor` of `parent`; returns the balance label.
inline constexpr glm::vec2 kBadgeSize{230.0f, 72.0f};
eng::ui::Text& coins_badge(eng::GameObject& parent, const std::string& name, glm::vec2 anchor,
                           glm::vec2 pos);

// The dialog (hidden, over everything else of `canvas`) and its CurrentCash,
// on an object "CurrentCash" of the canvas's scene, showing the balance in
// `cashText`; the coins a video gives rise from just under that label.
CurrentCash& build_wallet_dialog(eng::GameObject& canvas, eng::ui::Text& cashText);

}  // namespace content
