/*
 * Maps event types to constant strings.
 */
#include "platform/audio/AudioEvent.h"

namespace kp {

const char* AudioEventTypeName(AudioEvent::Type type) {
  switch (type) {
    case AudioEvent::Type::Play:
      return "Play";
    case AudioEvent::Type::PlayOneShot:
      return "PlayOneShot";
    case AudioEvent::Type::Stop:
      return "Stop";
    case AudioEvent::Type::Pause:
      return "Pause";
    case AudioEvent::Type::UnPause:
      return "UnPause";
    case AudioEvent::Type::Finish:
      return "Finish";
  }
  // Reached only by a value outside the enum, such as one made by a cast.
  return "?";
}

}  // namespace kp
