#pragma once

#include <functional>

#include "platform/tween/Tween.h"

namespace kp {

// A timeline of tweens and callbacks that plays as one tween: it has its own
// delay, loops, ease (Linear unless set), time scale, update mode, callbacks and
// link, all working as for a tween.
//
// Building. Items are placed on the timeline while the sequence has not started;
// later changes are refused. A placed tween (or sequence) is owned by the
// sequence from then on: its own delay shifts its place, its loops must be
// finite (endless ones are played once, with a warning), it cannot be speed
// based, and its update mode and time scale are ignored. Its handle may still
// Kill it (it then stops being played while the timeline runs on) but not
// Complete, pause or reconfigure it.
//
// Playing. A nested tween starts - and reads its start value - when the playhead
// first reaches it, so a move appended after another begins where the first
// ended. Its OnUpdate, OnStepComplete and OnComplete fire as the playhead drives
// it. A callback on the timeline fires each time the playhead reaches or passes
// its time: once per Restart loop, and on a Yoyo loop once per direction (a
// turning point counts once). Complete() puts every nested tween at its final
// value without nested or timeline callbacks, then fires the sequence's own.
// When the sequence ends, nested tweens end with it (their OnKill fires unless the
// sequence ended silently). A nested tween whose link dies drops out silently.
class Sequence : public TweenHandle<Sequence> {
 public:
  Sequence() = default;
  Sequence(TweenManager* manager, uint32_t id, uint32_t generation) : TweenHandle(manager, id, generation) {}

  // Places the tween at the current end of the timeline.
  Sequence& Append(const Tween& tween);
  Sequence& Append(const Sequence& sequence);
  // Places the tween at the same time as the one appended, inserted or joined last.
  Sequence& Join(const Tween& tween);
  Sequence& Join(const Sequence& sequence);
  // Places the tween at `seconds` from the start of the timeline; the timeline
  // grows to hold it.
  Sequence& Insert(float seconds, const Tween& tween);
  Sequence& Insert(float seconds, const Sequence& sequence);
  // Empty time at the end.
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float seconds, std::function<void()> callback);

  // Length of one loop of the timeline so far, seconds.
  float TimelineLength() const;

  Tween AsTween() const { return Tween(manager_, id_, generation_); }
};

extern template class TweenHandle<Sequence>;

// A new, empty sequence; build it before the next update of its clock.
Sequence CreateSequence(TweenManager& manager);

}  // namespace kp
