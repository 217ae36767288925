/*
 * Spawns particles from a shape, ages and moves them, and draws them as camera-facing, flat or
 * stretched quads. Step is the core, reached from LateUpdate once per frame and from Simulate in
 * slices: it moves the living particles first, then runs the emission clock, which creates new
 * ones through EmitOne. Play, Stop and Pause only set the flags and counters that Step reads.
 * Particles are stored in the simulation space, so SimulationToWorld links emission, gravity,
 * bounds and drawing and has to mean the same in all of them.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/DefaultMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"

namespace kp {

namespace {

constexpr float kGravity = 9.81f;

// Equal bounds return the constant without using up a random number, so a fixed setting does not
// shift the sequence for later draws.
float Draw(Random& r, const ParticleRange& range) {
  return range.min == range.max ? range.min : r.Range(range.min, range.max);
}

// Absolute values make a mirrored axis count like a plain one: (2, 2, -2) gives 2, not 0.67.
float AverageScale(Vec3 s) { return (std::fabs(s.x) + std::fabs(s.y) + std::fabs(s.z)) / 3.0f; }

}  // namespace

const Material* ParticleSystem::DefaultMaterial() const { return DefaultMaterials::Particles().get(); }

// Accepts 3 (both bounds 3), [2, 5] or an object. All reading goes into a copy that is stored only
// at the end, so a failed read leaves v as it was. A member missing from an object keeps its
// current value: {"max": 5} over 1..2 gives 1..5.
void FieldTraits<ParticleRange>::Read(FieldReader& r, ParticleRange& v) {
  ParticleRange out = v;
  if (r.kind() == FieldReader::Kind::Number) {
    field::ReadFloat(r, out.min);
    out.max = out.min;
  } else if (r.kind() == FieldReader::Kind::Array) {
    if (r.size() != 2) {
      r.Expected("a number or [min, max]");
      return;
    }
    r.ForEachElement([&](size_t i, FieldReader& e) { field::ReadFloat(e, i == 0 ? out.min : out.max); });
  } else if (r.kind() == FieldReader::Kind::Object) {
    r.ForEachMember([&](std::string_view name, FieldReader& e) {
      if (name == "min") field::ReadFloat(e, out.min);
      else if (name == "max") field::ReadFloat(e, out.max);
      else if (!IsCommentKey(name)) e.Warning("unknown member of a range (min, max)");
    });
  } else {
    r.Expected("a number, [min, max] or {\"min\", \"max\"}");
    return;
  }
  if (!r.failed()) v = out;
}

// A single colour may itself be written as an object, so the presence of "min" is what marks a
// range. Anything else is read as one colour and used for both bounds.
void FieldTraits<ParticleColorRange>::Read(FieldReader& r, ParticleColorRange& v) {
  ParticleColorRange out = v;
  bool range = false;
  if (r.kind() == FieldReader::Kind::Object) {
    r.VisitMember("min", [&](FieldReader&) { range = true; });
  }
  if (range) {
    r.ForEachMember([&](std::string_view name, FieldReader& e) {
      if (name == "min") field::ReadColor(e, out.min);
      else if (name == "max") field::ReadColor(e, out.max);
      else if (!IsCommentKey(name)) e.Warning("unknown member of a colour range (min, max)");
    });
  } else {
    field::ReadColor(r, out.min);
    out.max = out.min;
  }
  if (!r.failed()) v = out;
}

// Each system draws from its own generator, so the numbers one uses do not disturb another's
// sequence.
void ParticleSystem::Awake() { random_.Seed(random().NextUInt64()); }

void ParticleSystem::OnEnable() {
  // Limited to this system, so a parent does not start a child whose own playOnAwake is off.
  if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() { Stop(false, ParticleStopBehavior::StopEmittingAndClear); }

std::vector<ParticleSystem*> ParticleSystem::Systems(bool withChildren) {
  if (!withChildren) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

// A paused system only has its flags flipped back and goes on with its old time, accumulators and
// burst counts. One already playing is left alone, which includes a finished one whose last
// particles still fly. Otherwise a new cycle begins with a newly drawn delay, and particles still
// living are kept.
void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* s : Systems(withChildren)) {
    if (s->paused_) {
      s->paused_ = false;
      s->playing_ = true;
      continue;
    }
    if (s->playing_) continue;
    s->playing_ = true;
    s->emitting_ = true;
    s->time_ = 0;
    s->emitAccumulator_ = 0;
    s->distanceAccumulator_ = 0;
    s->delay_ = Draw(s->random_, s->main.startDelay);
    s->delayed_ = s->delay_ > 0;
    s->lastPosition_ = s->transform()->position();
    s->burstCyclesDone_.assign(s->emission.bursts.size(), 0);
  }
}

// Without the clear, remaining particles live out their time, because Step moves them before it
// looks at playing_.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* s : Systems(withChildren)) {
    s->playing_ = false;
    s->emitting_ = false;
    s->paused_ = false;
    s->time_ = 0;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) s->particles_.clear();
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* s : Systems(withChildren)) {
    // A system with nothing to freeze is skipped, otherwise it would be marked paused and
    // isStopped would turn false. emitting_ stays untouched below, so that Play can resume in the
    // same phase.
    if (!s->playing_ && s->particles_.empty()) continue;
    s->paused_ = true;
    s->playing_ = false;
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* s : Systems(withChildren)) s->particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem* s) { return s->playing_ || !s->particles_.empty(); };
  if (!withChildren) return alive(this);
  for (const ParticleSystem* s : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (alive(s)) return true;
  return false;
}

// At maxParticles the surplus is dropped, not queued. A count of zero or less does nothing.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

// Cuts the time into steps of at most 1/30 s, so 0.05 s runs as 0.033 and 0.017. simulationSpeed
// is not applied here, and a paused system does not advance.
void ParticleSystem::Simulate(float seconds) {
  constexpr float kStep = 1.0f / 30.0f;
  while (seconds > 0) {
    const float dt = std::min(seconds, kStep);
    Step(dt);
    seconds -= dt;
  }
}

void ParticleSystem::LateUpdate() {
  const Clock& clock = Component::time();
  const float dt = main.useUnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime();
  Step(dt * main.simulationSpeed);
}

// Places the shape's own offset, rotation and scale inside the system's transform. The Hierarchy
// and Local modes also scale sizes and speeds by the average axis scale, while Shape scales only
// where particles start.
Mat4 ParticleSystem::EmitterMatrix(float& sizeScale) const {
  const Transform* t = transform();
  Vec3 scale = Vec3::one;
  switch (main.scalingMode) {
    case ParticleScalingMode::Hierarchy:
      scale = t->lossyScale();
      sizeScale = AverageScale(scale);
      break;
    case ParticleScalingMode::Local:
      scale = t->localScale();
      sizeScale = AverageScale(scale);
      break;
    case ParticleScalingMode::Shape:
      scale = t->lossyScale();
      sizeScale = 1;
      break;
  }
  return Mat4::TRS(t->position(), t->rotation(), scale) *
         Mat4::TRS(shape.position, Quat::Euler(shape.rotation), shape.scale);
}

Mat4 ParticleSystem::SimulationToWorld() const {
  if (main.simulationSpace == ParticleSimulationSpace::World) return Mat4::identity;
  const Transform* t = transform();
  Vec3 scale = Vec3::one;
  // Shape mode keeps a scale of one here, since its scale must affect the starting points and not
  // the later motion.
  if (main.scalingMode == ParticleScalingMode::Hierarchy) scale = t->lossyScale();
  else if (main.scalingMode == ParticleScalingMode::Local) scale = t->localScale();
  return Mat4::TRS(t->position(), t->rotation(), scale);
}

// Picks a point and direction in the shape's space, takes them to the world, then stores them in
// the simulation space. Settings drawn here stay with the particle for life, so later changes to
// the start values reach only new particles.
void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
  float sizeScale = 1;
  const Mat4 emitter = EmitterMatrix(sizeScale);
  Vec3 point, dir = Vec3::forward;
  bool worldPoint = false;  // point and dir given in world space already
  if (shape.enabled) {
    const float arc = std::clamp(shape.arc, 0.0f, 360.0f) * Mathf::Deg2Rad;
    switch (shape.shapeType) {
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        point = random_.InsideUnitSphere() * shape.radius;
        // A point almost at the centre has no usable direction, so a random one replaces it.
        dir = point.sqrMagnitude() > 1e-10f ? point.normalized() : random_.OnUnitSphere();
        if (shape.shapeType == ParticleShapeType::Hemisphere) {
          // Folding z to its absolute value maps the back half of the sphere onto the front half.
          point.z = std::fabs(point.z);
          dir.z = std::fabs(dir.z);
        }
        break;
      }
      case ParticleShapeType::Cone: {
        const float a = random_.Range(0.0f, arc);
        // The square root spreads points evenly over the disc: f falls below 0.5 a quarter of the
        // time, which is the inner half's share of the area.
        const float f = std::sqrt(random_.Value());
        const Vec3 radial{std::cos(a), std::sin(a), 0};
        point = radial * (shape.radius * f);
        // The tilt grows with the distance from the axis: at an angle of 30, a particle at the
        // centre flies straight ahead, one halfway out leans 15 degrees and one on the rim 30.
        const float tilt = std::clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * f;
        dir = radial * std::sin(tilt) + Vec3::forward * std::cos(tilt);
        break;
      }
      case ParticleShapeType::Box:
        point = {random_.Range(-0.5f, 0.5f) * shape.boxSize.x, random_.Range(-0.5f, 0.5f) * shape.boxSize.y,
                 random_.Range(-0.5f, 0.5f) * shape.boxSize.z};
        dir = Vec3::forward;
        break;
      case ParticleShapeType::Circle: {
        const float a = random_.Range(0.0f, arc);
        const Vec3 radial{std::cos(a), std::sin(a), 0};
        point = radial * (shape.radius * std::sqrt(random_.Value()));
        dir = radial;
        break;
      }
      case ParticleShapeType::Mesh: {
        Vec3 n;
        if (shape.mesh && shape.mesh->RandomSurfacePoint(random_, point, n)) dir = n;
        break;
      }
      case ParticleShapeType::MeshRenderer: {
        MeshRenderer* r = shape.meshRenderer.get();
        Vec3 p, n;
        if (r && r->mesh && r->mesh->RandomSurfacePoint(random_, p, n)) {
          // The point comes from the other renderer's transform, so worldPoint keeps this system's
          // emitter matrix from being applied on top.
          const Mat4 m = r->transform()->localToWorldMatrix();
          point = m.MultiplyPoint3x4(p);
          dir = m.MultiplyVector(n).normalized();
          worldPoint = true;
        }
        break;
      }
      case ParticleShapeType::SkinnedMeshRenderer: {
        SkinnedMeshRenderer* r = shape.skinnedMeshRenderer.get();
        if (r && r->RandomSurfacePoint(random_, point, dir)) worldPoint = true;
        break;
      }
    }
    if (shape.randomDirectionAmount > 0) {
      const Vec3 mixed = Vec3::LerpUnclamped(dir, random_.OnUnitSphere(), std::clamp(shape.randomDirectionAmount, 0.0f, 1.0f));
      // Two opposite directions mixed half and half cancel out; the old direction is kept then, as
      // there is nothing to normalise.
      if (mixed.sqrMagnitude() > 1e-8f) dir = mixed.normalized();
    }
  }
  Vec3 worldPos = worldPoint ? point : emitter.MultiplyPoint3x4(point);
  Vec3 worldDir = worldPoint ? dir : emitter.MultiplyVector(dir).normalized();
  const float speedScale = main.scalingMode == ParticleScalingMode::Shape ? 1.0f : sizeScale;

  Particle p;
  // The lower limit keeps the age / lifetime division in Collect away from zero.
  p.lifetime = std::max(Draw(random_, main.startLifetime), 1e-3f);
  p.startSize = Draw(random_, main.startSize) * sizeScale;
  p.rotation = Draw(random_, main.startRotation);
  p.angularVelocity = rotationOverLifetime.enabled ? Draw(random_, rotationOverLifetime.angularVelocity) : 0;
  const ParticleColorRange& c = main.startColor;
  // One random number serves all channels, so the result lies on the straight line between the two
  // colours.
  p.startColor = c.min == c.max ? c.min : Color::LerpUnclamped(c.min, c.max, random_.Value());
  const Vec3 worldVelocity = worldDir * (Draw(random_, main.startSpeed) * speedScale);
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    p.position = worldPos;
    p.velocity = worldVelocity;
  } else {
    // Dividing out the system's scale cancels the one in the speed: at a uniform Hierarchy scale
    // of 2, a startSpeed of 5 is 10 in the world and 5 in storage, and drawing doubles it again.
    const Mat4 toLocal = SimulationToWorld().Inverse();
    p.position = toLocal.MultiplyPoint3x4(worldPos);
    p.velocity = toLocal.MultiplyVector(worldVelocity);
  }
  particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
  if (paused_ || dt <= 0) return;

  if (!particles_.empty()) {
    Vec3 gravity{0, -kGravity * main.gravityModifier, 0};
    // Gravity is turned into the local space so that particles fall down in the world however the
    // system is rotated or scaled.
    if (main.simulationSpace == ParticleSimulationSpace::Local)
      gravity = SimulationToWorld().Inverse().MultiplyVector(gravity);
    // Compacts in place: kept never runs ahead of the particle being read, so survivors slide down
    // over expired ones and keep their order.
    size_t kept = 0;
    for (Particle& p : particles_) {
      p.age += dt;
      if (p.age >= p.lifetime) continue;
      p.velocity += gravity * dt;
      p.position += p.velocity * dt;
      p.rotation += p.angularVelocity * dt;
      particles_[kept++] = p;
    }
    particles_.resize(kept);
  }

  if (!playing_) return;
  if (delayed_) {
    delay_ -= dt;
    if (delay_ > 0) return;
    // The time left after the delay goes into the cycle: with 0.02 s to wait and a step of 0.03,
    // emission gets 0.01. Movement during the delay is not counted as distance travelled.
    dt = -delay_;
    delayed_ = false;
    lastPosition_ = transform()->position();
  }
  if (!emitting_) {
    // After the last cycle the system counts as playing until its last particle is gone.
    if (particles_.empty()) playing_ = false;
    return;
  }

  // The minimum also guarantees progress: a looping cycle of zero length would never use up the
  // remaining time below.
  const float duration = std::max(main.duration, 1e-3f);
  float from = time_;
  float remaining = dt;
  // Walks through the step cycle by cycle. With duration 1, time 0.9 and dt 0.3, it covers 0.9 to
  // 1, wraps, then covers 0 to 0.2.
  while (remaining > 0 && emitting_) {
    // Up to the end of the cycle at most; reaching it exactly, whatever the rounding.
    const float step = std::min(remaining, duration - from);
    const float to = step >= duration - from ? duration : from + step;
    remaining -= step;
    if (emission.enabled) {
      // Fractions carry over to later steps and cycles: 10 per second over 0.25 s adds 2.5, which
      // emits two and keeps 0.5.
      emitAccumulator_ += emission.rateOverTime * (to - from);
      while (emitAccumulator_ >= 1) {
        EmitOne();
        emitAccumulator_ -= 1;
      }
      for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const ParticleBurst& b = emission.bursts[i];
        if (burstCyclesDone_.size() <= i) burstCyclesDone_.resize(i + 1, 0);
        int& done = burstCyclesDone_[i];
        // Zero cycles means repeating until the duration ends. The minimum interval keeps the
        // burst time moving forward so that this loop finishes.
        while (b.cycles == 0 || done < b.cycles) {
          const float at = b.time + done * std::max(b.interval, 1e-4f);
          // The window includes from but not to, so a burst exactly on a border between steps
          // fires once, in the later one.
          if (at >= to || at >= duration) break;
          if (at >= from) {
            if (b.probability >= 1 || random_.Value() < b.probability)
              Emit(b.minCount == b.maxCount ? b.minCount : random_.Range(b.minCount, b.maxCount + 1));
          }
          // Counted even when the probability roll fails, so a missed burst is not tried again.
          ++done;
        }
      }
    }
    from = to;
    if (from >= duration) {
      if (main.loop) {
        from = 0;
        burstCyclesDone_.assign(emission.bursts.size(), 0);
      } else {
        emitting_ = false;
      }
    }
  }
  time_ = from;

  if (emission.enabled && emission.rateOverDistance > 0) {
    const Vec3 now = transform()->position();
    // At 2 per unit, a move of 0.75 adds 1.5: one particle now, 0.5 kept. All of them start at the
    // present position, not along the path.
    distanceAccumulator_ += Vec3::Distance(now, lastPosition_) * emission.rateOverDistance;
    while (distanceAccumulator_ >= 1) {
      EmitOne();
      distanceAccumulator_ -= 1;
    }
  }
  // Updated even with distance emission off, so switching it on later does not count the earlier
  // movement.
  lastPosition_ = transform()->position();
  if (!emitting_ && particles_.empty()) playing_ = false;
}

Bounds ParticleSystem::bounds() const {
  const Mat4 m = SimulationToWorld();
  // Starts from the system's position, so with no particles the box is a point there.
  Bounds b(transform()->position(), Vec3::zero);
  float biggest = 0;
  for (const Particle& p : particles_) {
    b.Encapsulate(m.MultiplyPoint3x4(p.position));
    biggest = std::max(biggest, p.startSize);
  }
  b.Expand(biggest * (rendering.renderMode == ParticleRenderMode::StretchedBillboard ? rendering.lengthScale : 1.0f));
  return b;
}

void ParticleSystem::Collect(const RenderView& view, DrawList& out) {
  if (particles_.empty()) return;
  const Bounds b = bounds();
  if (!view.IsVisible(b)) {
    ++out.culled;
    return;
  }
  const Mat4 m = SimulationToWorld();
  out.BeginDynamic(DrawMaterial(0), sortingOrder, b.center);
  for (const Particle& p : particles_) {
    // Stays below 1, because Step removes particles whose age reaches their lifetime.
    const float t = p.age / p.lifetime;
    float size = p.startSize;
    if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(t);
    if (size <= 0) continue;
    Color color = p.startColor;
    if (colorOverLifetime.enabled) color = color * colorOverLifetime.color.Evaluate(t);
    const Vec3 center = m.MultiplyPoint3x4(p.position);
    const float h = size * 0.5f;
    Vec3 right, up;
    switch (rendering.renderMode) {
      case ParticleRenderMode::Billboard:
      case ParticleRenderMode::HorizontalBillboard: {
        const Vec3 r0 = rendering.renderMode == ParticleRenderMode::Billboard ? view.right : Vec3::right;
        const Vec3 u0 = rendering.renderMode == ParticleRenderMode::Billboard ? view.up : Vec3::forward;
        const float a = p.rotation * Mathf::Deg2Rad;
        const float c = std::cos(a), s = std::sin(a);
        // Positive rotation turns the quad clockwise as seen with r0 to the right and u0 up: at 90
        // degrees, right becomes -u0 and up becomes r0.
        right = (r0 * c - u0 * s) * h;
        up = (r0 * s + u0 * c) * h;
        break;
      }
      case ParticleRenderMode::StretchedBillboard: {
        const Vec3 v = m.MultiplyVector(p.velocity);
        const float speed = v.magnitude();
        Vec3 along = speed > 1e-5f ? v / speed : view.up;
        // An orthographic view has a single viewing direction; in perspective it differs for each
        // particle.
        const Vec3 toCamera = view.orthographic ? -view.forward : (view.position - center).normalized();
        Vec3 across = Vec3::Cross(along, toCamera).normalized();
        if (across.sqrMagnitude() == 0) across = view.right;
        right = across * h;
        // Half the length, as the corners lie on both sides of the centre. Size 0.5, lengthScale
        // 2, speed 4 and velocityScale 0.1 give 0.5 * (1 + 0.4) = 0.7.
        up = along * (0.5f * (size * rendering.lengthScale + speed * rendering.velocityScale));
        break;
      }
    }
    const uint32_t v0 = out.AddVertex(DynamicVertex::Make(center - right - up, {0, 0}, color));
    const uint32_t v1 = out.AddVertex(DynamicVertex::Make(center - right + up, {0, 1}, color));
    const uint32_t v2 = out.AddVertex(DynamicVertex::Make(center + right + up, {1, 1}, color));
    const uint32_t v3 = out.AddVertex(DynamicVertex::Make(center + right - up, {1, 0}, color));
    out.AddQuad(v0, v1, v2, v3);
  }
  out.EndDynamic();
}

}  // namespace kp
