#pragma once

#include <cassert>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/math/Gradient.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/NumberFormat.h"

namespace kp {

class Camera;
class Collider;
class ParticleSystem;
class RectTransform;

// Small stateless helpers shared across the game.
struct Utilities {
    Utilities() = delete;

    // Shuffles in place (Fisher-Yates from the end) with a fresh generator
    // seeded from the clock on every call. List is any container with size()
    // and operator[] over swappable elements.
    //
    // A millisecond clock would give two shuffles in the same tick the same
    // seed and so the same order; the seed here comes from a nanosecond clock
    // mixed with a per-call count, so back-to-back shuffles always differ.
    // Clock seeding makes the result irreproducible even in a seeded run: use
    // the overload below with the game's own source where that matters.
    template <typename List>
    static void Shuffle(List& list) {
        Random random(ShuffleSeed());
        Shuffle(list, random);
    }
    template <typename List>
    static void Shuffle(List& list, Random& random) {
        assert(list.size() <= static_cast<size_t>(std::numeric_limits<int>::max()));
        int n = static_cast<int>(list.size());
        while (n > 1) {
            int k = random.Range(0, n);
            --n;
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
    }
    // A fresh seed per call; never the same twice in one process.
    static uint64_t ShuffleSeed();

    // Eases rot toward target as four critically damped springs, one per
    // component, along the shorter arc. deriv is the caller's velocity state
    // (per second), kept tangent to the unit sphere; time is the smoothing
    // time in seconds; deltaTime is this frame's step (a step below the
    // smallest positive float returns rot unchanged).
    static Quat QuaternionSmoothDamp(Quat rot, Quat target, Quat& deriv, float time, float deltaTime);

    // Quadratic Bezier (1-t)^2 p0 + 2t(1-t) c0 + t^2 p1; t is not clamped.
    static Vec3 GetQuadraticCoordinates(Vec3 p0, Vec3 c0, Vec3 p1, float t);
    // Uniform Catmull-Rom between p1 (t = 0) and p2 (t = 1).
    static Vec3 GetCatmullRomPosition(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3);

    // Seconds since 1970-01-01 UTC, with fraction. Callers store it with
    // ToText(double, format) in the device's number format.
    static double GetTimestamp();
    // Seconds from a stored timestamp until now; -1 when the text is no
    // number. A text that fails in format is retried with every "." turned
    // into ",", so a comma device still reads a timestamp written with ".".
    // (The retry cannot help a "." device read a "," timestamp: that is -1.)
    static float SecondsPassedFromTimestamp(const std::string& _timestamp, NumberFormat format = {});

    static bool isVectorHasNaN(Vec3 vec);
    static bool isVectorHasNaN(Vec2 vec);

    // True when s is present and is a 32-bit integer (TryParseInt32).
    static bool IsNumeric(std::string_view s);
    static bool IsNumeric(const char* s);

    // "ST" for 1, "ND" for 2, "RD" for 3, "TH" for anything else (11, 21 too).
    static std::string ReturnIntegerSuffix(int number);

    // A gradient whose keys sit at the key times of a and b (colour keys of
    // a then b unless noColor, then alpha keys of a then b unless noAlpha,
    // duplicates kept), each key the colour Lerp(a(time), b(time), t). Every
    // time yields both a colour key and an alpha key. Gradient keeps at most
    // Gradient::MaxKeys of each.
    static Gradient LerpGradient(const Gradient& a, const Gradient& b, float t, bool noAlpha, bool noColor);

    // True when the collider's closest point to `point` is `point` itself
    // (inside or on the surface). False for a null collider.
    static bool IsInsideCollider(const Collider* c, Vec3 point);

    // Fades the particles' colour over lifetime to transparent over `time`
    // scaled seconds: a tween of t from 0 to 1 sets LerpGradient(g, f, t) on
    // every update, g the gradient at the call and f the same with every
    // alpha key at 0. The tween ends with the system's object.
    static void Fade(ParticleSystem* ps, float time);

    // Places rectToAlign (local position, z = 0) over worldPos as seen by
    // mainCamera, in the space of the rectangle of its root canvas, whose own
    // camera (the interface camera) does the screen-to-rectangle step. The game
    // passes its screen manager's main camera.
    static void AllignRectToWorldPoint(RectTransform* rectToAlign, Vec3 worldPos, const Camera* mainCamera);

    // worldPosition projected with uiCamera and brought into rect's own space
    // (the rect's canvas camera, the same interface camera in the game).
    static Vec2 GetAnchoredPositionFromWorldPoint(const RectTransform* rect, Vec3 worldPosition,
                                                  const Camera* uiCamera);

    // The mean of the objects' world positions; all components NaN for an
    // empty list (callers pass non-empty lists). Null entries are skipped.
    static Vec3 CalculateCenterPoint(const std::vector<SceneObject*>& targets);

    // Copies every authored field T describes from `other` into `comp` and
    // returns `comp`; null unless both are of exactly the same dynamic type.
    // Only described fields are copied: run-time state stays comp's own.
    template <class T>
    static T* GetCopyOf(T* comp, const T* other) {
        if (!comp || !other || typeid(*comp) != typeid(*other)) return nullptr;
        CopyFields(*other, *comp);
        return comp;
    }

    // Adds a new T to `go` (its creation calls run as for any AddComponent,
    // before the copy) and gives it toAdd's authored fields.
    template <class T>
    static T* AddComponent(SceneObject* go, const T* toAdd) {
        if (!go || !toAdd) return nullptr;
        return GetCopyOf(go->AddComponent<T>(), toAdd);
    }
};

}  // namespace kp
