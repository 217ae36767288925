/*
 * Keeps world-space lines with an end time, and breaks wire shapes down into such lines through
 * AddLine, so one function applies the enabled switch and the end-time rule. A frame runs Gather,
 * which sets the clock and lets onDraw listeners add lines, then the drawing, then EndFrame, which
 * drops what has expired. Both set now_, from which AddLine counts durations.
 */
#include "platform/render/DebugLines.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/render/RenderSystem.h"

namespace kp {

DebugLines* DebugLines::Of(Engine& engine) {
  RenderSystem* r = engine.GetSystem<RenderSystem>();
  return r ? &r->debugLines : nullptr;
}

void DebugLines::AddLine(Vec3 a, Vec3 b, Color color, float durationSeconds, bool depthTest) {
  if (!enabled) return;
  // Counts from the last Gather or EndFrame: with now_ at 10, a duration of 2 ends at 12. Zero or
  // less ends at now_ itself, so the line is in the next Gather and goes at the EndFrame after it.
  lines_.push_back({a, b, color, depthTest, now_ + std::max(durationSeconds, 0.0f)});
}

void DebugLines::AddWireSphere(Vec3 center, float radius, Color color, bool depthTest) {
  constexpr int kSegments = 24;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kSegments; ++i) {
      const float a0 = Mathf::PI * 2 * i / kSegments;
      const float a1 = Mathf::PI * 2 * (i + 1) / kSegments;
      auto point = [&](float a) {
        const float c = std::cos(a) * radius, s = std::sin(a) * radius;
        if (axis == 0) return center + Vec3{0, c, s};
        if (axis == 1) return center + Vec3{c, 0, s};
        return center + Vec3{c, s, 0};
      };
      AddLine(point(a0), point(a1), color, 0, depthTest);
    }
  }
}

void DebugLines::AddWireBox(Vec3 center, Vec3 h, Quat rotation, Color color, bool depthTest) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose the sign on x, y and z: corner 5 is (+x, -y, +z).
    const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    corners[i] = center + rotation * local;
  }
  // Corners one bit apart share an edge; joining from the clear bit gives each edge once.
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) AddLine(corners[i], corners[i | bit], color, 0, depthTest);
}

void DebugLines::AddWireCapsule(Vec3 center, float radius, float height, Quat rotation, Color color, bool depthTest) {
  // Half the straight part: height 2 and radius 0.5 give 0.5. A height below two radii gives 0, a
  // sphere's outline.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  constexpr int kSegments = 16;
  auto at = [&](Vec3 local) { return center + rotation * local; };
  for (int i = 0; i < kSegments; ++i) {
    const float a0 = Mathf::PI * 2 * i / kSegments, a1 = Mathf::PI * 2 * (i + 1) / kSegments;
    for (float y : {-half, half}) {
      AddLine(at({std::cos(a0) * radius, y, std::sin(a0) * radius}), at({std::cos(a1) * radius, y, std::sin(a1) * radius}),
              color, 0, depthTest);
    }
  }
  for (int side = 0; side < 4; ++side) {
    const float a = Mathf::PI * 0.5f * side;
    const Vec3 d{std::cos(a) * radius, 0, std::sin(a) * radius};
    AddLine(at(d + Vec3{0, -half, 0}), at(d + Vec3{0, half, 0}), color, 0, depthTest);
  }
  // Half circles over each end, in two planes.
  for (int plane = 0; plane < 2; ++plane) {
    for (int end = -1; end <= 1; end += 2) {
      for (int i = 0; i < kSegments / 2; ++i) {
        const float a0 = Mathf::PI * i / (kSegments / 2), a1 = Mathf::PI * (i + 1) / (kSegments / 2);
        auto p = [&](float a) {
          const float h = std::sin(a) * radius * end + half * end;
          const float w = std::cos(a) * radius;
          return plane == 0 ? at({w, h, 0}) : at({0, h, w});
        };
        AddLine(p(a0), p(a1), color, 0, depthTest);
      }
    }
  }
}

const std::vector<DebugLines::Line>& DebugLines::Gather(double now) {
  now_ = now;
  if (enabled) onDraw.Raise(*this);
  return lines_;
}

void DebugLines::EndFrame(double now) {
  now_ = now;
  lines_.erase(std::remove_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.until <= now; }),
               lines_.end());
}

}  // namespace kp
