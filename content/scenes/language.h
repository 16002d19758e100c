// The language screen ("LanguageSelection"): a large button per language,
// each in its own tongue, the current one marked; the sound switch; back to
// "Home". Every label on it is a LocalizedText, so a choice turns the whole
// screen into the new language at once.
#pragma once

namespace eng {
class Scene;
}
class SoundsManager;

namespace content {

void build_language_selection(eng::Scene& scene);

// The interface sounds and the stored sound switch for a screen that has
// none of its own: every scene starts muted when the player switched the
// sound off.
SoundsManager& add_sounds_manager(eng::Scene& scene);

}  // namespace content
