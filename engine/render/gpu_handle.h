// A GPU object name (buffer, texture, framebuffer) owned by a CPU-side
// object. The GL context may be gone or replaced while the owner lives
// (several windows in one test run), so a handle remembers which context
// made it: a handle from another context reads as empty, and names given
// back are deleted by the renderer of the context that made them.
#pragma once

#include <cstdint>

namespace eng {

enum class GpuKind : uint8_t { Buffer, Texture, Framebuffer, Renderbuffer, VertexArray };

struct GpuHandle {
  uint32_t name = 0;
  uint32_t context = 0;  // gpu_context() when it was made

  // The name if it belongs to the current context, else 0.
  uint32_t get() const;
  void set(uint32_t n);
  // Hands the name to the renderer to delete; the handle becomes empty.
  void release(GpuKind kind);
};

// Incremented each time a renderer starts on a new context; 0 = none.
uint32_t gpu_context();

}  // namespace eng
