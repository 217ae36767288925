/*
 * Keeps curve keys sorted by time, one per time, and samples them with cubic Hermite
 * interpolation. The constructors and SetKeys establish that order through SortUnique, AddKey
 * inserts at the sorted place and refuses a time already taken, and MoveKey is an erase followed
 * by AddKey. Evaluate depends on the order: it brings an outside time back into the key range by
 * wrap mode, then EvaluateInRange finds the segment by binary search.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/math/Mathf.h"

namespace kp {

namespace {

// The sort has to be stable because unique keeps the first of each run of equal times: values 5
// and then 9, both given at time 1, leave 5.
void SortUnique(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys.erase(std::unique(keys.begin(), keys.end(),
                           [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) { SortUnique(keys_); }

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { SortUnique(keys_); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe{t0, v0}};
    // A Hermite segment whose two tangents equal its slope is a straight line. From (0,0) to (2,4)
    // the slope is 2, and at time 1 the left tangent adds 0.5, the right value 2 and the right
    // tangent -0.5, which gives 2.
    float tangent = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe{t0, v0, 0.0f, tangent}, Keyframe{t1, v1, tangent, 0.0f}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe{t0, v0}};
    return AnimationCurve{Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return Linear(t0, value, t1, value);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (keys_.size() == 1) return keys_.front().value;
    float start = keys_.front().time;
    float end = keys_.back().time;
    float span = end - start;
    if (time < start || time > end) {
        // The two sides wrap independently, so a curve can clamp before its first key and loop
        // after its last.
        CurveWrapMode mode = time < start ? preWrapMode : postWrapMode;
        switch (mode) {
            case CurveWrapMode::Loop: time = start + Mathf::Repeat(time - start, span); break;
            case CurveWrapMode::PingPong: time = start + Mathf::PingPong(time - start, span); break;
            case CurveWrapMode::Clamp:
            default: return time < start ? keys_.front().value : keys_.back().value;
        }
    }
    return EvaluateInRange(time);
}

float AnimationCurve::EvaluateInRange(float time) const {
    // The segment whose right key is the first with a later time.
    auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    if (right == keys_.begin()) return keys_.front().value;
    // Reached at exactly the last key's time, where no later key exists.
    if (right == keys_.end()) return keys_.back().value;
    const Keyframe& k0 = *(right - 1);
    const Keyframe& k1 = *right;
    // An infinite tangent would turn the weighted sum below into infinity or NaN, so steps return
    // before it.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
    // Not zero, because no two keys share a time; the division below relies on that.
    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time) return -1;
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

void AnimationCurve::RemoveKey(int index) {
    assert(index >= 0 && index < length());
    if (index < 0 || index >= length()) return;
    keys_.erase(keys_.begin() + index);
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
    assert(index >= 0 && index < length());
    if (index < 0 || index >= length()) return -1;
    float oldTime = keys_[static_cast<size_t>(index)].time;
    keys_.erase(keys_.begin() + index);
    int added = AddKey(key);
    if (added < 0) {
        // Another key holds that time: the moved key keeps its old time.
        key.time = oldTime;
        // This insert finds its place free, because erasing the key released its old time.
        added = AddKey(key);
    }
    return added;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    SortUnique(keys_);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    assert(index >= 0 && index < length());
    static const Keyframe none{};
    // With asserts compiled out, a bad index yields a default key instead of reading outside the
    // vector.
    if (index < 0 || index >= length()) return none;
    return keys_[static_cast<size_t>(index)];
}

}  // namespace kp
