/*
 * Puts skin materials on the vehicle body, the steering and the driver, and remembers the choice
 * by index. A button press goes through Wear, which finds the skin by name, while restoring goes
 * through ShowKept, which reads the index back. Both end in Dress, the one place where renderers
 * are changed. The driver uses the index found in texts to pick from texts2, so the order of the
 * two lists has to match.
 */
#include "game/vehicles/ChangeSkin.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/PrefsKeys.h"

void ChangeSkin::awake() {
  // Before anything paints over them (Temporary_Change_Color paints when it starts).
  ShowStored();
}

bool ChangeSkin::Dress(eng::GameObject* target, const std::vector<eng::Ref<eng::GameObject>>& more,
                       std::vector<std::shared_ptr<eng::Material>>& work,
                       const std::shared_ptr<eng::Material>& skin) {
  // The target decides the result: without a renderer that has materials nothing is changed, the
  // further parts included, and Wear then stores no index.
  auto* renderer = target ? target->get_component<eng::MeshRenderer>() : nullptr;
  if (!renderer || renderer->shared_materials().empty()) return false;
  // One entry per material slot, so a body with 3 slots gets the same skin 3 times and no slot
  // keeps its old look.
  work.assign(renderer->shared_materials().size(), skin);
  // Shared, not owned: a paint job afterwards makes its own copy instead of
  // painting the skin itself.
  renderer->set_shared_materials(work);
  // Each part is sized by its own slots, with at least one: a part with 0 materials still receives
  // the skin.
  for (const auto& part : more)
    if (auto* r = part ? part->get_component<eng::MeshRenderer>() : nullptr)
      r->set_shared_materials(std::vector<std::shared_ptr<eng::Material>>(
          std::max<size_t>(1, r->shared_materials().size()), skin));
  return true;
}

void ChangeSkin::Wear(std::string_view name, bool store) {
  eng::PrefsStore& prefs = engine().prefs();
  // Called only after Dress has succeeded, so an index is kept just for pieces that really took
  // the skin.
  auto keep = [&](std::string_view key, int i) {
    if (!store) return;
    prefs.set_int(key, i);
    prefs.flush();
  };
  for (size_t n = 0; n < texts.size(); ++n) {
    // The loop runs on after a match; if two skins share the name, the later one is worn and
    // stored.
    if (!texts[n] || texts[n]->name != name) continue;
    const int i = static_cast<int>(n);
    if (bike_Body && Dress(bike_Body.get(), Body_Parts, mats, texts[n]))
      keep(PrefsKeys::Bike_Body_index, i);
    if (Steer_Body && Dress(Steer_Body.get(), {}, mats1, texts[n]))
      keep(PrefsKeys::SkinColor_index, i);
    // texts2 may be shorter than texts; a skin without a partner there leaves the clothes alone.
    if (Player_Body && n < texts2.size() &&
        Dress(Player_Body.get(), Player_Parts, mats2, texts2[n])) {
      keep(PrefsKeys::Skin_Player_Body, i);
      if (store) eng::log::info("{}.....player...", prefs.get_int(PrefsKeys::Skin_Player_Body));
    }
  }
}

void ChangeSkin::ChangeSkin_(const eng::GameObject& name_) {
  Wear(name_.name(), true);
  for (const auto& dialog : Dialogues_)
    if (dialog) dialog->set_active(false);
}

void ChangeSkin::TempChangeSkin_(const eng::GameObject& name_) {
  Wear(name_.name(), false);
}

void ChangeSkin::ShowStored() {
  ShowKept(-1);
}

void ChangeSkin::ShowChosen() {
  ShowKept(0);
}

// Body, steering and clothes are looked up separately, so one may wear its kept skin while another
// uses the fallback.
void ChangeSkin::ShowKept(int fallback) {
  const eng::PrefsStore& prefs = engine().prefs();
  auto stored = [&](std::string_view key, size_t count) -> int {
    auto in_list = [count](int i) { return i >= 0 && static_cast<size_t>(i) < count; };
    // The fallback is checked against the list too: with 0 as fallback and an empty list the
    // result is -1, and nothing is worn.
    if (!prefs.has_key(key)) return in_list(fallback) ? fallback : -1;
    const int i = prefs.get_int(key);
    if (in_list(i)) return i;
    eng::log::warn("skins: {} = {} is not one of the {} skins; {} keeps its own", key, i, count,
                   name());
    return in_list(fallback) ? fallback : -1;
  };
  if (bike_Body)
    if (int i = stored(PrefsKeys::Bike_Body_index, texts.size()); i >= 0 && texts[i])
      Dress(bike_Body.get(), Body_Parts, mats, texts[i]);
  if (Steer_Body)
    if (int i = stored(PrefsKeys::SkinColor_index, texts.size()); i >= 0 && texts[i])
      Dress(Steer_Body.get(), {}, mats1, texts[i]);
  if (Player_Body)
    if (int i = stored(PrefsKeys::Skin_Player_Body, texts2.size()); i >= 0 && texts2[i])
      Dress(Player_Body.get(), Player_Parts, mats2, texts2[i]);
}
