/*
 * Reads the system clock and returns its epoch offset as fractional seconds.
 */
#include "platform/text/WallClock.h"

#include <chrono>

namespace kp {

double UnixTimeSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace kp
