#pragma once

#include <memory>

namespace kp {

// Shared between an engine object and every handle to it; cleared the moment the
// object is destroyed (deferred destruction included), so handles test absent at once.
struct LifeToken {
  bool alive = true;
};

// Base of everything a handle can point at: scene objects and components.
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { life_->alive = false; }

  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }
  // Engine use: empties every handle at once (destruction has begun).
  void MarkDead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

}  // namespace kp
