/*
 * Checks ray casts, sphere casts and overlap queries: layer masks, triggers, hit data, result
 * order, range and invalid input. Tests on QueryTest start from two walls on the z axis, the
 * others build their own scene on PhysicsTest. Results are often turned into object names, so that
 * one comparison covers both which colliders were found and in which order. Only the
 * creation-order test advances the simulation; the others query right after building the scene and
 * so depend on new colliders being visible at once.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/log/LogCapture.h"

namespace kp::testing {
namespace {

// Layer 10 becomes 1 << 10 = 1024. The shift is defined for layers 0 to 31 with a 32-bit unsigned
// value.
constexpr LayerMask Bit(int layer) { return 1u << layer; }

// Keeps the order of its input, so comparing the names with an expected list checks the order of
// the results too.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->gameObject()->name());
  return out;
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject()->name());
  return out;
}

// Two walls across the z axis: Near (layer 10) at z = 5 and Far (layer 11) at z = 10.
class QueryTest : public PhysicsTest {
 protected:
  QueryTest() {
    // Both walls are one unit thick, so the faces towards the origin lie at z = 4.5 and z = 9.5,
    // the figures behind the distance checks.
    StaticBox("Near", {0, 0, 5}, {4, 4, 1})->SetLayer(10);
    StaticBox("Far", {0, 0, 10}, {4, 4, 1})->SetLayer(11);
  }
};

// Puts queries with different parameters behind one signature, so that a single loop can run them
// all with the same masks. A nearest-hit query returns a list of one name, or an empty one on a
// miss.
struct MaskCase {
  const char* query;
  std::function<std::vector<std::string>(PhysicsWorld&, LayerMask)> run;
};

TEST_F(QueryTest, EveryQueryHonoursItsLayerMask) {
  // The overlap volumes are centred at z = 7.5, midway between the walls. The sphere of radius 3
  // spans 4.5 to 10.5 and the box with half extent 2.6 spans 4.9 to 10.1, so both reach the near
  // wall (4.5 to 5.5) and the far one (9.5 to 10.5).
  const MaskCase queries[] = {
      {"Raycast",
       [](PhysicsWorld& w, LayerMask m) {
         RaycastHit hit;
         return w.Raycast(Vec3::zero, Vec3::forward, hit, 100, m) ? std::vector<std::string>{hit.collider->gameObject()->name()}
                                                                  : std::vector<std::string>{};
       }},
      {"RaycastAll", [](PhysicsWorld& w, LayerMask m) { return Names(w.RaycastAll(Vec3::zero, Vec3::forward, 100, m)); }},
      {"SphereCast",
       [](PhysicsWorld& w, LayerMask m) {
         RaycastHit hit;
         return w.SphereCast(Vec3::zero, 0.3f, Vec3::forward, hit, 100, m)
                    ? std::vector<std::string>{hit.collider->gameObject()->name()}
                    : std::vector<std::string>{};
       }},
      {"OverlapSphere", [](PhysicsWorld& w, LayerMask m) { return Names(w.OverlapSphere({0, 0, 7.5f}, 3, m)); }},
      {"OverlapBox", [](PhysicsWorld& w, LayerMask m) { return Names(w.OverlapBox({0, 0, 7.5f}, {1, 1, 2.6f}, Quat::identity, m)); }},
  };
  struct Expect {
    LayerMask mask;
    std::vector<std::string> single;  // nearest-hit queries
    std::vector<std::string> many;    // RaycastAll and overlaps
  };
  // No object is on layer 3: added to layer 10 it must change nothing, and alone it must find
  // nothing.
  const Expect expectations[] = {
      {kAllLayers, {"Near"}, {"Near", "Far"}},
      {Bit(11), {"Far"}, {"Far"}},
      {Bit(10) | Bit(3), {"Near"}, {"Near"}},
      {Bit(3), {}, {}},
  };
  for (const MaskCase& q : queries)
    for (const Expect& e : expectations) {
      SCOPED_TRACE(std::string(q.query) + " mask " + std::to_string(e.mask));
      // The expected list is picked by the query's name, so a nearest-hit query that is added or
      // renamed above has to be matched here as well.
      const bool single = std::string(q.query) == "Raycast" || std::string(q.query) == "SphereCast";
      EXPECT_EQ(q.run(*world, e.mask), single ? e.single : e.many);
    }
}

TEST_F(QueryTest, HitsReportPointNormalDistanceAndCollider) {
  RaycastHit hit;
  // Starting at x = 1 tells the contact point apart from the wall's centre, which is at x = 0.
  ASSERT_TRUE(world->Raycast({1, 0, 0}, Vec3::forward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
  ExpectNear(hit.point, {1, 0, 4.5f}, 1e-4f);
  ExpectNear(hit.normal, Vec3::back, 1e-4f);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // A sphere cast reports how far its centre went, and where it touched.
  ASSERT_TRUE(world->SphereCast({1, 0, 0}, 0.5f, Vec3::forward, hit));
  // The face at 4.5 less the radius 0.5 gives 4.0 for the centre, while the touching point stays
  // on the face at 4.5.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  ExpectNear(hit.normal, Vec3::back, 1e-3f);

  auto all = world->RaycastAll({1, 0, 0}, Vec3::forward);
  ASSERT_EQ(Names(all), (std::vector<std::string>{"Near", "Far"}));
  // The far wall's centre at 10 less half its thickness.
  EXPECT_NEAR(all[1].distance, 9.5f, 1e-4f);
}

TEST_F(QueryTest, DefaultCastMaskSkipsIgnoreRaycastLayer) {
  // The veil stands in front of Near on layer 2, which the default mask leaves out, so the name
  // that comes back shows whether the mask let it through.
  StaticBox("Veil", {0, 0, 2}, {4, 4, 0.2f})->SetLayer(2);
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Veil");
}

TEST_F(QueryTest, TriggersAreSeenUnlessIgnored) {
  SceneObject* zone = StaticBox("Zone", {0, 0, 2}, {4, 4, 1});
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  // Each call uses a fresh hit and ignores the return value: a miss leaves the collider null and
  // shows up as an empty name.
  auto nearest = [&](QueryTriggerInteraction q) {
    RaycastHit hit;
    world->Raycast(Vec3::zero, Vec3::forward, hit, 100, kAllLayers, q);
    return hit.collider ? hit.collider->gameObject()->name() : std::string();
  };
  EXPECT_EQ(nearest(QueryTriggerInteraction::UseGlobal), "Zone");
  EXPECT_EQ(nearest(QueryTriggerInteraction::Ignore), "Near");
  // The small sphere lies wholly inside the zone, which spans z = 1.5 to 2.5, so an empty result
  // can come only from the trigger rule.
  EXPECT_EQ(Names(world->OverlapSphere({0, 0, 2}, 0.1f, kAllLayers, QueryTriggerInteraction::Ignore)).size(), 0u);
  // The world-wide setting decides for UseGlobal and for calls that leave the argument out. Ignore
  // skipped the zone while the setting was on, and Collide must still find it now that it is off.
  world->SetQueriesHitTriggers(false);
  EXPECT_EQ(nearest(QueryTriggerInteraction::UseGlobal), "Near");
  EXPECT_EQ(nearest(QueryTriggerInteraction::Collide), "Zone");
  EXPECT_EQ(Names(world->OverlapSphere({0, 0, 2}, 0.1f)).size(), 0u);
  EXPECT_EQ(Names(world->OverlapSphere({0, 0, 2}, 0.1f, kAllLayers, QueryTriggerInteraction::Collide)),
            std::vector<std::string>{"Zone"});
}

TEST_F(QueryTest, CastsLookPastWhatTheyStartIn) {
  // The knife's wall probe: it starts inside the enemy it just hit.
  SceneObject* enemy = Object("Enemy", {0, 0, 3.75f});
  auto* capsule = enemy->AddComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  enemy->SetLayer(19);
  // This point is 0.15 from the capsule's centre and so within its radius of 0.3. The cast sphere
  // of radius 0.1 starts wholly inside as well, since 0.15 + 0.1 = 0.25.
  const Vec3 knife(0, 0, 3.6f);
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(knife, Vec3::forward, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
  ASSERT_TRUE(world->SphereCast(knife, 0.1f, Vec3::forward, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Near");
  // Radius 0.1, length 0.45: a wall whose face is 0.5 away is reached (the
  // centre goes 0.4), one 0.6 away is not.
  ASSERT_TRUE(world->SphereCast({0, 0, 4.0f}, 0.1f, Vec3::forward, hit, 0.45f, Bit(10)));
  EXPECT_NEAR(hit.distance, 0.4f, 1e-3f);
  // Here the centre would have to travel 0.6 - 0.1 = 0.5, more than the 0.45 allowed. The length
  // limits the path of the centre, not how far the sphere's front reaches.
  EXPECT_FALSE(world->SphereCast({0, 0, 3.9f}, 0.1f, Vec3::forward, hit, 0.45f, Bit(10)));
  // Outside the enemy, casts see it as usual.
  ASSERT_TRUE(world->SphereCast({0, 0, 2}, 0.1f, Vec3::forward, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Enemy");
}

TEST_F(QueryTest, UnlimitedCastsReachFarAndStayPrecise) {
  // A layer of its own lets the masked casts pass Near and Far, which stand in the way.
  StaticBox("Distant", {0, 0, 800}, {4, 4, 1})->SetLayer(12);
  const float inf = std::numeric_limits<float>::infinity();
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit, inf, Bit(12)));
  EXPECT_NEAR(hit.distance, 799.5f, 1e-2f);
  ASSERT_TRUE(world->SphereCast(Vec3::zero, 0.2f, Vec3::forward, hit, inf, Bit(12)));
  // The face is at 800 - 0.5 = 799.5, and the centre stops its radius of 0.2 short of it.
  EXPECT_NEAR(hit.distance, 799.3f, 2e-2f);
  EXPECT_FALSE(world->Raycast(Vec3::zero, Vec3::forward, hit, 100, Bit(12)));
  // The near wall through an infinite ray is as exact as through a short one.
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit, inf));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsTest, OverlapsReturnCollidersInCreationOrder) {
  // Created far to near: the result keeps creation order, not distance.
  for (const char* name : {"C", "A", "B"}) StaticBox(name, {0, 0, 0}, {1, 1, 1});
  // The boxes are created at the origin and moved through their transforms, so creation order and
  // position have nothing to do with each other.
  h.scene().Find("C")->transform()->SetPosition({2, 0, 0});
  h.scene().Find("A")->transform()->SetPosition({0.5f, 0, 0});
  h.scene().Find("B")->transform()->SetPosition({-1.5f, 0, 0});
  // Moved transforms reach the queries with a step or an explicit sync. Without this the boxes
  // would still be found where they were created.
  Steps(1);
  // Sorted by distance (0.5, 1.5, 2) or by name the result would be A, B, C, so neither ordering
  // could pass for creation order.
  const std::vector<std::string> expected{"C", "A", "B"};
  EXPECT_EQ(Names(world->OverlapSphere(Vec3::zero, 3)), expected);
  EXPECT_EQ(Names(world->OverlapBox(Vec3::zero, {3, 1, 1})), expected);
  // Order survives moves and disabling; newcomers come last.
  h.scene().Find("A")->GetComponent<BoxCollider>()->SetEnabled(false);
  // Switching a collider off and on again must not send it to the end of the order; that place
  // belongs to D, which is created last.
  h.scene().Find("A")->GetComponent<BoxCollider>()->SetEnabled(true);
  StaticBox("D", {0, 1, 0}, {1, 1, 1});
  EXPECT_EQ(Names(world->OverlapSphere(Vec3::zero, 3)), (std::vector<std::string>{"C", "A", "B", "D"}));
}

TEST_F(PhysicsTest, OverlapBoxTurnsWithItsOrientation) {
  StaticBox("East", {2, 0, 0}, {0.5f, 0.5f, 0.5f});
  StaticBox("North", {0, 0, 2}, {0.5f, 0.5f, 0.5f});
  // The box is given as half extents: 2.5 along x reaches East, which begins at 1.75, while 0.2
  // along z stays clear of North. Turned 90 degrees about the vertical, the long side lies along z
  // and the two results swap.
  EXPECT_EQ(Names(world->OverlapBox(Vec3::zero, {2.5f, 0.2f, 0.2f})), std::vector<std::string>{"East"});
  EXPECT_EQ(Names(world->OverlapBox(Vec3::zero, {2.5f, 0.2f, 0.2f}, Quat::AngleAxis(90, Vec3::up))),
            std::vector<std::string>{"North"});
}

TEST_F(PhysicsTest, OverlapSphereFindsSmallCollidersInsideIt) {
  // The pebble spans x = 0.45 to 0.55, far from the surface of the radius 2 sphere, so a test
  // against that surface alone would miss it.
  StaticBox("Pebble", {0.5f, 0, 0}, {0.1f, 0.1f, 0.1f});
  StaticBox("Outside", {3, 0, 0}, {0.1f, 0.1f, 0.1f});
  EXPECT_EQ(Names(world->OverlapSphere(Vec3::zero, 2)), std::vector<std::string>{"Pebble"});
  // Touching counts; a hair beyond does not.
  EXPECT_EQ(Names(world->OverlapSphere({0.5f, 0.2f, 0}, 0.15f)), std::vector<std::string>{"Pebble"});
  // The pebble's top is at y = 0.05. A sphere centred at 0.2 with radius 0.15 reaches down to
  // exactly that height, while this one ends at 0.3 - 0.2 = 0.1.
  EXPECT_TRUE(world->OverlapSphere({0.5f, 0.3f, 0}, 0.2f).empty());
}

TEST_F(PhysicsTest, QueriesNameTheChildColliderOfACompoundBody) {
  SceneObject* body = Object("Body", {0, 5, 0});
  body->AddComponent<Rigidbody>()->isKinematic = true;
  // The children carry colliders but no body of their own. A hit therefore has to name the child's
  // collider and yet report the Rigidbody of the parent.
  Object("Left", {-1, 5, 0}, body->transform())->AddComponent<SphereCollider>();
  Object("Right", {1, 5, 0}, body->transform())->AddComponent<SphereCollider>();
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast({1, 10, 0}, Vec3::down, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Right");
  EXPECT_EQ(hit.rigidbody(), body->GetComponent<Rigidbody>());
  ASSERT_TRUE(world->Raycast({-1, 10, 0}, Vec3::down, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "Left");
  EXPECT_EQ(Names(world->OverlapSphere({1, 5, 0}, 0.1f)), std::vector<std::string>{"Right"});
}

TEST_F(PhysicsTest, QueriesSeeNewCollidersAtOnceAndMovedOnesAfterASync) {
  SceneObject* wall = StaticBox("Wall", {0, 0, 5}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit));
  wall->transform()->SetPosition({0, 0, 8});
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);  // the last step's place
  // Takes over the moved transform without advancing time. The face is then found at 8 - 0.5 =
  // 7.5.
  world->SyncTransforms();
  ASSERT_TRUE(world->Raycast(Vec3::zero, Vec3::forward, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

TEST_F(QueryTest, BadArgumentsFindNothing) {
  // Has to exist before the first bad call, since the warnings it captures are counted further
  // down.
  LogCapture log(LogCapture::Console::Silence);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RaycastHit hit;
  EXPECT_FALSE(world->Raycast(Vec3::zero, {nan, 0, 1}, hit));
  EXPECT_FALSE(world->Raycast(Vec3::zero, Vec3::zero, hit));
  EXPECT_FALSE(world->Raycast({nan, 0, 0}, Vec3::forward, hit));
  EXPECT_FALSE(world->Raycast(Vec3::zero, Vec3::forward, hit, nan));
  EXPECT_TRUE(world->RaycastAll(Vec3::zero, {0, nan, 1}).empty());
  EXPECT_FALSE(world->SphereCast(Vec3::zero, 0.2f, {nan, nan, nan}, hit));
  EXPECT_FALSE(world->SphereCast(Vec3::zero, -1, Vec3::forward, hit));
  EXPECT_TRUE(world->OverlapSphere({0, 0, nan}, 1).empty());
  EXPECT_TRUE(world->OverlapSphere({0, 0, 5}, -1).empty());
  EXPECT_TRUE(world->OverlapBox({0, 0, 5}, {1, nan, 1}).empty());
  // One hit object is passed to all the failing casts, so a collider written before the input was
  // rejected could show up here.
  EXPECT_EQ(hit.collider, nullptr);
  // Said once, not once per call.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  // A zero-radius sphere cast is a ray cast.
  ASSERT_TRUE(world->SphereCast(Vec3::zero, 0, Vec3::forward, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

}  // namespace
}  // namespace kp::testing
