#pragma once

#include "core/MoneyType.h"

namespace kp {

// What purchases spend through: the game controller implements it.
class ICurrency {
 public:
  virtual ~ICurrency() = default;
  // `sessionMoneys`: what this attempt earned instead of the total.
  virtual int GetMoneys(bool sessionMoneys, MoneyType type) const = 0;
  // `animateTime` > 0 counts the shown amount over that many seconds; otherwise
  // the display is left alone.
  virtual void AddMoneys(int value, MoneyType type, float animateTime) = 0;
  virtual void RemoveMoneys(int value, MoneyType type, float animateTime) = 0;
};

}  // namespace kp
