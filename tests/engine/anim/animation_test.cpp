// Legacy clips: play / cross-fade / stop, wrap modes, backwards play, and
// clips driving transforms, the active flag and registered component fields.
#include "engine/anim/animation.h"

#include <gmock/gmock.h>

#include "engine/anim/animated_property.h"
#include "engine/ui/image.h"
#include "support/engine_fixture.h"

namespace {

using eng::Animation;
using eng::AnimationClip;
using eng::AnimationCurve;
using eng::ClipChannel;
using eng::PlayMode;
using eng::WrapMode;

// A component with one plain float, there to be written by a clip once the field is registered.
struct CameraMotion : eng::Component {
  float CameraYawAmt = 0.0f;
};

// A 1 s clip moving the object's local x from `from` to `to`.
std::shared_ptr<AnimationClip> slide(std::string name, float from, float to,
                                     WrapMode wrap = WrapMode::Loop) {
  auto c = std::make_shared<AnimationClip>(std::move(name));
  // The empty path means the object that holds the Animation. The curve is linear over one second,
  // so slide(0, 1) read after 15 frames of 1/60 s gives 0.25.
  c->add_curve("", ClipChannel::LocalPositionX, AnimationCurve::linear(0, from, 1, to));
  c->wrap_mode = wrap;
  return c;
}

// Gives each test an object with an empty Animation. gun must stay declared before anim, which is
// built from it; x() reads back what the clips wrote.
class Legacy : public test::EngineTest {
 protected:
  eng::GameObject& gun = make("Gun");
  Animation& anim = gun.add_component<Animation>();
  float x() const { return gun.transform().local_position().x; }
};

TEST_F(Legacy, PlayStopsOthersByDefaultOrOnlyOnItsLayer) {
  anim.add_clip(slide("Ready", 0, 1), "Ready");
  anim.add_clip(slide("Fire", 0, 1), "Fire");
  // Moves Fire off Ready's layer, so StopSameLayer leaves Ready running. The later plain play
  // ignores layers and stops Fire.
  anim.state("Fire")->layer = 1;
  anim.play("Ready");
  anim.play("Fire", PlayMode::StopSameLayer);
  EXPECT_TRUE(anim.is_playing("Ready"));
  EXPECT_TRUE(anim.is_playing("Fire"));
  anim.play("Ready");  // stop all others
  EXPECT_TRUE(anim.is_playing("Ready"));
  EXPECT_FALSE(anim.is_playing("Fire"));
  anim.stop();
  EXPECT_FALSE(anim.is_playing());
  eng::LogCapture log;
  // An unknown clip makes play return false with one warning; asking has_clip adds none.
  EXPECT_FALSE(anim.play("Nope"));
  EXPECT_FALSE(anim.has_clip("Nope"));
  EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
}

TEST_F(Legacy, CrossFadeBlendsWeightsThenStopsTheOldClip) {
  anim.add_clip(slide("Idle", 0, 0), "Idle");
  anim.add_clip(slide("Aim", 10, 10), "Aim");
  anim.play("Idle");
  frames(1);
  anim.cross_fade("Aim", 0.5f);
  // 15 frames are 0.25 s of the 0.5 s fade, so Aim has weight 0.5 and x is halfway between 0 and
  // 10.
  frames(15);  // half of the fade
  EXPECT_NEAR(anim.state("Aim")->weight(), 0.5f, 1e-3);
  EXPECT_NEAR(x(), 5.0f, 1e-2);
  // 31 frames in all, one more than the fade needs, so rounding cannot leave it unfinished.
  frames(16);
  EXPECT_FALSE(anim.is_playing("Idle"));
  EXPECT_NEAR(x(), 10.0f, 1e-3);
}

TEST_F(Legacy, OnceWritesItsEndThenStopsAtZeroClampForeverHolds) {
  anim.add_clip(slide("Pull", 0, 2, WrapMode::Once), "Pull");
  anim.add_clip(slide("Hold", 0, 3, WrapMode::ClampForever), "Hold");
  anim.play("Pull");
  // One frame past the end of the 1 s clip. The end value 2 must be written before the time goes
  // back to zero, or x would stay just short of it.
  frames(61);
  EXPECT_FALSE(anim.is_playing("Pull"));
  EXPECT_FLOAT_EQ(anim.state("Pull")->time(), 0.0f);
  EXPECT_NEAR(x(), 2.0f, 1e-4);
  anim.play("Hold");
  // 1.5 s into a 1 s clip: ClampForever still counts as playing and keeps x at its last value.
  frames(90);
  EXPECT_TRUE(anim.is_playing("Hold"));
  EXPECT_NEAR(x(), 3.0f, 1e-4);
}

TEST_F(Legacy, LoopWrapsAndNegativeSpeedRunsBackFromTheEnd) {
  anim.add_clip(slide("Run", 0, 1), "Run");
  anim.play("Run");
  frames(75);  // 1.25 s
  EXPECT_NEAR(x(), 0.25f, 1e-3);
  auto* s = anim.state("Run");
  s->speed = -2.0f;
  // After the wrap the time is 0.25, and going back 0.5 s from there would cross the start. From
  // the end, 15 frames at speed -2 lead from 1 to 0.5.
  s->set_time(s->length());  // put at its end
  frames(15);                // back by 0.5 s
  EXPECT_NEAR(x(), 0.5f, 1e-3);
  EXPECT_NEAR(s->normalized_time(), 0.5f, 1e-3);
}

TEST_F(Legacy, ClipDrivesAComponentFieldAndAChildActiveFlag) {
  // Ties the two names to the member, so that a clip can find the field by text. The image's
  // color.a is used below without being registered here.
  eng::AnimatedProperty::add<CameraMotion>("CameraMotion", "CameraYawAmt",
                                           &CameraMotion::CameraYawAmt);
  auto& cam = gun.add_component<CameraMotion>();
  auto& flash = make("Flash");
  // The clip finds the child by the path "Flash" below gun, so it has to be parented first.
  flash.set_parent(&gun);
  auto& img = flash.add_component<eng::ui::Image>();
  auto clip = std::make_shared<AnimationClip>("CameraSwitch");
  clip->add_field_curve("", "CameraMotion", "CameraYawAmt", AnimationCurve::linear(0, 0, 1, 4));
  clip->add_field_curve("Flash", "Image", "color.a", AnimationCurve::linear(0, 1, 1, 0));
  clip->add_active_curve("Flash", AnimationCurve::linear(0, 1, 1, 0));
  clip->wrap_mode = WrapMode::Once;
  anim.add_clip(clip, "CameraSwitch");
  anim.play("CameraSwitch");
  frames(15);
  EXPECT_NEAR(cam.CameraYawAmt, 1.0f, 1e-3);
  EXPECT_NEAR(img.color.a, 0.75f, 1e-3);
  EXPECT_TRUE(flash.active_self());
  // 35 frames in, the active curve is at about 0.42 and the child is already off, while at 0.75 it
  // was still on. The flag switches somewhere between, not only at zero.
  frames(20);
  EXPECT_FALSE(flash.active_self());
  // 65 frames in all, past the end: the field keeps the last value, 4, after the clip stops.
  frames(30);
  EXPECT_NEAR(cam.CameraYawAmt, 4.0f, 1e-3);
}

// 60 frames at this scale add up to 0.00001 s of clip time, so x stays near 0.00001, well under
// the limit.
TEST_F(Legacy, TinyTimeScaleNearlyFreezesClips) {
  anim.add_clip(slide("Run", 0, 1), "Run");
  anim.play("Run");
  engine.time().set_time_scale(0.00001f);
  frames(60);
  EXPECT_LT(x(), 1e-4f);
}

}  // namespace
