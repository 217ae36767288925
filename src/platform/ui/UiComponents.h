#pragma once

namespace kp {

class TypeRegistry;

// Registers every component of the interface (Canvas, RectTransform, Image,
// Text, Button, ...) under its class name for template and scene files.
void RegisterUiComponents(TypeRegistry& registry);

}  // namespace kp
