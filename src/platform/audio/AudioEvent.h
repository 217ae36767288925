#pragma once

#include <cstdint>
#include <string>

namespace kp {

// Something the audio system did to a voice (one playing sound), as backends
// are told it: what a recorder keeps for tests and headless runs.
struct AudioEvent {
  enum class Type { Play, PlayOneShot, Stop, Pause, UnPause, Finish };

  Type type = Type::Play;
  uint64_t voice = 0;  // the voice's id, unique while the system lives
  std::string clip;    // the clip's name
  std::string source;  // the name of the source's object
  // What the voice plays at: the source's volume, the one-shot scale and the
  // mixer's masterVolume (0 when muted); the source's pitch times the mixer's masterPitch.
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  int64_t frame = 0;  // the engine's frame count when it happened
};

const char* AudioEventTypeName(AudioEvent::Type type);

}  // namespace kp
