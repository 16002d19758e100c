// Private to engine/physics: what our own collision algorithms share (the
// box against a triangle, a ball in a trigger box, shapes on the terrain).
// Each writes its contacts to one manifold, the one Bullet hands it when
// the pair sits inside a mesh or a compound, or one of its own; each may be
// registered for its pair of shapes in either order.
#pragma once

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletCollisionCommon.h>

#include <new>
#include <utility>

namespace eng::detail {

// A create function that takes some of the pairs it is registered for and
// hands the others to Bullet's own function. `swapped`: registered for the
// pair in the other order (the shapes come as body 1 and body 0).
struct FallbackCreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithmCreateFunc* fallback = nullptr;
  FallbackCreateFunc(btCollisionAlgorithmCreateFunc* bullet, bool swapped) : fallback(bullet) {
    m_swapped = swapped;
  }
};

// An algorithm made in the dispatcher's pool, where Bullet makes its own.
template <class Algorithm, class... Args>
btCollisionAlgorithm* make_algorithm(btCollisionAlgorithmConstructionInfo& ci, Args&&... args) {
  void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(Algorithm));
  return new (mem) Algorithm(ci, std::forward<Args>(args)...);
}

// The manifold and the order of the pair. The algorithms are written for
// their "first" shape (the one the contact normals point toward) and the
// "second" (the one the contact points lie on).
class ContactAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  // `given`: the manifold to share, Bullet's (when null, one of our own).
  ContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                   const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                   bool swapped, btPersistentManifold* given)
      : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(given), swapped_(swapped) {
    if (!manifold_) {
      manifold_ =
          m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
      own_ = true;
    }
  }
  ~ContactAlgorithm() override {
    if (own_ && manifold_) m_dispatcher->releaseManifold(manifold_);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && own_) manifolds.push_back(manifold_);
  }

 protected:
  using Wrapper = const btCollisionObjectWrapper*;
  // The first shape and the second, whichever order Bullet passed them in.
  std::pair<Wrapper, Wrapper> ordered(Wrapper body0, Wrapper body1) const {
    return swapped_ ? std::pair{body1, body0} : std::pair{body0, body1};
  }

  // A contact with `normal` pointing from the second shape toward the first
  // and `point` on the second, in world space; `distance` is negative while
  // they overlap.
  void add(btManifoldResult* out, const btVector3& normal, const btVector3& point,
           btScalar distance) const {
    // Bullet wants the normal on body 1 and the point on it.
    if (swapped_)
      out->addContactPoint(-normal, point + normal * distance, distance);
    else
      out->addContactPoint(normal, point, distance);
  }

  // After the contacts: a manifold of our own drops the points that have
  // come apart (a shared one is Bullet's to refresh).
  void refresh(btManifoldResult* out) const {
    if (own_) out->refreshContactPoints();
  }

  btPersistentManifold* manifold_ = nullptr;

 private:
  bool own_ = false;
  bool swapped_ = false;
};

}  // namespace eng::detail
