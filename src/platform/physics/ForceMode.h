#pragma once

namespace kp {

// How a force or torque passed to a Rigidbody changes its motion. With mass m
// and fixed step dt, a linear value x changes the velocity by:
//   Force          x * dt / m   (newtons; applied over the next step)
//   Acceleration   x * dt       (units/s²; mass ignored; over the next step)
//   Impulse        x / m        (newton-seconds; at once)
//   VelocityChange x            (units/s; mass ignored; at once)
// Torques follow the same table with the world inertia tensor in place of m
// and radians per second for angular velocity.
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

}  // namespace kp
