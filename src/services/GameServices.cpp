/*
 * Looks up the services by type among the engine's systems.
 */
#include "services/GameServices.h"

#include "platform/engine/Engine.h"

namespace kp {

GameServices* GameServices::Of(const Engine& engine) { return engine.GetSystem<GameServices>(); }

}  // namespace kp
