#pragma once

#include <cstdint>

// The lifecycle contract of components, in one place.
//
// Creation. When an active object gets a component (or a template or scene is
// instantiated), each component receives Awake and then, if enabled, OnEnable,
// synchronously, in hierarchy order: an object before its children, children in
// order, components in the order they were added. An object instantiated from
// inside another component's Awake gets its own calls at once, before that Awake
// returns. An object that is inactive in the hierarchy gets no calls until it is
// first activated; Awake is called once in a component's life.
//
// Start. Every component gets Start once, after all creation calls of the batch
// that created it and before its first FixedUpdate or Update: pending Starts run
// before the fixed steps of a frame and again before Update. A component that is
// disabled or inactive at that moment stays pending until it is active and enabled.
// Starts run in the order the components were first enabled.
//
// One frame. Poll input -> zero or more fixed steps (each: FixedUpdate of every
// component, physics step, contact and trigger callbacks, routines waiting for the
// fixed step, physics-step tweens) -> pending Starts -> Update -> routines waiting
// on time, a frame or a condition -> tweens (scaled and real time) -> LateUpdate
// -> late tweens -> render -> routines waiting for the end of the frame ->
// deferred destruction -> a pending scene load.
// Components added during an update phase join the next frame's phases.
//
// Enable and disable. SetActive(false) on an object calls OnDisable on every
// enabled, awakened component of it and of its active descendants, and stops
// their routines. SetEnabled(false) on a component does the same for that one
// component: a routine ends when its component is disabled, its object is
// deactivated, or either is destroyed. Tweens are not tied to components; a
// tween on a destroyed target ends silently.
//
// Destruction. Destroy(obj) empties every handle to obj (and its descendants and
// components) at once and stops their update calls and routines; the object
// stays in the scene, visible to scene-wide queries, until the end of the frame,
// where its components get OnDisable (if they were enabled and active) and then
// OnDestroy, children before parents. DestroyImmediate does all of that at once.
// Destroy(obj, seconds) waits that many *scaled* seconds first. Tree changes
// made while a phase walks the components are safe: removed components are
// skipped, added ones wait for the next phase.

namespace kp {

// Which per-frame callbacks a component type overrides, found at compile time
// so that the frame loop only visits components that do something.
enum ComponentCallback : uint32_t {
  kCallsUpdate = 1u << 0,
  kCallsFixedUpdate = 1u << 1,
  kCallsLateUpdate = 1u << 2,
};

}  // namespace kp
