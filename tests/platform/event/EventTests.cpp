/*
 * The tests pin down how an Event delivers a raise to its listeners, above all what happens when a
 * listener changes the event while that raise is still running. Listeners are mostly lambdas that
 * append letters to a string, so one comparison checks both who was called and in which order. A
 * parameterised suite runs one three-listener scenario through a table of changes, and separate
 * tests cover exceptions, destruction of the event and the lifetime of captured state. The last
 * group checks ScopedListener, a movable handle that ties a registration to a scope.
 */
#include "platform/event/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kp {
namespace {

TEST(EventTest, RaiseCallsListenersInOrderWithTheArguments) {
  Event<int, const std::string&> event;
  std::vector<std::string> calls;
  event.Add([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  event.Add([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  EXPECT_EQ(event.Count(), 2u);
  event.Raise(1, "x");
  // The call operator has to behave as Raise does, so it adds "a2y" and "b2y" behind the first
  // pair.
  event(2, "y");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
}

TEST(EventTest, EmptyEventRaisesNothing) {
  Event<int> event;
  EXPECT_TRUE(event.Empty());
  event.Raise(3);
  event.Clear();
  event(4);
  EXPECT_EQ(event.Count(), 0u);
}

TEST(EventTest, ReferenceArgumentsReachTheCaller) {
  Event<int&> event;
  event.Add([](int& total) { total += 2; });
  event.Add([](int& total) { total *= 10; });
  // In order, the listeners give (1 + 2) * 10 = 30. The reverse order would give 12, and a copied
  // argument would leave 1.
  int total = 1;
  event.Raise(total);
  EXPECT_EQ(total, 30);
}

TEST(EventTest, RemoveTakesOutOnlyItsListenerOnce) {
  Event<> event;
  std::string calls;
  const ListenerId a = event.Add([&] { calls += 'a'; });
  const ListenerId b = event.Add([&] { calls += 'b'; });
  EXPECT_NE(a, b);
  EXPECT_TRUE(event.Remove(a));
  EXPECT_FALSE(event.Remove(a));
  // A default-constructed id matches no listener, even while b is registered.
  EXPECT_FALSE(event.Remove(ListenerId{}));
  // Added right after a was removed, when a recycled id would show. With reuse, a caller still
  // holding a could remove c by mistake.
  const ListenerId c = event.Add([&] { calls += 'c'; });
  EXPECT_NE(c, a);  // ids are not reused
  event.Raise();
  EXPECT_EQ(calls, "bc");
  EXPECT_EQ(event.Count(), 2u);
  EXPECT_TRUE(event.Remove(b));
  EXPECT_TRUE(event.Remove(c));
  EXPECT_TRUE(event.Empty());
}

TEST(EventTest, IdsOfOneEventDoNotRemoveAnothersListeners) {
  Event<> first;
  Event<> second;
  int calls = 0;
  const ListenerId id = first.Add([&] { ++calls; });
  second.Add([&] { ++calls; });
  first.Remove(id);
  // Both events issued the same first id; removing from `first` leaves `second`.
  second.Raise();
  EXPECT_EQ(calls, 1);
}

// Listeners A, B, C; B does something to the event while it is raised. The event is
// then raised twice: what each raise calls shows the rule.
struct ChangeDuringRaise {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  // Runs inside B's call. ids holds A, B and C at 0, 1 and 2; calls is passed so that a listener
  // added here can log too.
  std::function<void(Event<>&, std::string& calls, const std::vector<ListenerId>& ids)> action;
  // Everything logged until the outer Raise returns, including calls made by a nested raise.
  const char* firstRaise;
  const char* secondRaise;
};

class EventChangeDuringRaiseTest : public ::testing::TestWithParam<ChangeDuringRaise> {};

TEST_P(EventChangeDuringRaiseTest, FollowsTheRule) {
  const ChangeDuringRaise& change = GetParam();
  Event<> event;
  std::string calls;
  std::vector<ListenerId> ids;
  // Limits the change to B's first call. Without it NestedRaise would recurse without end and Add
  // would register another D on every raise.
  bool acted = false;
  ids.push_back(event.Add([&] { calls += 'A'; }));
  // Captures ids by reference, so by the time B runs it also sees C's id, which is stored only
  // afterwards.
  ids.push_back(event.Add([&] {
    calls += 'B';
    if (!acted) {
      acted = true;
      change.action(event, calls, ids);
    }
  }));
  ids.push_back(event.Add([&] { calls += 'C'; }));

  event.Raise();
  EXPECT_EQ(calls, change.firstRaise);
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, change.secondRaise);
}

// The rules behind the strings: a listener removed before its turn is skipped, one added during a
// raise waits for the next raise, and a nested raise counts as a next raise of its own.
INSTANTIATE_TEST_SUITE_P(
    Rules, EventChangeDuringRaiseTest,
    ::testing::Values(
        ChangeDuringRaise{"RemoveItself", [](Event<>& e, std::string&, auto& ids) { e.Remove(ids[1]); },
                          "ABC", "AC"},
        ChangeDuringRaise{"RemoveOneNotYetCalled",
                          [](Event<>& e, std::string&, auto& ids) { e.Remove(ids[2]); }, "AB", "AB"},
        ChangeDuringRaise{"RemoveOneAlreadyCalled",
                          [](Event<>& e, std::string&, auto& ids) { e.Remove(ids[0]); }, "ABC", "BC"},
        ChangeDuringRaise{"Add",
                          [](Event<>& e, std::string& calls, auto&) {
                            // The capture binds to the test's own string through the parameter, so
                            // D can still write to it in the second raise, after this action has
                            // returned.
                            e.Add([&calls] { calls += 'D'; });
                          },
                          "ABC", "ABCD"},
        ChangeDuringRaise{"Clear", [](Event<>& e, std::string&, auto&) { e.Clear(); }, "AB", ""},
        ChangeDuringRaise{"ClearThenAdd",
                          [](Event<>& e, std::string& calls, auto&) {
                            e.Clear();
                            // Clear has already dropped A, B and C, so the first raise ends after
                            // "AB" and D is alone in the second.
                            e.Add([&calls] { calls += 'D'; });
                          },
                          "AB", "D"},
        ChangeDuringRaise{"AddThenRemoveIt",
                          [](Event<>& e, std::string& calls, auto&) {
                            e.Remove(e.Add([&calls] { calls += 'D'; }));
                          },
                          "ABC", "ABC"},
        ChangeDuringRaise{"NestedRaise", [](Event<>& e, std::string&, auto&) { e.Raise(); },
                          "ABABCC", "ABC"},
        ChangeDuringRaise{"AddThenNestedRaise",
                          [](Event<>& e, std::string& calls, auto&) {
                            e.Add([&calls] { calls += 'D'; });
                            // The outer raise logs AB, this nested one logs ABCD, then the outer
                            // one resumes with C alone, because D was added after it began: "AB" +
                            // "ABCD" + "C".
                            e.Raise();
                          },
                          "ABABCDC", "ABCD"},
        ChangeDuringRaise{"NestedRaiseAfterRemovingLater",
                          [](Event<>& e, std::string&, auto& ids) {
                            e.Remove(ids[2]);
                            // C is gone before this starts, so neither the nested raise nor the
                            // rest of the outer one reaches it: "AB" + "AB".
                            e.Raise();
                          },
                          "ABAB", "AB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventTest, CountDuringRaiseLeavesOutRemovedListeners) {
  Event<> event;
  std::size_t countSeen = 0;
  // Declared before the Add because the listener needs its own id, which is known only once Add
  // has returned.
  ListenerId self;
  self = event.Add([&] {
    event.Remove(self);
    // Read while the raise is still running: the removed listener must not be counted even if its
    // callback is still being kept.
    countSeen = event.Count();
  });
  event.Add([] {});
  event.Raise();
  EXPECT_EQ(countSeen, 1u);
  EXPECT_EQ(event.Count(), 1u);
}

// Sets a flag when the callback holding it is destroyed.
struct DestroyFlag {
  bool* destroyed;
  explicit DestroyFlag(bool* flag) : destroyed(flag) {}
  // A copy points at the same flag, so the first copy to die would set it. The tests share one
  // instance through a shared_ptr, which makes the flag mean that the last owner has gone.
  DestroyFlag(const DestroyFlag& other) = default;
  ~DestroyFlag() {
    if (destroyed != nullptr) {
      *destroyed = true;
    }
  }
};

TEST(EventTest, ListenerThatRemovesItselfFinishesWithItsStateAlive) {
  Event<> event;
  bool destroyed = false;
  bool aliveAfterRemove = false;
  ListenerId id;
  {
    // The inner scope drops the test's own reference, leaving the listener's capture as the owner.
    // The flag then turns true when the event lets go of the callback.
    auto flag = std::make_shared<DestroyFlag>(&destroyed);
    id = event.Add([&, flag] {
      event.Remove(id);
      // Uses captures after the removal, so Remove must not destroy a callback that is still
      // executing.
      aliveAfterRemove = !destroyed;
    });
  }
  EXPECT_FALSE(destroyed);
  event.Raise();
  EXPECT_TRUE(aliveAfterRemove);
  EXPECT_TRUE(destroyed);  // released once the raise is over
}

TEST(EventTest, DestroyingTheEventDuringARaiseStopsIt) {
  // Held by pointer so that a listener can destroy the event from within its own Raise.
  auto event = std::make_unique<Event<>>();
  std::string calls;
  bool destroyed = false;
  bool aliveAfterReset = false;
  event->Add([&] { calls += 'A'; });
  {
    auto flag = std::make_shared<DestroyFlag>(&destroyed);
    event->Add([&, flag] {
      calls += 'B';
      // Both the event and its list of listeners end here, yet this lambda goes on to read its
      // captures. C, next in line, must not be called.
      event.reset();
      aliveAfterReset = !destroyed;
    });
  }
  event->Add([&] { calls += 'C'; });
  event->Raise();
  EXPECT_EQ(calls, "AB");
  EXPECT_TRUE(aliveAfterReset);
  EXPECT_TRUE(destroyed);
}

TEST(EventTest, ThrowingListenerLeavesTheEventConsistent) {
  Event<> event;
  std::string calls;
  ListenerId a;
  a = event.Add([&] {
    calls += 'A';
    // Leaves a removal made in mid-raise behind when B throws, so the unwinding has to finish that
    // work too.
    event.Remove(a);
  });
  event.Add([&] {
    calls += 'B';
    throw std::runtime_error("listener failed");
  });
  event.Add([&] { calls += 'C'; });
  EXPECT_THROW(event.Raise(), std::runtime_error);
  EXPECT_EQ(calls, "AB");
  EXPECT_EQ(event.Count(), 2u);
  // No raise is still in progress: removal now takes effect at once and the next
  // raise runs normally up to the thrower again.
  calls.clear();
  EXPECT_THROW(event.Raise(), std::runtime_error);
  EXPECT_EQ(calls, "B");
}

TEST(ScopedListenerTest, RemovesItsListenerWhenDestroyedOrReset) {
  Event<int> event;
  int sum = 0;
  {
    ScopedListener scoped = event.AddScoped([&](int n) { sum += n; });
    EXPECT_TRUE(scoped.Active());
    event.Raise(1);
  }
  event.Raise(10);
  EXPECT_EQ(sum, 1);
  EXPECT_TRUE(event.Empty());

  ScopedListener scoped = event.AddScoped([&](int n) { sum += n; });
  // Ends the registration before the scope does; the destructor later meets an inactive handle.
  scoped.Reset();
  EXPECT_FALSE(scoped.Active());
  event.Raise(100);
  EXPECT_EQ(sum, 1);
}

TEST(ScopedListenerTest, MoveTransfersOwnershipAndAssignmentDropsTheOldListener) {
  Event<> event;
  std::string calls;
  ScopedListener first = event.AddScoped([&] { calls += '1'; });
  ScopedListener moved = std::move(first);
  first.Reset();  // a moved-from scope owns nothing
  event.Raise();
  EXPECT_EQ(calls, "1");

  // Assignment has to remove listener 1 before its handle is overwritten. Otherwise it would stay
  // registered without an owner and the raise would log "12".
  moved = event.AddScoped([&] { calls += '2'; });
  calls.clear();
  event.Raise();
  EXPECT_EQ(calls, "2");
  EXPECT_EQ(event.Count(), 1u);

  std::vector<ScopedListener> many;
  many.push_back(std::move(moved));
  // Growing the vector may move the first handle to new storage, and that must not end its
  // registration.
  many.push_back(event.AddScoped([&] { calls += '3'; }));
  many.clear();
  EXPECT_TRUE(event.Empty());
}

TEST(ScopedListenerTest, ReleaseLeavesTheListenerRegistered) {
  Event<> event;
  int calls = 0;
  ListenerId id;
  {
    ScopedListener scoped = event.AddScoped([&] { ++calls; });
    // Gives up ownership and hands back the id, so the end of the scope changes nothing and Remove
    // is the way to end the registration.
    id = scoped.Release();
    EXPECT_FALSE(scoped.Active());
  }
  event.Raise();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(event.Remove(id));
}

TEST(ScopedListenerTest, OutlivingTheEventIsHarmless) {
  ScopedListener scoped;
  {
    Event<> event;
    scoped = event.AddScoped([] {});
    EXPECT_TRUE(scoped.Active());
  }
  // Nothing was called on the handle in between, so it must be able to tell by itself that its
  // event has gone.
  EXPECT_FALSE(scoped.Active());
  scoped.Reset();
}

TEST(ScopedListenerTest, DestroyedDuringARaiseBeforeItsTurn) {
  Event<> event;
  std::string calls;
  // Allocated separately so that the first listener can destroy it, and filled in afterwards so
  // that B stands behind that listener in the order.
  auto later = std::make_unique<ScopedListener>();
  event.Add([&] {
    calls += 'A';
    later.reset();
  });
  *later = event.AddScoped([&] { calls += 'B'; });
  event.Raise();
  EXPECT_EQ(calls, "A");
  EXPECT_EQ(event.Count(), 1u);
}

}  // namespace
}  // namespace kp
