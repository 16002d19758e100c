#include "engine/physics/box_contacts.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

namespace eng::detail {

namespace {

// A small convex polygon for clipping.
struct Poly {
  static constexpr int kMax = 16;
  btVector3 p[kMax];
  int n = 0;
};

// Keeps the part of `in` where dot(x - o, m) >= 0.
void clip(const Poly& in, const btVector3& o, const btVector3& m, Poly& out) {
  out.n = 0;
  for (int i = 0; i < in.n && out.n < Poly::kMax - 1; ++i) {
    const btVector3& a = in.p[i];
    const btVector3& b = in.p[(i + 1) % in.n];
    btScalar da = (a - o).dot(m), db = (b - o).dot(m);
    if (da >= 0) out.p[out.n++] = a;
    if ((da >= 0) != (db >= 0)) out.p[out.n++] = a + (b - a) * (da / (da - db));
  }
}

// Closest points of segments p1-q1 and p2-q2.
void closest_on_segments(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                         const btVector3& q2, btVector3& c1, btVector3& c2) {
  btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
  btScalar s = 0, t = 0;
  const btScalar eps = 1e-12f;
  if (a <= eps && e <= eps) {
    c1 = p1, c2 = p2;
    return;
  }
  if (a <= eps) {
    t = std::clamp(f / e, btScalar(0), btScalar(1));
  } else {
    btScalar c = d1.dot(r);
    if (e <= eps) {
      s = std::clamp(-c / a, btScalar(0), btScalar(1));
    } else {
      btScalar b = d1.dot(d2), denom = a * e - b * b;
      s = denom > eps ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, btScalar(0), btScalar(1));
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// Prefer the triangle's face over a box face, and faces over edges, unless
// the other is clearly shallower: face contacts are the steady ones for
// something lying on the ground, and this keeps them from flickering.
constexpr btScalar kBoxFaceBias = 0.002f;
constexpr btScalar kEdgeBias = 0.005f;
constexpr btScalar kGroundFaceMin = 0.5f;

class BoxTriangleAlgorithm : public ContactAlgorithm {
 public:
  BoxTriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                       const btCollisionObjectWrapper* box, const btCollisionObjectWrapper* tri)
      : ContactAlgorithm(ci, box, tri, false, ci.m_manifold) {}

  void processCollision(const btCollisionObjectWrapper* box_wrap,
                        const btCollisionObjectWrapper* tri_wrap, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    if (!manifold_ || box_wrap->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE ||
        tri_wrap->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
      return;
    auto* box = static_cast<const btBoxShape*>(box_wrap->getCollisionShape());
    auto* tri = static_cast<const btTriangleShape*>(tri_wrap->getCollisionShape());
    out->setPersistentManifold(manifold_);
    const btTransform& box_pose = box_wrap->getWorldTransform();
    btTransform to_box = box_pose.inverseTimes(tri_wrap->getWorldTransform());
    btVector3 p[3] = {to_box(tri->m_vertices1[0]), to_box(tri->m_vertices1[1]),
                      to_box(tri->m_vertices1[2])};
    // Heightfield triangles are the top of the ground: solid below only.
    const btCollisionShape* parent = tri_wrap->getCollisionObject()->getCollisionShape();
    bool terrain = parent && parent->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
    btVector3 up = to_box.getBasis().getColumn(1);
    BoxTriangleContact contacts[8];
    int n = box_triangle_contacts(box->getHalfExtentsWithMargin(), p, terrain, up,
                                  manifold_->getContactBreakingThreshold(), contacts);
    const btMatrix3x3& basis = box_pose.getBasis();
    for (int i = 0; i < n; ++i)
      add(out, basis * contacts[i].normal, box_pose(contacts[i].point), contacts[i].distance);
    refresh(out);
  }
};

// A sphere and a box of which one is a trigger: one contact while they
// overlap, none otherwise, nothing kept from the step before (so always a
// manifold of its own, cleared each time).
class TriggerSphereBoxAlgorithm : public ContactAlgorithm {
 public:
  TriggerSphereBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                            const btCollisionObjectWrapper* body0,
                            const btCollisionObjectWrapper* body1, bool swapped)
      : ContactAlgorithm(ci, body0, body1, swapped, nullptr) {}

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                        btManifoldResult* out) override {
    if (!manifold_) return;
    auto [sphere_wrap, box_wrap] = ordered(body0, body1);
    auto* sphere = static_cast<const btSphereShape*>(sphere_wrap->getCollisionShape());
    auto* box = static_cast<const btBoxShape*>(box_wrap->getCollisionShape());
    out->setPersistentManifold(manifold_);
    manifold_->clearManifold();
    const btTransform& pose = box_wrap->getWorldTransform();
    btVector3 c = pose.invXform(sphere_wrap->getWorldTransform().getOrigin());
    const btVector3 half = box->getHalfExtentsWithMargin();
    btVector3 q(std::clamp(c.x(), -half.x(), half.x()), std::clamp(c.y(), -half.y(), half.y()),
                std::clamp(c.z(), -half.z(), half.z()));
    btScalar gap = (c - q).length() - sphere->getRadius();
    if (gap > 0) return;
    // The normal does not matter to a trigger; from the box toward the ball.
    btVector3 n = c - q;
    n = n.length2() > 1e-12f ? n.normalized() : btVector3(0, 1, 0);
    add(out, pose.getBasis() * n, pose(q), gap);
  }
};

}  // namespace

btCollisionAlgorithm* TriggerSphereBoxCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  auto trigger = [](const btCollisionObjectWrapper* w) {
    return !w->getCollisionObject()->hasContactResponse();
  };
  if (!trigger(body0) && !trigger(body1))
    return fallback->CreateCollisionAlgorithm(ci, body0, body1);
  return make_algorithm<TriggerSphereBoxAlgorithm>(ci, body0, body1, m_swapped);
}

btCollisionAlgorithm* BoxTriangleCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* box,
    const btCollisionObjectWrapper* tri) {
  return make_algorithm<BoxTriangleAlgorithm>(ci, box, tri);
}

int box_triangle_contacts(const btVector3& half, const btVector3 tri[3], bool one_sided,
                          const btVector3& up, btScalar threshold, BoxTriangleContact out[8]) {
  // 1. The box's faces first: the cheapest test, and the one that drops the
  // triangles beside a box (those under the corners of its bounds).
  btScalar box_face_sep[3][2];  // along +axis, -axis
  for (int k = 0; k < 3; ++k) {
    btScalar hi = std::max({tri[0][k], tri[1][k], tri[2][k]});
    btScalar lo = std::min({tri[0][k], tri[1][k], tri[2][k]});
    box_face_sep[k][0] = -half[k] - hi;
    box_face_sep[k][1] = -half[k] + lo;
    if (box_face_sep[k][0] > threshold || box_face_sep[k][1] > threshold) return 0;
  }

  const btVector3 edge[3] = {tri[1] - tri[0], tri[2] - tri[1], tri[0] - tri[2]};
  btVector3 n = edge[0].cross(tri[2] - tri[0]);
  btScalar area = n.length();
  if (!(area > 1e-12f)) return 0;
  n /= area;
  // The normal points from the triangle toward the box: the ground's up side
  // for terrain, the side the box's centre is on otherwise.
  if (one_sided ? n.dot(up) < 0 : tri[0].dot(n) > 0) n = -n;

  auto radius = [&](const btVector3& l) {
    return std::fabs(l.x()) * half.x() + std::fabs(l.y()) * half.y() + std::fabs(l.z()) * half.z();
  };
  // Solid terrain never pushes a box down into itself; such an axis still
  // proves a gap but is not a contact normal.
  auto may_push = [&](const btVector3& l) { return !one_sided || l.dot(n) > -0.01f; };

  // 2. The triangle's face.
  btScalar face_sep = -radius(n) - tri[0].dot(n);
  if (face_sep > threshold) return 0;

  int box_axis = -1;
  btScalar box_sign = 1, box_sep = -BT_LARGE_FLOAT;
  for (int k = 0; k < 3; ++k)
    for (int side = 0; side < 2; ++side) {
      btScalar s = box_face_sep[k][side];
      btScalar sign = side == 0 ? 1 : -1;
      // The ground pushes a box face only when that face is turned down
      // onto it (of the three axes one always is, by more than 0.57);
      // a side face meeting a triangle it barely overlaps would shove the
      // box sideways off the flat (a sliding crate tipped over on them).
      if (s > box_sep && (!one_sided || sign * n[k] > kGroundFaceMin))
        box_axis = k, box_sign = sign, box_sep = s;
    }

  // 3. Edge against edge. Each axis is a box axis crossed with a triangle
  // edge; the triangle's extent along it gives the gap both ways.
  int edge_box = -1, edge_tri = -1;
  btVector3 edge_axis(0, 0, 0);
  btScalar edge_sep = -BT_LARGE_FLOAT;
  for (int j = 0; j < 3; ++j) {
    const btVector3& e = edge[j];
    btScalar e_len2 = e.length2();
    for (int k = 0; k < 3; ++k) {
      btVector3 l = k == 0 ? btVector3(0, -e.z(), e.y())
                           : (k == 1 ? btVector3(e.z(), 0, -e.x()) : btVector3(-e.y(), e.x(), 0));
      btScalar len2 = l.length2();
      if (len2 < 1e-10f * e_len2) continue;  // parallel: the face axes cover it
      l *= 1 / std::sqrt(len2);
      btScalar p0 = tri[0].dot(l), p1 = tri[1].dot(l), p2 = tri[2].dot(l);
      btScalar top = std::max({p0, p1, p2}), bottom = std::min({p0, p1, p2});
      btScalar r = radius(l);
      // Along l, then along -l.
      btScalar s = -r - top;
      if (s > threshold) return 0;
      if (s > edge_sep && may_push(l)) edge_box = k, edge_tri = j, edge_axis = l, edge_sep = s;
      s = -r + bottom;
      if (s > threshold) return 0;
      if (s > edge_sep && may_push(-l)) edge_box = k, edge_tri = j, edge_axis = -l, edge_sep = s;
    }
  }

  enum class Pick { Triangle, Box, Edge } pick = Pick::Triangle;
  btScalar best = face_sep;
  if (box_axis >= 0 && box_sep > face_sep + kBoxFaceBias) pick = Pick::Box, best = box_sep;
  if (edge_box >= 0 && edge_sep > best + kEdgeBias) pick = Pick::Edge;

  int count = 0;
  Poly a, b;
  if (pick == Pick::Triangle) {
    // The box face turned most toward the triangle, cut to the triangle's
    // outline; each corner left is a contact on the triangle's plane.
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(n[i]) > std::fabs(n[k])) k = i;
    int u = (k + 1) % 3, v = (k + 2) % 3;
    btScalar face = n[k] > 0 ? -half[k] : half[k];
    const btScalar su[4] = {1, -1, -1, 1}, sv[4] = {1, 1, -1, -1};
    a.n = 4;
    for (int i = 0; i < 4; ++i) {
      a.p[i].setZero();
      a.p[i][k] = face;
      a.p[i][u] = su[i] * half[u];
      a.p[i][v] = sv[i] * half[v];
    }
    Poly* cur = &a;
    Poly* next = &b;
    for (int j = 0; j < 3 && cur->n > 0; ++j) {
      btVector3 inward = n.cross(edge[j]);
      if (inward.dot(tri[(j + 2) % 3] - tri[j]) < 0) inward = -inward;
      clip(*cur, tri[j], inward, *next);
      std::swap(cur, next);
    }
    for (int i = 0; i < cur->n && count < 8; ++i) {
      btScalar d = (cur->p[i] - tri[0]).dot(n);
      if (d <= threshold) out[count++] = {n, cur->p[i] - n * d, d, -1};
    }
  } else if (pick == Pick::Box) {
    // The triangle cut to the box face it presses on.
    int k = box_axis, u = (k + 1) % 3, v = (k + 2) % 3;
    a.n = 3;
    for (int i = 0; i < 3; ++i) a.p[i] = tri[i];
    Poly* cur = &a;
    Poly* next = &b;
    for (int axis : {u, v}) {
      for (btScalar sign : {btScalar(1), btScalar(-1)}) {
        btVector3 o(0, 0, 0), m(0, 0, 0);
        o[axis] = sign * half[axis];
        m[axis] = -sign;
        clip(*cur, o, m, *next);
        std::swap(cur, next);
      }
    }
    btVector3 l(0, 0, 0);
    l[k] = box_sign;
    for (int i = 0; i < cur->n && count < 8; ++i) {
      btScalar d = -half[k] - box_sign * cur->p[i][k];
      if (d <= threshold) out[count++] = {l, cur->p[i], d, -1};
    }
  } else {
    // The box edge along edge_box nearest the triangle against its edge.
    btVector3 c(0, 0, 0);
    for (int m = 0; m < 3; ++m)
      if (m != edge_box) c[m] = edge_axis[m] > 0 ? -half[m] : half[m];
    btVector3 c0 = c, c1 = c;
    c0[edge_box] = -half[edge_box];
    c1[edge_box] = half[edge_box];
    btVector3 on_box, on_tri;
    closest_on_segments(c0, c1, tri[edge_tri], tri[(edge_tri + 1) % 3], on_box, on_tri);
    btScalar d = (on_box - on_tri).dot(edge_axis);
    if (d <= threshold) out[count++] = {edge_axis, on_tri, d, edge_tri};
  }
  return count;
}

}  // namespace eng::detail
