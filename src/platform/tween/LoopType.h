#pragma once

namespace kp {

// How a looping tween begins each loop after the first.
//  Restart: jumps back to the start value and plays again.
//  Yoyo: plays backwards on every second loop, so "2 loops" is there and back,
//        and an even number of loops ends on the start value.
//  Incremental: each loop starts where the previous one ended and adds the
//        same change again (3 loops of +1 end at start + 3).
enum class LoopType { Restart, Yoyo, Incremental };

}  // namespace kp
