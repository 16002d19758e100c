// The "Flesh" animals of the survival hunt: each hit lowers the bar, a hit
// reaction and its recovery, death below 0.05 with its reports, and the body
// removed 7 s later.
#include "game/animals/Health_Bar_Decreas.h"

#include <limits>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/ui/canvas.h"
#include "engine/ui/slider.h"
#include "game/animals/MoveAway_Script.h"
#include "game/animals/Rendom_NevMesh.h"
#include "game/animals/SurvivalReports.h"
#include "kits/animal/animal_fixture.h"

namespace {

// What the survival controller hears, in order.
class Reports : public SurvivalReports {
 public:
  std::vector<std::string> heard;
  void Play_Get_HitSound(const std::string& key) override { heard.push_back("hit " + key); }
  void Update_Hunting_Status(const std::string& name) override { heard.push_back("kill " + name); }
  void Play_DeathSound(const std::string& key) override { heard.push_back("death " + key); }
};

class FleshTest : public test::AnimalTest {
 protected:
  FleshTest() : reports(make("SurvivalLevelsManager").add_component<Reports>()) {}

  // A deer as the survival scenes make one: tagged root with its animator,
  // agent, walkers, and a world-space bar. Its health finds the walkers
  // itself, as it must in a scene.
  Health_Bar_Decreas& deer(bool reacts = true) {
    auto& o = make("GazelleSV");
    o.set_tag("Flesh");
    auto& anim = o.add_component<eng::Animator>();
    for (const char* b : {"walk", "getHit", "idle", "attack"})
      anim.add_parameter(b, eng::ParamType::Bool);
    anim.add_parameter("death", eng::ParamType::Trigger);
    anim.set_bool("walk", true);
    o.add_component<eng::NavMeshAgent>();
    o.add_component<Rendom_NevMesh>();
    o.add_component<MoveAway_Script>();
    auto& bar = make("Bar");
    bar.set_parent(&o);
    bar.add_component<eng::ui::Canvas>().render_mode = eng::ui::RenderMode::World;
    auto& slider = bar.add_component<eng::ui::Slider>();
    slider.set_value(1.0f);
    auto& h = o.add_component<Health_Bar_Decreas>();
    h.slider_bar = &slider;
    h.ObjectName = "Deer";
    h.Get_Hit_Duration = 0.5f;
    h.getHit_Status = reacts;
    return h;
  }
  static void seconds(eng::Engine& e, double s) { e.run_frames(int(s * 60 + 0.5), test::kFrame); }
  void wait(double s) { seconds(engine, s); }

  Reports& reports;
};

TEST_F(FleshTest, AHitReactsForItsDurationAndTheNextReactionWaitsTwoSeconds) {
  Health_Bar_Decreas& h = deer();
  eng::Animator& anim = *h.anim;
  eng::NavMeshAgent& agent = *h.agent;
  frames(1);

  h.HealthStatus();
  EXPECT_FLOAT_EQ(h.slider_bar->value(), 0.75f);
  EXPECT_TRUE(anim.get_bool("getHit"));
  EXPECT_FALSE(anim.get_bool("walk"));
  EXPECT_FALSE(agent.enabled());
  EXPECT_FALSE(h.getHit_);
  EXPECT_FALSE(h.getHit_Status);
  EXPECT_EQ(reports.heard, (std::vector<std::string>{"hit Deer"}));

  wait(0.45);  // the reaction lasts 0.5 s
  EXPECT_TRUE(anim.get_bool("getHit"));
  wait(0.1);
  EXPECT_FALSE(anim.get_bool("getHit"));
  EXPECT_TRUE(agent.enabled());
  EXPECT_TRUE(h.getHit_);

  // Recovering: a hit only lowers the bar.
  h.HealthStatus();
  EXPECT_FLOAT_EQ(h.slider_bar->value(), 0.5f);
  EXPECT_FALSE(anim.get_bool("getHit"));
  EXPECT_EQ(reports.heard.size(), 1u);
  wait(1.95);  // 2 s after the reaction ended
  EXPECT_TRUE(h.getHit_Status);
  h.HealthStatus();
  EXPECT_TRUE(anim.get_bool("getHit"));
  EXPECT_EQ(reports.heard.size(), 2u);
}

TEST_F(FleshTest, AnAnimalLeftUnreactiveNeverReacts) {
  Health_Bar_Decreas& h = deer(/*reacts=*/false);
  frames(1);
  for (int i = 0; i < 3; ++i) {
    h.HealthStatus();
    wait(3.0);
  }
  EXPECT_FALSE(h.anim->get_bool("getHit"));
  EXPECT_TRUE(h.agent->enabled());
  EXPECT_TRUE(reports.heard.empty());
  EXPECT_FLOAT_EQ(h.slider_bar->value(), 0.25f);
}

TEST_F(FleshTest, ItDiesWhenTheBarFallsBelowFiveHundredthsAndReportsTheKill) {
  struct Case {
    float bar;  // before a hit that takes nothing more
    bool dies;
  } const cases[] = {{0.05f, false}, {0.0499f, true}, {0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    reports.heard.clear();
    Health_Bar_Decreas& h = deer(/*reacts=*/false);
    frames(1);
    h.slider_bar->set_value(c.bar);
    h.HealthStatus(0.0f);
    EXPECT_EQ(h.isDie, c.dies);
    EXPECT_EQ(reports.heard.empty(), !c.dies);
  }

  // The default share of a hit kills on the fourth.
  reports.heard.clear();
  Health_Bar_Decreas& h = deer();
  eng::Ref<eng::GameObject> body = &h.game_object();
  eng::Ref<MoveAway_Script> flee = h.game_object().get_component<MoveAway_Script>();
  ASSERT_TRUE(flee);
  frames(1);
  for (int i = 0; i < 4; ++i) h.HealthStatus();
  EXPECT_TRUE(h.isDie);
  EXPECT_EQ(reports.heard, (std::vector<std::string>{"hit Deer", "kill GazelleSV", "death Deer"}));
  EXPECT_FALSE(h.random_Nav->enabled());
  EXPECT_FALSE(h.agent->enabled());
  EXPECT_FALSE(body->get_component_in_children<eng::ui::Canvas>()->enabled());
  EXPECT_TRUE(h.anim->get_trigger("death"));
  EXPECT_FALSE(flee);

  // Dead: further hits change nothing, and the hit reaction that was
  // running does not get the body walking again.
  h.HealthStatus();
  EXPECT_EQ(reports.heard.size(), 3u);
  wait(1.0);
  EXPECT_FALSE(h.agent->enabled());

  wait(5.9);  // 6.9 s after the death
  EXPECT_TRUE(body);
  wait(0.15);
  EXPECT_FALSE(body);
}

TEST_F(FleshTest, AFleeingAnimalShotDeadStopsRunning) {
  Health_Bar_Decreas& h = deer(/*reacts=*/false);
  auto& flee = *h.game_object().get_component<MoveAway_Script>();
  auto& hunter = make("ThirdPersonController (Player)");
  hunter.transform().set_position({4, 0, 0});
  flee.Character_Player = &hunter;
  for (glm::vec3 p : {glm::vec3(-16, 0, -16), glm::vec3(-16, 0, 16), glm::vec3(16, 0, 16)}) {
    auto& point = make("FleePoint");
    point.transform().set_position(p);
    flee.points.emplace_back(point);
  }
  ASSERT_TRUE(run_until([&] { return glm::length(h.agent->velocity()) > 1.0f; }, 3))
      << "it runs from the hunter 4 m off";

  h.HealthStatus(1.0f);
  ASSERT_TRUE(h.isDie);
  frames(1);
  const glm::vec3 fell = h.transform().position();
  wait(3.0);
  EXPECT_FALSE(h.agent->enabled());
  EXPECT_LT(distance_xz(h.transform().position(), fell), 0.05f);
  EXPECT_FALSE(h.game_object().get_component<MoveAway_Script>());
}

TEST_F(FleshTest, ABadShareIsRefusedAndTheSurvivalControllerIsFoundByItself) {
  Health_Bar_Decreas& h = deer();
  frames(1);
  EXPECT_EQ(h.Survival_levelsManager.get(), &reports);
  h.HealthStatus(-0.5f);
  h.HealthStatus(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(h.slider_bar->value(), 1.0f);
  EXPECT_TRUE(reports.heard.empty());
  h.HealthStatus(2.0f);  // a share above the whole bar simply empties it
  EXPECT_FLOAT_EQ(h.slider_bar->value(), 0.0f);
  EXPECT_TRUE(h.isDie);
}

}  // namespace
