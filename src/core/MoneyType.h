#pragma once

#include <array>
#include <cstdint>

#include "platform/scene/FieldTraits.h"

namespace kp {

// The two currencies. Money operations accept any other value and change nothing.
enum class MoneyType : std::int32_t { MainCurrency = 0, SecondoryCurrency = 1 };
constexpr std::array<EnumName<MoneyType>, 2> EnumNames(MoneyType) {
  return {{{"MainCurrency", MoneyType::MainCurrency}, {"SecondoryCurrency", MoneyType::SecondoryCurrency}}};
}

}  // namespace kp
