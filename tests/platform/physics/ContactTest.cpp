/*
 * Drives the physics world through a harness and checks which contact and trigger callbacks
 * objects receive, and how often. Each test builds a small scene, puts a ContactLog on the objects
 * whose callbacks matter, runs fixed steps of 0.02 s, then reads the log's counts and first
 * entries beside the resulting positions. Helper components move bodies and triggers during the
 * run, or destroy what they touch from inside a callback. Layer tests replace the fixture's world
 * with one that has an authored ignore pair. Components must be in place before the steps that
 * raise the callbacks, since a log holds only what it heard.
 */
#include "PhysicsFixture.h"
#include "platform/engine/Engine.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace kp::testing {
namespace {

// Moves its kinematic body by MovePosition at a constant velocity every step.
class Mover : public Component {
 public:
  Vec3 velocity;
  void FixedUpdate() override {
    auto* rb = GetComponent<Rigidbody>();
    // The target is measured from the body's current position, so the body advances velocity times
    // the step: at 2 units/s and 0.02 s that is 0.04 units each time.
    rb->MovePosition(rb->position() + velocity * time().deltaTime());
  }
};

// Writes its transform every frame, as code or an animation would.
class Slider : public Component {
 public:
  Vec3 velocity;
  // Goes straight to the transform and not through a body, so physics has to notice the new pose
  // by itself.
  void Update() override { transform()->SetPosition(transform()->position() + velocity * time().deltaTime()); }
};

// Builds a box trigger without a Rigidbody, which makes it a static collider. Callers add the
// mover or log they need to the returned object.
SceneObject* Trigger(Harness& h, const std::string& name, Vec3 position, Vec3 size) {
  SceneObject* o = h.Create(name);
  o->transform()->SetPosition(position);
  auto* c = o->AddComponent<BoxCollider>();
  c->size = size;
  c->isTrigger = true;
  return o;
}

// The unit box falls 1.5 units, from centre height 2 to 0.5, which takes about 0.55 s. That leaves
// over 0.9 s of the run, some 47 steps, for "stay" calls, so the bound of 20 has ample room.
TEST_F(PhysicsTest, ContactsEnterOnceStayWhileTouchingAndExitWhenApart) {
  SceneObject* floor = Floor();
  auto* floorLog = floor->AddComponent<ContactLog>();
  Rigidbody* box = DynamicBox("Box", {0, 2, 0});
  auto* boxLog = box->gameObject()->AddComponent<ContactLog>();
  h.RunSeconds(1.5);
  // Asserted and not just expected, because the entry found by First is dereferenced below.
  ASSERT_EQ(boxLog->Count("enter"), 1);
  EXPECT_EQ(floorLog->Count("enter", "Box"), 1);
  EXPECT_GT(boxLog->Count("stay"), 20);
  EXPECT_EQ(boxLog->Count("exit"), 0);

  const auto* enter = boxLog->First("enter");
  EXPECT_EQ(enter->other, "Floor");
  ASSERT_FALSE(enter->contacts.empty());
  // From the floor toward the box, on the floor's surface.
  ExpectNear(enter->contacts[0].normal, Vec3::up, 1e-3f);
  EXPECT_NEAR(enter->contacts[0].point.y, 0.0f, 0.02f);
  // Contacts are ordered by rising separation, so index 0, used above, is the deepest one. A
  // single contact makes no comparison here.
  for (size_t i = 1; i < enter->contacts.size(); ++i)
    EXPECT_LE(enter->contacts[i - 1].separation, enter->contacts[i].separation);
  // The box was falling onto a resting floor: about sqrt(2 g 1.5) downward.
  EXPECT_LT(enter->relativeVelocity.y, -4.5f);
  // The floor hears the same contact from its own side: the normal and the relative velocity both
  // change sign.
  const auto* floorEnter = floorLog->First("enter");
  ExpectNear(floorEnter->contacts[0].normal, Vec3::down, 1e-3f);
  EXPECT_NEAR(floorEnter->relativeVelocity.y, -enter->relativeVelocity.y, 1e-5f);

  // Lifts the box clear in one jump. In two steps it falls only about 0.01 units from there, so it
  // cannot touch the floor again before the exits are counted.
  box->SetPosition({0, 3, 0});
  Steps(2);
  EXPECT_EQ(boxLog->Count("exit", "Floor"), 1);
  EXPECT_EQ(floorLog->Count("exit", "Box"), 1);
}

// Body has the Rigidbody but no collider, and its child Blade has the collider but no body. Giving
// the three objects different layers shows which of them each side is told about.
TEST_F(PhysicsTest, CallbacksReachTheColliderObjectAndTheBodyObjectWithTheTouchedObject) {
  h.engine().layers().AddTag("Blade");
  SceneObject* floor = Floor();
  floor->SetLayer(9);
  auto* floorLog = floor->AddComponent<ContactLog>();
  SceneObject* body = Object("Body", {0, 1, 0});
  body->SetLayer(3);
  auto* rb = body->AddComponent<Rigidbody>();
  SceneObject* blade = Object("Blade", {0, 0.5f, 0}, body->transform());
  blade->SetLayer(7);
  blade->SetTag("Blade");
  blade->AddComponent<BoxCollider>()->size = {0.5f, 0.2f, 0.5f};
  auto* bodyLog = body->AddComponent<ContactLog>();
  auto* bladeLog = blade->AddComponent<ContactLog>();
  bladeLog->SetEnabled(false);  // disabled components still hear contacts
  h.RunSeconds(1);

  EXPECT_EQ(bodyLog->Count("enter", "Floor"), 1);
  EXPECT_EQ(bladeLog->Count("enter", "Floor"), 1);
  // The floor gets one call for the pair, although both the blade and its body hear it. The entry
  // names the collider's object, Blade on layer 7, and not the body's object on layer 3; the body
  // is given separately.
  ASSERT_EQ(floorLog->Count("enter"), 1);
  const auto* e = floorLog->First("enter");
  EXPECT_EQ(e->other, "Blade");
  EXPECT_EQ(e->otherLayer, 7);
  EXPECT_EQ(e->otherTag, "Blade");
  EXPECT_EQ(e->otherBody, rb);
  EXPECT_EQ(bodyLog->First("enter")->otherLayer, 9);
  // The floor has no Rigidbody, so the body reported for it is null.
  EXPECT_EQ(bodyLog->First("enter")->otherBody, nullptr);
}

// The pusher covers 5 units in 2.5 s, from x -3 to 2. The volume spans x -1.75 to -1.25 and the
// pusher reaches 0.5 to each side, so they overlap while its centre goes from -2.25 to -0.75: one
// enter and one exit. It meets the box later, at about x -1.
TEST_F(PhysicsTest, KinematicMovePositionPushesBoxesAndEntersTriggersOnTheWay) {
  Floor();
  Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0});
  SceneObject* volume = Trigger(h, "Volume", {-1.5f, 0.5f, 0}, {0.5f, 1, 2});
  auto* volumeLog = volume->AddComponent<ContactLog>();
  // At height 0.55 its underside is 0.05 above the floor, so it slides along without touching it.
  Rigidbody* pusher = DynamicBox("Pusher", {-3, 0.55f, 0}, {1, 1, 1});
  pusher->isKinematic = true;
  pusher->gameObject()->AddComponent<Mover>()->velocity = {2, 0, 0};
  auto* pusherLog = pusher->gameObject()->AddComponent<ContactLog>();
  auto* boxLog = box->gameObject()->AddComponent<ContactLog>();
  h.RunSeconds(2.5);

  EXPECT_NEAR(pusher->transform()->position().x, 2.0f, 0.05f);
  EXPECT_GT(box->transform()->position().x, 1.5f);
  EXPECT_EQ(volumeLog->Count("trigger-enter", "Pusher"), 1);
  EXPECT_EQ(pusherLog->Count("trigger-enter", "Volume"), 1);
  EXPECT_EQ(volumeLog->Count("trigger-exit", "Pusher"), 1);
  EXPECT_EQ(boxLog->Count("enter", "Pusher"), 1);
  EXPECT_EQ(pusherLog->Count("enter", "Box"), 1);
  // The volume is not solid: nothing collided with it.
  EXPECT_EQ(pusherLog->Count("enter", "Volume"), 0);
}

TEST_F(PhysicsTest, TriggersMovedByTweensAndByCodeEnterOnSleepingBodies) {
  Floor();
  Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0});
  auto* boxLog = box->gameObject()->AddComponent<ContactLog>();
  // The box has to be asleep before either trigger starts to move, or the test would say nothing
  // about sleeping bodies.
  ASSERT_TRUE(h.RunUntil([&] { return box->IsSleeping(); }, 5));

  SceneObject* tweened = Trigger(h, "Tweened", {0, 0.5f, -5}, {1, 1, 1});
  auto* tweenedLog = tweened->AddComponent<ContactLog>();
  // Ends on the box and stays there, while the slid trigger below passes through z 0 after 0.5 s
  // and goes on to about -5. The two triggers therefore cross each other as well as the box.
  TweenMove(h.engine().tweens(), *tweened->transform(), {0, 0.5f, 0}, 0.5f);
  SceneObject* slid = Trigger(h, "Slid", {0, 0.5f, 5}, {1, 1, 1});
  slid->AddComponent<Slider>()->velocity = {0, 0, -10};
  auto* slidLog = slid->AddComponent<ContactLog>();
  h.RunSeconds(1);

  EXPECT_EQ(tweenedLog->Count("trigger-enter", "Box"), 1);
  EXPECT_EQ(boxLog->Count("trigger-enter", "Tweened"), 1);
  EXPECT_EQ(slidLog->Count("trigger-enter", "Box"), 1);
  EXPECT_EQ(boxLog->Count("trigger-enter", "Slid"), 1);
  // Two static triggers crossing each other raise nothing: neither has a body.
  EXPECT_EQ(tweenedLog->Count("trigger-enter", "Slid"), 0);
  // A trigger never pushes.
  EXPECT_NEAR(box->transform()->position().z, 0.0f, 1e-4f);
}

TEST_F(PhysicsTest, KinematicBodyMovedByATweenPushesAndCollides) {
  Floor();
  Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0});
  auto* boxLog = box->gameObject()->AddComponent<ContactLog>();
  Rigidbody* press = DynamicBox("Press", {0, 3, 0}, {2, 0.5f, 2});
  press->isKinematic = true;
  // The press is 0.5 thick, so at height 1.1 its underside is at 0.85, lower than the box's top at
  // 1. The box is left 0.15 too little room, which is why its height is checked against a range
  // and not an exact value.
  TweenMove(h.engine().tweens(), *press->transform(), {0, 1.1f, 0}, 0.5f);
  h.RunSeconds(1);
  EXPECT_EQ(boxLog->Count("enter", "Press"), 1);
  // Squeezed down against the floor, not passed through.
  EXPECT_LT(box->transform()->position().y, 0.6f);
  EXPECT_GT(box->transform()->position().y, 0.3f);
}

TEST_F(ZeroGravityTest, FastCapsuleHitsSmallSphereOnlyWithContinuousDetection) {
  struct Case {
    CollisionDetectionMode mode;
    bool hits;
  };
  // Without a hit the knife's centre would be at z -2, -0.8, 0.4 and so on. Head and knife overlap
  // only within 0.1 + 0.125 = 0.225 of each other, so checking the poses alone misses, and a hit
  // must come from sweeping the path between them.
  for (Case c : {Case{CollisionDetectionMode::Discrete, false}, Case{CollisionDetectionMode::Continuous, true},
                 Case{CollisionDetectionMode::ContinuousDynamic, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // A 0.2-unit head; a knife-sized capsule at 60 units/s (1.2 units a step),
    // placed so that no step's pose overlaps the head.
    Rigidbody* head = DynamicSphere("Head", {0, 0, 0}, 0.1f, 1.5f);
    SceneObject* knife = Object("Knife", {0, 0, -2.0f});
    auto* capsule = knife->AddComponent<CapsuleCollider>();
    capsule->radius = 0.02f;
    capsule->height = 0.25f;
    // Puts the long axis on z, the line of flight, so the knife reaches 0.125 ahead of its centre.
    capsule->direction = 2;
    auto* rb = knife->AddComponent<Rigidbody>();
    rb->mass = 0.1f;
    rb->collisionDetectionMode = c.mode;
    auto* log = knife->AddComponent<ContactLog>();
    rb->SetVelocity({0, 0, 60});
    Steps(5);
    EXPECT_EQ(log->Count("enter", "Head") == 1, c.hits);
    if (c.hits) {
      EXPECT_LT(knife->transform()->position().z, 0.3f);
      ExpectNear(log->First("enter")->contacts[0].normal, Vec3::back, 0.2f);
    } else {
      // Five steps of 1.2 carry an unhindered knife to about z 4.
      EXPECT_GT(knife->transform()->position().z, 1.0f);
    }
    // Both go at once, so the next mode starts with an empty path.
    h.scene().DestroyImmediate(knife);
    h.scene().DestroyImmediate(head->gameObject());
  }
}

class LayerMatrixTest : public PhysicsTest {
 protected:
  // The layers get their names first because the settings refer to them by name. The old world is
  // released before the new one is built; assigning alone would construct the second while the
  // first still existed on the same engine. This runs before a test creates objects, so they all
  // belong to the new world.
  LayerMatrixTest() {
    h.engine().layers().SetLayerName(8, "Debris");
    h.engine().layers().SetLayerName(9, "Floor");
    PhysicsSettings settings;
    settings.ignoredLayerPairs = {{"Debris", "Floor"}};
    world.reset();
    world = std::make_unique<PhysicsWorld>(h.engine(), settings);
  }
};

TEST_F(LayerMatrixTest, AuthoredMatrixLetsIgnoredLayersPassThrough) {
  EXPECT_TRUE(world->GetIgnoreLayerCollision(8, 9));
  Floor()->SetLayer(9);
  Rigidbody* debris = DynamicBox("Debris", {0, 1, 0});
  debris->gameObject()->SetLayer(8);
  // The control: it keeps the layer it was created with and must still land on the same floor.
  Rigidbody* crate = DynamicBox("Crate", {3, 1, 0});
  auto* debrisLog = debris->gameObject()->AddComponent<ContactLog>();
  h.RunSeconds(1.5);
  EXPECT_LT(debris->transform()->position().y, -2.0f);
  EXPECT_EQ(debrisLog->entries.size(), 0u);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
}

// Tries both ways to end a collision that is already under way: A changes its own layer to one
// that ignores the floor, and B stays on layer 4 while the matrix changes.
TEST_F(LayerMatrixTest, ChangesAtRunTimeDropPairsAlreadyTouching) {
  Floor()->SetLayer(9);
  Rigidbody* a = DynamicBox("A", {0, 0.5f, 0});
  Rigidbody* b = DynamicBox("B", {3, 0.5f, 0});
  b->gameObject()->SetLayer(4);
  h.RunSeconds(0.5);
  ASSERT_NEAR(a->transform()->position().y, 0.5f, 0.02f);
  // A moves to an ignored layer; B's layer stops colliding with the floor.
  a->gameObject()->SetLayer(8);
  world->IgnoreLayerCollision(4, 9);
  // Both have been at rest for half a second. Waking them keeps the test independent of whether
  // they had fallen asleep.
  a->WakeUp();
  b->WakeUp();
  h.RunSeconds(1);
  EXPECT_LT(a->transform()->position().y, -1.0f);
  EXPECT_LT(b->transform()->position().y, -1.0f);
}

TEST_F(LayerMatrixTest, ChildCollidersOfOneBodyKeepTheirOwnLayers) {
  Floor()->SetLayer(9);
  // A body with two feet: one on an ignored layer, one colliding.
  SceneObject* body = Object("Body", {0, 1, 0});
  body->AddComponent<Rigidbody>();
  SceneObject* ghost = Object("GhostFoot", {-1, 0.5f, 0}, body->transform());
  ghost->SetLayer(8);
  ghost->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  SceneObject* solid = Object("SolidFoot", {1, 0.5f, 0}, body->transform());
  solid->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  auto* log = body->AddComponent<ContactLog>();
  h.RunSeconds(2);
  // Tipping can break and renew the contact, so the number of enters is left open.
  EXPECT_GT(log->Count("enter"), 0);
  for (auto& e : log->entries) EXPECT_EQ(e.other, "Floor");
  // Resting on the solid foot only: the body tipped toward the ghost foot's side.
  EXPECT_LT(ghost->transform()->position().y, solid->transform()->position().y - 0.1f);
}

TEST_F(PhysicsTest, DisabledColliderEndsItsContactsWithoutExitAndReentersWhenEnabled) {
  Floor();
  Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0});
  // Never sleeping keeps the body simulated throughout, and without gravity it stays at floor
  // level while its collider is off, so switching the collider on again finds it still touching.
  box->sleepThreshold = 0;
  box->useGravity = false;
  auto* log = box->gameObject()->AddComponent<ContactLog>();
  Steps(5);
  ASSERT_EQ(log->Count("enter"), 1);
  auto* collider = box->GetComponent<BoxCollider>();
  collider->SetEnabled(false);
  Steps(5);
  // Unlike moving apart, disabling reports nothing, so a listener here hears two enters with no
  // exit between them. Code that counts touching objects has to allow for that.
  EXPECT_EQ(log->Count("exit"), 0);
  collider->SetEnabled(true);
  Steps(5);
  EXPECT_EQ(log->Count("enter"), 2);
}

// Destroys the other object in its first contact.
class Destroyer : public Component {
 public:
  bool immediate = false;
  int calls = 0;
  // Needs the touched collider to belong to a Rigidbody, since the body's object is what gets
  // destroyed. In the test below only dynamic boxes reach the floor.
  void OnCollisionEnter(const Collision& c) override {
    ++calls;
    if (immediate)
      scene()->DestroyImmediate(c.collider->attachedRigidbody()->gameObject());
    else
      scene()->Destroy(c.collider->attachedRigidbody()->gameObject());
  }
};

TEST_F(PhysicsTest, CallbacksMayDestroyWhatTheyTouch) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate);
    SceneObject* floor = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    auto* destroyer = floor->AddComponent<Destroyer>();
    destroyer->immediate = immediate;
    // Added after the destroyer, which is thus called first. The expected 0 for immediate
    // destruction depends on this order.
    auto* after = floor->AddComponent<ContactLog>();
    for (int i = 0; i < 3; ++i) {
      // At height 0.49 each box starts 0.01 inside the floor, so all touch it from the start, and
      // 1.5 units between centres keeps the unit boxes apart from each other.
      Rigidbody* rb = DynamicBox("Box" + std::to_string(i), {i * 1.5f, 0.49f, 0});
      rb->gameObject()->AddComponent<ContactLog>();
    }
    Steps(3);
    EXPECT_EQ(destroyer->calls, 3);
    EXPECT_EQ(world->bodyCount(), 0);
    // A deferred destruction still lets the other components hear the contact;
    // one done at once ends it for them.
    EXPECT_EQ(after->Count("enter"), immediate ? 0 : 3);
    h.scene().DestroyImmediate(floor);
  }
}

}  // namespace
}  // namespace kp::testing
