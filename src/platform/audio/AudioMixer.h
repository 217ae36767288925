#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kp {

// A mix bus with exposed float parameters, read by every source that plays
// through it (a source without its own output plays through the audio
// system's master mixer). Two parameters are always exposed:
//   "masterPitch" (1): multiplies the pitch of every source, kept in [0.01, 10];
//   "masterVolume" (1): multiplies the volume of every source, linear, >= 0.
// Changes reach sounds already playing at the end of the frame. Main thread only.
class AudioMixer {
 public:
  static constexpr std::string_view kMasterPitch = "masterPitch";
  static constexpr std::string_view kMasterVolume = "masterVolume";

  explicit AudioMixer(std::string name = "Master");

  const std::string& name() const { return name_; }

  // Exposes another parameter (or changes the default of one already exposed).
  void ExposeParameter(std::string parameter, float defaultValue);
  // False, with one warning per name, when `parameter` is not exposed; a
  // non-finite value is refused with a warning (and false).
  bool SetFloat(std::string_view parameter, float value);
  // False (and `value` untouched) when `parameter` is not exposed.
  bool GetFloat(std::string_view parameter, float& value) const;
  // Back to its default; false when not exposed.
  bool ClearFloat(std::string_view parameter);

  float pitch() const { return parameters_[0].value; }
  float volume() const { return parameters_[1].value; }

 private:
  struct Parameter {
    std::string name;
    float value = 0;
    float defaultValue = 0;
  };
  Parameter* Find(std::string_view parameter);
  const Parameter* Find(std::string_view parameter) const;
  float Limit(const Parameter& p, float value) const;

  std::string name_;
  // masterPitch first, masterVolume second.
  std::vector<Parameter> parameters_;
  std::vector<std::string> warned_;
};

}  // namespace kp
