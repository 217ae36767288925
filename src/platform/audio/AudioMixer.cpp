/*
 * Keeps named float parameters in a vector that is searched by name. The constructor puts
 * masterPitch at index 0 and masterVolume at index 1, and Limit, pitch() and volume() rely on
 * those positions, so new entries may only be appended. SetFloat passes values through Limit
 * before storing them.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"

namespace kp {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  parameters_.push_back({std::string(kMasterPitch), 1, 1});
  parameters_.push_back({std::string(kMasterVolume), 1, 1});
}

AudioMixer::Parameter* AudioMixer::Find(std::string_view parameter) {
  for (Parameter& p : parameters_)
    if (p.name == parameter) return &p;
  return nullptr;
}

const AudioMixer::Parameter* AudioMixer::Find(std::string_view parameter) const {
  for (const Parameter& p : parameters_)
    if (p.name == parameter) return &p;
  return nullptr;
}

// Recognises the master parameters by address, so `p` must refer to an element of parameters_; a
// copy would come back unlimited. A masterPitch of 0 becomes 0.01 and a masterVolume of -1 becomes
// 0.
float AudioMixer::Limit(const Parameter& p, float value) const {
  if (&p == &parameters_[0]) return std::clamp(value, 0.01f, 10.0f);
  if (&p == &parameters_[1]) return std::max(value, 0.0f);
  return value;
}

void AudioMixer::ExposeParameter(std::string parameter, float defaultValue) {
  if (Parameter* p = Find(parameter)) {
    // The current value stays as it is until ClearFloat copies the new default into it.
    p->defaultValue = Limit(*p, defaultValue);
    return;
  }
  parameters_.push_back({std::move(parameter), defaultValue, defaultValue});
}

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
  Parameter* p = Find(parameter);
  if (!p) {
    if (std::find(warned_.begin(), warned_.end(), parameter) == warned_.end()) {
      warned_.emplace_back(parameter);
      LogWarning("audio mixer '{}' exposes no parameter '{}'", name_, parameter);
    }
    return false;
  }
  // Checked before Limit, because std::max(NaN, 0) returns NaN, which would end up in the gain of
  // voices.
  if (!std::isfinite(value)) {
    LogWarning("audio mixer '{}': refused {} for '{}'", name_, value, parameter);
    return false;
  }
  p->value = Limit(*p, value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
  const Parameter* p = Find(parameter);
  if (!p) return false;
  value = p->value;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameter) {
  Parameter* p = Find(parameter);
  if (!p) return false;
  p->value = p->defaultValue;
  return true;
}

}  // namespace kp
