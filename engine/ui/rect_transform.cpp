/*
 * Keeps an element's turn as its transform's z Euler angle; setting it writes x and y back as
 * read.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/transform.h"

namespace eng::ui {

float RectTransform::rotation_z() const {
  return transform().local_euler_angles().z;
}

void RectTransform::set_rotation_z(float degrees) {
  glm::vec3 e = transform().local_euler_angles();
  transform().set_local_euler_angles({e.x, e.y, degrees});
}

}  // namespace eng::ui
