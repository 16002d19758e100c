// Forward probes while the bullet camera follows (follow::followChk), every
// physics step, along this object's forward axis and against every layer,
// each looking for a bullet hit receiver on what it strikes:
//
//   until firstDetecte   2000 m: a receiver sets firstDetecte; anything
//                        else drops the follow
//   once firstDetecte    30 m: a receiver sets runningDetect and destroys
//                        this object; anything else drops the follow
//                        (camDetachChk)
//   once runningDetect   5 m: a receiver sets hitTarget; anything else
//                        drops the follow (camDetachChk)
//
// A probe that strikes nothing changes nothing. Development builds draw
// each as a 20 m line (red, blue, green).
#pragma once

#include "engine/core/component.h"

class bulletRayHit : public eng::Component {
 public:
  bool firstDetecte = false;
  bool runningDetect = false;
  bool hitTarget = false;

 protected:
  void start() override;
  void fixed_update() override;
  // A target within the middle probe: the probing object goes.
  virtual void TargetClose();
};
