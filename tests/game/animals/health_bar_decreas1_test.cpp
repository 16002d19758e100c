// Animals that share the common health panel: a fixed step per damage call,
// the delayed hit that strikes back, death at 0.1 and the fade-out, and the
// panel shown for one animal at a time.
#include "game/animals/Health_Bar_Decreas1.h"

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "game/animals/Rendom_NevMesh.h"
#include "kits/animal/animal_fixture.h"

namespace {

// Every animal made here points at one panel, so a slider reading says whose health it is only if
// that animal was the last one shown. The panel starts inactive, with a full slider and a picture
// on two separate children, so the component has to search below the panel to reach them.
class SharedPanelTest : public test::AnimalTest {
 protected:
  SharedPanelTest() : panel(make("CommonHealth")) {
    auto& holder = make("SliderHolder");
    holder.set_parent(&panel);
    slider = &holder.add_component<eng::ui::Slider>();
    slider->set_value(1.0f);
    auto& picture = make("Picture");
    picture.set_parent(&panel);
    image = &picture.add_component<eng::ui::Image>();
    panel.set_active(false);
  }

  struct Options {
    bool agent = true, nav = true, audio = false, anim = true, get_hit = false;
  };
  // Builds an animal whose parts can be left out through the options, so a test can show what
  // happens without an agent, a walker or a voice. A step of 0.25 takes a full bar through 0.75,
  // 0.5 and 0.25.
  Health_Bar_Decreas1& beast(Options opt, std::string name = "Rhino") {
    auto& o = make(name);
    o.set_tag("Animal");
    o.add_component<eng::BoxCollider>();
    if (opt.anim) {
      auto& anim = o.add_component<eng::Animator>();
      for (const char* b : {"walk", "idle", "attack"}) anim.add_parameter(b, eng::ParamType::Bool);
      anim.add_parameter("death", eng::ParamType::Trigger);
    }
    if (opt.agent) o.add_component<eng::NavMeshAgent>();
    if (opt.nav) o.add_component<Rendom_NevMesh>();
    if (opt.audio) o.add_component<eng::AudioSource>();
    auto& skin = make("Skin");
    skin.set_parent(&o);
    // The child carries the fade layer, and the death test expects it to be inactive right after
    // the killing call.
    skin.set_layer(Health_Bar_Decreas1::kFadeLayer);
    auto& h = o.add_component<Health_Bar_Decreas1>();
    h.CommonHealth = &panel;
    h.AnimalImage = std::make_shared<eng::ui::Sprite>();
    h.Healthbarvalue = 0.25f;
    h.IsGetHit = opt.get_hit;
    return h;
  }
  // Rounds to the nearest whole frame at 60 a second, so 2.45 s is 147 frames even if the product
  // comes out slightly low.
  void wait(double s) { frames(int(s * 60 + 0.5)); }

  eng::GameObject& panel;
  eng::ui::Slider* slider = nullptr;
  eng::ui::Image* image = nullptr;
};

TEST_F(SharedPanelTest, EachCallTakesAStepAndTheAnimalDiesAtATenth) {
  Health_Bar_Decreas1& h = beast({});
  eng::Ref<eng::GameObject> body = &h.game_object();
  frames(1);
  ASSERT_EQ(h.CommonHealth_Slider.get(), slider);
  h.CommonHealth_Enable_Dis(true);
  EXPECT_TRUE(panel.active_self());
  EXPECT_EQ(image->sprite, h.AnimalImage);

  // Three steps leave 1.0 - 3 * 0.25 = 0.25, still above the 0.1 limit. The fourth takes the rest,
  // and the tag, collider, walker, agent and panel all change within that same call.
  for (int i = 0; i < 3; ++i) h.Common_Health_by_WildAnimals();
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  EXPECT_FLOAT_EQ(h.TotalHealthValue, 0.25f);
  EXPECT_TRUE(body->compare_tag("Animal"));
  h.Common_Health_by_WildAnimals();  // nothing left: dead
  EXPECT_TRUE(body->compare_tag("Untagged"));
  EXPECT_FALSE(body->get_component<eng::BoxCollider>()->enabled());
  EXPECT_FALSE(body->get_component<Rendom_NevMesh>()->enabled());
  EXPECT_FALSE(h.agent_->enabled());
  EXPECT_FALSE(panel.active_self());
  EXPECT_FALSE(body->find_child("Skin")->active_self());

  // Without its own audio source it lies there 2.5 + 8 s.
  wait(2.45);
  EXPECT_FALSE(h.anim->get_trigger("death"));
  // The waits bracket each moment: 2.45 and 2.55 s around the death trigger, then 10.45 and 10.55
  // s around the body's removal.
  wait(0.1);
  EXPECT_TRUE(h.anim->get_trigger("death"));
  wait(7.9);
  EXPECT_TRUE(body->active_self());
  wait(0.1);
  EXPECT_FALSE(body->active_self());
}

TEST_F(SharedPanelTest, WithItsOwnVoiceItGoesAtOnceAfterTheCry) {
  Options opt;
  opt.audio = true;
  Health_Bar_Decreas1& h = beast(opt);
  frames(1);
  // With 0.2 left, a single step of 0.25 is enough to kill.
  slider->set_value(0.2f);
  h.Common_Health_by_WildAnimals();
  wait(2.45);
  EXPECT_TRUE(h.game_object().active_self());
  wait(0.1);
  EXPECT_FALSE(h.game_object().active_self());
}

TEST_F(SharedPanelTest, TheDelayedHitLandsAfterASecondAndAHalfAndNeedsAnAgent) {
  Options opt;
  opt.get_hit = true;
  Health_Bar_Decreas1& h = beast(opt);
  opt.agent = false;
  Health_Bar_Decreas1& lame = beast(opt, "Hippo");
  frames(1);

  // The one without an agent goes first, while the shared slider is still full, so any drop could
  // only be its own.
  lame.Common_Health_by_WildAnimals();
  wait(2.0);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "no agent: the hit never lands";

  h.Common_Health_by_WildAnimals();
  // The hit is still out at 1.55 s and has landed by 1.65 s, which leaves room for a few frames of
  // scheduling.
  wait(1.55);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  wait(0.1);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  EXPECT_TRUE(h.anim->get_bool("attack"));
  EXPECT_FALSE(h.agent_->enabled());
  wait(2.5);  // strikes back, then walks off and stands
  EXPECT_FALSE(h.anim->get_bool("attack"));
  wait(0.2);
  EXPECT_TRUE(h.anim->get_bool("walk"));
  EXPECT_TRUE(h.agent_->enabled());
  // By now the agent has been off for the strike and on for the walk. It must be off again once
  // the animal stands idle.
  wait(3.0);
  EXPECT_TRUE(h.anim->get_bool("idle"));
  EXPECT_FALSE(h.agent_->enabled());
}

TEST_F(SharedPanelTest, ThePanelKeepsEachAnimalsHealthAndAnEmptyOrDeadOneDealsNothing) {
  Health_Bar_Decreas1& rhino = beast({});
  Health_Bar_Decreas1& buffalo = beast({}, "Buffalo");
  buffalo.AnimalImage = std::make_shared<eng::ui::Sprite>();
  frames(1);

  rhino.CommonHealth_Enable_Dis(true);
  rhino.Common_Health_by_WildAnimals();  // rhino at 0.75
  buffalo.CommonHealth_Enable_Dis(true);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  EXPECT_EQ(image->sprite, buffalo.AnimalImage);
  // Showing the rhino again has to write its own stored 0.75 back to the slider, which held the
  // buffalo's 1.0 a moment ago.
  rhino.CommonHealth_Enable_Dis(true);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);

  // An empty bar is below the death limit too, yet this call must neither lower it nor kill. Only
  // a step that takes something leads to a death here.
  slider->set_value(0.0f);
  rhino.Common_Health_by_WildAnimals();
  EXPECT_FLOAT_EQ(slider->value(), 0.0f);
  EXPECT_TRUE(rhino.game_object().compare_tag("Animal")) << "nothing left to take: no death";

  // The rhino dies; its scene binding firing again must not wear down the
  // buffalo now on the panel.
  slider->set_value(0.11f);
  rhino.Check_HealthStatus();
  EXPECT_TRUE(rhino.game_object().compare_tag("Animal"));
  slider->set_value(0.1f);  // at most a tenth is death
  rhino.Check_HealthStatus();
  EXPECT_TRUE(rhino.game_object().compare_tag("Untagged"));
  buffalo.CommonHealth_Enable_Dis(true);
  rhino.Common_Health_by_WildAnimals();
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  // 0.05 would pass the death test for a living animal. A second death would hide the panel, so
  // the panel staying active proves that nothing ran.
  slider->set_value(0.05f);
  rhino.Check_HealthStatus();  // the rhino dies once: no second fade, the panel stays
  EXPECT_TRUE(panel.active_self());
}

}  // namespace
