// The garage's skins: the skin buttons swap the materials of the vehicle's
// body and steering and of the driver's clothes. A button is matched to
// its skin by name (a material in `texts` named like the button; the
// driver's clothes take the material at the same place in `texts2`).
//
// ChangeSkin_ chooses: it wears the skin, keeps its index under
// "Bike_Body_index", "SkinColor_index" or "Skin_Player_Body" (written to
// disk at once) and closes the dialogs. TempChangeSkin_ only shows it.
// ShowStored() puts the kept skins back on (the garage when it opens, the
// hunt), each of body, steering and clothes that has one; a kept index
// outside the list is ignored, with a log line. ShowChosen() undoes what
// was only tried on: the kept skin, else the first of the list.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/render/material.h"

class ChangeSkin : public eng::Component {
 public:
  eng::Ref<eng::GameObject> bike_Body;    // with a MeshRenderer: the body's paintwork
  eng::Ref<eng::GameObject> Steer_Body;   // the steering wheel or handlebar
  eng::Ref<eng::GameObject> Player_Body;  // the driver figure
  // Further pieces skinned with the body (the jeep's door) and figures
  // dressed with the driver (the one seated at the wheel).
  std::vector<eng::Ref<eng::GameObject>> Body_Parts;
  std::vector<eng::Ref<eng::GameObject>> Player_Parts;
  std::vector<std::shared_ptr<eng::Material>> texts;   // body and steering skins
  std::vector<std::shared_ptr<eng::Material>> texts2;  // the driver's clothes
  std::vector<eng::Ref<eng::GameObject>> Dialogues_;   // closed after a choice
  std::vector<std::shared_ptr<eng::Material>> mats, mats1, mats2;

  void ChangeSkin_(const eng::GameObject& name_);
  void TempChangeSkin_(const eng::GameObject& name_);
  void ShowStored();
  void ShowChosen();

 protected:
  void awake() override;

 private:
  void Wear(std::string_view name, bool store);
  // `fallback`: the index worn when none is kept (-1: none).
  void ShowKept(int fallback);
  // Every slot of `work` becomes `skin`, on `target` and each of `more`;
  // false when `target` has no renderer with a material.
  static bool Dress(eng::GameObject* target, const std::vector<eng::Ref<eng::GameObject>>& more,
                    std::vector<std::shared_ptr<eng::Material>>& work,
                    const std::shared_ptr<eng::Material>& skin);
};
