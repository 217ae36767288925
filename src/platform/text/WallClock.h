#pragma once

namespace kp {

// Seconds since 1970-01-01 00:00:00 UTC from the system clock, with the
// fraction. Follows the wall clock: it can jump when the user changes the
// time, so use it for stored dates only, never to measure frame time.
double UnixTimeSeconds();

}  // namespace kp
