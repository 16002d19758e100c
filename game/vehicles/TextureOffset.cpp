/*
 * Feeds an offset worked out from the engine's clock to the renderer's material.
 */
#include "game/vehicles/TextureOffset.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

void TextureOffset::start() {
  rend = game_object().get_component<eng::MeshRenderer>();
}

void TextureOffset::update() {
  if (offset < 0.4f) {
    offset = static_cast<float>(engine().time().time()) * scrollSpeed;
    if (rend) rend->material().set_texture_offset("_MainTex", {0.0f, offset});
  } else {
    // Clears only the stored value; the material keeps the offset written last until the next
    // frame.
    offset = 0.0f;
  }
}
