// Private to engine/render: GPU names waiting to be deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/gpu_handle.h"

namespace eng::detail {

struct GpuGarbage {
  GpuKind kind;
  uint32_t name;
  uint32_t context;
};
extern uint32_t g_gpu_context;
std::vector<GpuGarbage>& gpu_garbage();

}  // namespace eng::detail
