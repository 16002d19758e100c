/*
 * Drives the survival hunt from one table, kFields, which ties each kind to its event name, kill
 * counter, panel texts and row, so the methods need no branch per kind. start() switches on the
 * stored level's object. An objective then passes itself to Level_wise_Targets, which fills the
 * panel and remembers it as the one on show. Later kill reports go through Update_Hunting_Status,
 * which turns a name into a kind, raises its counter within that objective's limits and announces
 * the result. Sounds and the fade stand apart from this state.
 */
#include "game/flow/SurvivalLevelsManager.h"

#include <algorithm>

#include "engine/anim/animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/GameController.h"
#include "game/flow/Levels_Objectives.h"
#include "game/presentation/LocalizedText.h"
#include "kits/minimap/minimap.h"

namespace {

using M = SurvivalLevelsManager;
using K = SurvivalKind;

// One row of the table below. The pointers to members name fields of the manager without an
// instance, so a single constexpr table serves them all; they are applied with this->* in the
// accessors.
struct KindFields {
  K kind;
  const char* event;
  int M::*kills;
  M::TextRef M::*target;
  M::TextRef M::*total;
  M::ObjectRef M::*icon;
};

// In the objective panel's order.
// clang-format off
constexpr KindFields kFields[kSurvivalKindCount] = {
    {K::Deer,     "Deers",    &M::total_Deer_Hunt,     &M::Target_deer_t,     &M::Total_deer_t,     &M::Deer_Iocn},
    {K::Giraffe,  "Giraffe",  &M::total_giraffe_Hunt,  &M::Target_giraffe_t,  &M::Total_giraffe_t,  &M::Giraffe_Iocn},
    {K::Zebra,    "Zebra",    &M::total_zebra_Hunt,    &M::Target_zebra_t,    &M::Total_zebra_t,    &M::Zebra_Iocn},
    {K::Lion,     "Lion",     &M::total_lion_Hunt,     &M::Target_lion_t,     &M::Total_lion_t,     &M::Lion_Iocn},
    {K::Lioness,  "Lioness",  &M::total_lioness_Hunt,  &M::Target_lioness_t,  &M::Total_lioness_t,  &M::Lioness_Iocn},
    {K::Cheetah,  "Cheetah",  &M::total_cheetah_Hunt,  &M::Target_cheetah_t,  &M::Total_cheetah_t,  &M::Cheetah_Iocn1},
    {K::Tiger,    "Tiger",    &M::total_tiger_Hunt,    &M::Target_tiger_t,    &M::Total_tiger_t,    &M::Tiger_Iocn},
    {K::Buffalo,  "Buffalo",  &M::total_buffalo_Hunt,  &M::Target_buffalo_t,  &M::Total_buffalo_t,  &M::Buffalo_Iocn},
    {K::Hippo,    "Hipo",     &M::total_hipo_Hunt,     &M::Target_hipo_t,     &M::Total_hipo_t,     &M::Hipo_Iocn},
    {K::Elephant, "Elephant", &M::total_elephant_Hunt, &M::Target_elephant_t, &M::Total_elephant_t, &M::Elephant_Iocn},
    {K::Hyena,    "Heyna",    &M::total_heyna_Hunt,    &M::Target_heyna_t,    &M::Total_heyna_t,    &M::Heyna_Iocn},
    {K::Gorilla,  "Gorilla",  &M::total_gorilla_Hunt,  &M::Target_gorilla_t,  &M::Total_gorilla_t,  &M::Gorrila_Iocn},
    {K::Stego,    "Stego",    &M::total_stego_Hunt,    &M::Target_Stego_t,    &M::Total_Stego_t,    &M::stegoicon},
    {K::Dino,     "Dino",     &M::total_dino_Hunt,     &M::Target_DIon_t,     &M::Total_Dino_t,     &M::dinoicon},
};
// clang-format on

// The kind words of the animals' object names, in the order they are tried:
// the first one found decides.
constexpr std::pair<const char*, K> kKindWords[] = {
    {"Gazelle", K::Deer},    {"LionSV", K::Lion},       {"cheetah", K::Cheetah},
    {"Hyena", K::Hyena},     {"Tiger", K::Tiger},       {"Gorilla", K::Gorilla},
    {"lioness", K::Lioness}, {"Elephant", K::Elephant}, {"Hippo", K::Hippo},
    {"Buffalo", K::Buffalo}, {"Giraffe", K::Giraffe},   {"Zebra", K::Zebra},
    {"Dino", K::Dino},       {"stego", K::Stego},
};

// Indexes by the enum's value and does not compare the kind field, so the rows of kFields must
// stand in the order of SurvivalKind, counted from 0. A row moved or inserted in one of the two
// alone would give kinds each other's counters and texts.
const KindFields& FieldsOf(K kind) {
  return kFields[static_cast<int>(kind)];
}

// Counted only up to the objective's target: the grazers of a level can be
// shot beyond it without the count running past what the panel promises.
bool CappedByTarget(K kind) {
  return kind == K::Deer || kind == K::Giraffe || kind == K::Zebra;
}

}  // namespace

eng::Event<const std::string&, int> SurvivalLevelsManager::ObjectiveType_Name_Event;

const eng::MethodTable* SurvivalLevelsManager::methods() const {
  static const eng::MethodTable table{
      {"Update_Hunting_Status", &SurvivalLevelsManager::Update_Hunting_Status},
      {"Play_DeathSound", &SurvivalLevelsManager::Play_DeathSound},
      {"Play_Get_HitSound", &SurvivalLevelsManager::Play_Get_HitSound},
      {"FadeAnim", &SurvivalLevelsManager::FadeAnim},
      {"Enable_MiniMaps_All_Animals", &SurvivalLevelsManager::Enable_MiniMaps_All_Animals},
  };
  return &table;
}

// Tries the words in table order, not by their place in the name, and matches upper and lower case
// exactly. "Hyena_2" fails on Gazelle, LionSV and cheetah, then gives Hyena, whose event name is
// "Heyna".
std::optional<SurvivalKind> SurvivalLevelsManager::KindOfName(std::string_view objectName) {
  for (const auto& [word, kind] : kKindWords)
    if (objectName.find(word) != std::string_view::npos) return kind;
  return std::nullopt;
}

std::string_view SurvivalLevelsManager::EventName(SurvivalKind kind) {
  return FieldsOf(kind).event;
}

Levels_Objectives* SurvivalLevelsManager::levels_objectives() const {
  return levels_objectives_obj.get();
}

// Returns a reference to the member itself, so a caller's ++ changes the stored counter.
int& SurvivalLevelsManager::Kills(SurvivalKind kind) {
  return this->*FieldsOf(kind).kills;
}

int SurvivalLevelsManager::Kills(SurvivalKind kind) const {
  return this->*FieldsOf(kind).kills;
}

eng::ui::Text* SurvivalLevelsManager::TargetText(SurvivalKind kind) const {
  return (this->*FieldsOf(kind).target).get();
}

eng::ui::Text* SurvivalLevelsManager::TotalText(SurvivalKind kind) const {
  return (this->*FieldsOf(kind).total).get();
}

eng::GameObject* SurvivalLevelsManager::Icon(SurvivalKind kind) const {
  return (this->*FieldsOf(kind).icon).get();
}

void SurvivalLevelsManager::start() {
  // The clamp below needs this check: with no levels its upper bound, 0, would lie under its lower
  // bound, 1, which std::clamp does not allow.
  if (AllLevels.empty()) {
    eng::log::error("SurvivalLevelsManager: the scene has no levels");
    return;
  }
  // A hand-edited store must not pick a level that is not there.
  const int count = static_cast<int>(AllLevels.size());
  const int stored = engine().prefs().get_int(levelKey, 1);
  const int level = std::clamp(stored, 1, count);
  if (level != stored)
    eng::log::warn("SurvivalLevelsManager: stored {} {} is outside 1..{}; playing level {}",
                   levelKey, stored, count, level);
  // Levels count from 1 and elements from 0: with 3 levels a stored 7 becomes level 3, so element
  // 2 is switched on and the others off. The stored value itself is not rewritten.
  for (int i = 0; i < count; ++i)
    if (AllLevels[i]) AllLevels[i]->set_active(i == level - 1);
}

// Walks every kind, not just the wanted ones, so that rows left over are hidden. The count text
// starts from the current counter rather than 0, since kills made under an earlier objective still
// stand.
void SurvivalLevelsManager::Level_wise_Targets(Levels_Objectives& objective) {
  bool anyKind = false;
  for (const KindFields& f : kFields) {
    // The rows of an objective met before stay off: the next one places its
    // own rows in the same slots.
    eng::GameObject* row = Icon(f.kind);
    if (row) row->set_active(objective.IsFight(f.kind));
    if (!objective.IsFight(f.kind)) continue;
    anyKind = true;
    if (auto* t = TargetText(f.kind)) t->set_text(std::to_string(objective.Target(f.kind)));
    if (auto* t = TotalText(f.kind)) t->set_text(std::to_string(Kills(f.kind)));
  }
  // From here on this objective's targets cap the counters, and its children are the ones
  // Enable_MiniMaps_All_Animals visits.
  levels_objectives_obj = &objective;
  if (ObjectiveDialogue_text) ShowLocalized(*ObjectiveDialogue_text, objective.msg);
  if (!Quest_Bg) return;
  // An objective that names no kind has no rows to frame.
  Quest_Bg->game_object().set_active(anyKind);
  using P = Levels_Objectives::Positions;
  // The first free slot from 2 up decides the panel's height, so the rows are expected to fill the
  // slots without a gap. With slots 1 to 3 in use the test for 4 is the first to fail, giving 115
  // by 170. With 2 to 5 all in use, the size and position read here are written back unchanged.
  auto used = [&](int k) { return objective.IconPosition(k) != P::none; };
  glm::vec2 size = Quest_Bg->size_delta, at = Quest_Bg->anchored_position;
  if (!used(2)) {
    size = {115.0f, 100.0f}, at = {-51.9f, -47.8f};
  } else if (!used(3)) {
    size = {115.0f, 130.0f}, at = {-51.9f, -63.0f};
  } else if (!used(4)) {
    size = {115.0f, 170.0f}, at = {-51.9f, -81.0f};
  } else if (!used(5)) {
    size = {115.0f, 215.0f}, at = {-51.9f, -104.0f};
  }
  Quest_Bg->size_delta = size;
  Quest_Bg->anchored_position = at;
}

// A name without a kind word is dropped without an event. For the others the event is raised even
// when the cap held the count: a fourth deer against a target of 3 leaves the counter at 3 and
// announces 3 again.
void SurvivalLevelsManager::Update_Hunting_Status(const std::string& obj_Name) {
  const std::optional<SurvivalKind> kind = KindOfName(obj_Name);
  if (!kind) return;
  int& count = Kills(*kind);
  // With no objective on show the target is -1, which no count is below, so the capped kinds stand
  // still while the others go on counting.
  const int target = levels_objectives_obj ? levels_objectives_obj->Target(*kind) : -1;
  if (!CappedByTarget(*kind) || count < target) ++count;
  ObjectiveType_Name_Event.raise(std::string(EventName(*kind)), count);
  if (*kind == SurvivalKind::Deer)
    eng::log::info("totalwoods----{}-----TargetWood----{}", count, target);
  else
    eng::log::info("totalst----{}-----Targetst----{}", count, target);
}

void SurvivalLevelsManager::PlayOnce(const Clip& clip) {
  // Either the source or the clip may be unset in the scene; the sound is then skipped.
  if (audio && clip) audio->play_one_shot(clip);
}

// Compares the whole name, unlike KindOfName, which searches inside it. Several kinds share a
// clip, and a name not listed here stays silent.
void SurvivalLevelsManager::Play_DeathSound(const std::string& namee) {
  if (namee == "Deer" || namee == "Gazelle") {
    PlayOnce(deer_Sound);
  } else if (namee == "STAG") {
    PlayOnce(Stag_Sound);
  } else if (namee == "Buffalo") {
    PlayOnce(Buffalo_Sound);
  } else if (namee == "cheetah") {
    PlayOnce(coughr_Sound);
  } else if (namee == "Hippo" || namee == "Elephant" || namee == "Dino" || namee == "Stego") {
    PlayOnce(EleHipo_Sound);
  } else if (namee == "Gorilla") {
    PlayOnce(Bear_Sound);
  } else if (namee == "Zebra") {
    PlayOnce(Zebra_Sound);
  } else if (namee == "Giraffe") {
    PlayOnce(Giraffe_Sound);
  } else if (namee == "lioness" || namee == "Hyena") {
    PlayOnce(leoLioness_Sound);
  } else if (namee == "Lion") {
    PlayOnce(tiger1_Sound);
    eng::log::info("LionSV----");
  } else if (namee == "Tiger") {
    PlayOnce(tiger2_Sound);
    eng::log::info("tiger----");
  }
}

void SurvivalLevelsManager::Play_Get_HitSound(const std::string& namee) {
  if (namee == "Zebra") {
    PlayOnce(Gethit2);
  } else if (namee == "Deer" || namee == "Giraffe" || namee == "stego" || namee == "STAG" ||
             namee == "dino" || namee == "Gazelle") {
    PlayOnce(Gethit1);
  }
}

void SurvivalLevelsManager::FadeAnim(float speed) {
  if (!fade_Anim) return;
  fade_Anim->game_object().set_active(true);
  fade_Anim->play();
  // The speed belongs to the clip's state, not to the Animation. If there is no state of that
  // name, the fade has still been started, with its speed left alone.
  if (eng::AnimationState* state = fade_Anim->state("fadeAnimation")) state->speed = speed;
}

// Does nothing until Level_wise_Targets has set an objective. Children without the tag or without
// a marker are passed over.
void SurvivalLevelsManager::Enable_MiniMaps_All_Animals() {
  if (!levels_objectives_obj) return;
  for (eng::GameObject* child : levels_objectives_obj->game_object().children())
    if (child->compare_tag("Flesh"))
      if (auto* marker = child->get_component<kit::MinimapMarker>()) marker->set_enabled(true);
}
