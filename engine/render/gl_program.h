// Shader programs from GLSL source, for the renderer's passes. Compile and
// link failures are logged with the driver's message (and who asked); the
// program id is returned either way, so a broken shader draws nothing
// instead of stopping the game.
#pragma once

#include <cstdint>
#include <string_view>

namespace eng::gl {

// A linked program of a vertex and a fragment shader; `who` names the
// caller in the log ("Renderer", "Shadows").
uint32_t link_program(const char* vertex_source, const char* fragment_source, std::string_view who);

}  // namespace eng::gl
