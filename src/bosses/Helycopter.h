#pragma once

#include <cstdint>
#include <vector>

#include "bosses/TransportType.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class ParticleSystem;
class SceneObject;

// The vehicle that carries the saved hostages away at the end of a normal
// stage: a helicopter, a space ship or a ship. It idles from the start, holds
// the points the hostages run and jump to, and leaves when the last hostage is
// in (RunHelicopter).
class Helycopter : public Component {
 public:
  static inline Handle<Helycopter> instance;

  // --- Authored. ---
  TransportType transportType = TransportType::Helycopter;
  Handle<SceneObject> body;  // the moving hull
  std::vector<Handle<SceneObject>> vanesUp;  // the two main rotors (helicopter)
  Handle<SceneObject> vaneBack;              // the tail rotor (helicopter)
  Handle<SceneObject> parentTpPoints;  // children: where the hostages run to
  Handle<SceneObject> parentHsPoints;  // children: their check points; the second is the jump target
  std::vector<Handle<SceneObject>> lastPoints;  // seats on the ship, taken in order
  int32_t numLastPoint = 0;                     // the next free seat
  Handle<SceneObject> door;                     // the space ship's door
  std::vector<Handle<ParticleSystem>> fireFXs;  // the space ship's engine flames

  // The departure; called by the hostage that gets in last.
  void RunHelicopter();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Describe(FieldList<Helycopter>& f);

 private:
  void Idle();

  bool leaving_ = false;
};

}  // namespace kp
