// The seated driver: the hunter in his safari clothes sitting at the wheel,
// and the component that bends his arms so his hands hold the steering
// wheel (or the quad's handlebar) wherever the IK goals put them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/anim/two_bone_ik.h"
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_data.h"

namespace content::art {

// The figure seated, facing +Z, the origin on the seat under his hips.
// Parts: body (root: hips and legs, bent at the knee), torso, head, arm_l,
// arm_r (pivot at the shoulder), forearm_l, forearm_r (pivot at the elbow,
// with the hand). At rest his hands are forward at chest height, elbows
// bent and out.
eng::MeshData make_driver(uint32_t seed);

struct DriverRig {
  int arm[2] = {-1, -1};      // left, right
  int forearm[2] = {-1, -1};  // left, right
  // Mesh-space rest joints: shoulder, elbow, the middle of the palm.
  eng::TwoBoneChain rest[2];
  size_t part_count = 0;
};
DriverRig make_driver_rig(const eng::MeshData& mesh);

// Where the hands rest and how far they reach, mesh space.
eng::Vec3 driver_rest_hand(eng::IkLimb limb);
float driver_arm_reach();

// Shows the driver on its object and, every frame after the body's IK
// goals are set (eng::IkGoals on the same object), bends each arm toward
// its goal by the goal's weight, the elbow toward its hint. Allocation-free
// once awake.
class DriverFigure : public eng::Component {
 public:
  explicit DriverFigure(uint32_t seed = 1) : seed_(seed) {}
  DriverFigure(const DriverFigure& other);

  const std::shared_ptr<eng::Mesh>& mesh() const { return mesh_; }
  // The arm as last posed, world space.
  eng::TwoBoneChain arm(eng::IkLimb limb) const;
  bool reached(eng::IkLimb limb) const { return reached_[index(limb)]; }

 protected:
  void awake() override;
  void late_update() override;

 private:
  static int index(eng::IkLimb limb) { return limb == eng::IkLimb::RightHand ? 1 : 0; }
  void pose();

  uint32_t seed_;
  std::shared_ptr<const eng::MeshData> rest_;
  DriverRig rig_;
  std::shared_ptr<eng::Mesh> mesh_;
  eng::IkGoals* goals_ = nullptr;
  std::array<eng::TwoBoneChain, 2> posed_{};
  std::array<bool, 2> reached_{};
  std::array<eng::Mat4, 2> upper_{}, lower_{};
  std::array<eng::Vec3, 2> last_target_{}, last_pole_{};
  bool posed_once_ = false;
  eng::Vec3 still_lo_{0.0f}, still_hi_{0.0f};
};

}  // namespace content::art
