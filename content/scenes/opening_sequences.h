// The opening sequences of the safari levels in "GamePlay": short
// cinematics of hunters and animals on the level's own ground, one of which
// plays before the objective the first time a level is started in a run
// (a retry goes straight to the objective). Each is a series of shots with
// fades to black; a tap, a click or any key skips the shot in hand.
//
// The sequences, all framed round the level's start and its prey:
//   "Trek"   two hunters set out from the start; the prey grazes ahead
//   "Charge" the prey comes on; a hunter stands his ground; it strikes (a
//            harmless kind bolts instead)
//   "Herd"   a herd crosses the plain; a hunter watches; the prey close up
#pragma once

#include <string_view>
#include <vector>

namespace eng {
class Camera;
class Engine;
class GameObject;
class Scene;
}  // namespace eng

class AnimController;
class CameraMovementController;

namespace content {

class SavannaMap;
namespace levels {
struct LevelRecord;
}

inline constexpr std::string_view kOpeningNames[] = {"Trek", "Charge", "Herd"};

struct OpeningSetup {
  const SavannaMap* map = nullptr;
  // The level about to be played; none (a refused level) plays no opening.
  const levels::LevelRecord* level = nullptr;
  // The camera of play, off while the sequence runs.
  eng::Camera* mainCamera = nullptr;
  // Shown again when the sequence is over (the touch controls).
  std::vector<eng::GameObject*> hideWhilePlaying;
};

// Whether level `level`'s opening has been shown in this run of the game.
bool opening_shown(eng::Engine& engine, int level);
// Records it as shown (a retry, or a test that wants the objective at once).
void mark_opening_shown(eng::Engine& engine, int level);

// Sets the animation switch up for the level: when its opening has not been
// shown in this run, builds the sequences (their figures, cameras, black-out
// and skip surface), turns playAnimation on and records the opening as
// shown. Returns the sequence controller, or null when none plays.
CameraMovementController* add_opening_sequences(eng::Scene& scene, AnimController& anim,
                                                const OpeningSetup& setup);

}  // namespace content
