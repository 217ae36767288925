#pragma once

#include <initializer_list>
#include <vector>

namespace kp {

// One key of an AnimationCurve. Tangents are slopes (value units per time
// unit); an infinite tangent makes the segment a step that holds the left
// key's value.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time, float value) : time(time), value(value) {}
    constexpr Keyframe(float time, float value, float inTangent, float outTangent)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
};

// How a curve reads outside its key range.
enum class CurveWrapMode { Clamp, Loop, PingPong };

// An authored curve: cubic Hermite segments between keys sorted by time.
// Outside the key range it holds the end values (or repeats, per wrap mode);
// with one key it is that key's value everywhere; with no keys it is 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys may come in any order; they are sorted by time. Of keys sharing a
    // time, the first is kept.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Straight line from (t0,v0) to (t1,v1); a single key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: slow out, slow in.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;

    // Inserts key in time order and returns its index, or -1 (nothing
    // added) when a key already sits at that time.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
    void RemoveKey(int index);
    // Replaces the key at index (re-sorting if its time moved); returns its
    // new index. If another key already holds the new time, the key keeps
    // its old time.
    int MoveKey(int index, Keyframe key);
    void SetKeys(std::vector<Keyframe> keys);

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const;

    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

private:
    float EvaluateInRange(float time) const;

    std::vector<Keyframe> keys_;
};

}  // namespace kp
