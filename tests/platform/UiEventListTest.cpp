/*
 * Checks how a listener list behaves when it is raised, when listeners change it during a raise,
 * and when one of them throws. The listeners record or count their calls, and the tests compare
 * that with the expected order or number. The id returned on adding is the handle for removal.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/EventList.h"

namespace {

using Platform::EventList;
using Platform::ListenerId;

TEST(UiEventList, RaisesInOrderAndRemovesById) {
  EventList<int> list;
  std::vector<std::string> calls;
  const ListenerId a = list.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
  list.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
  list.Invoke(1);
  EXPECT_TRUE(list.Remove(a));
  EXPECT_FALSE(list.Remove(a));
  EXPECT_FALSE(list.Remove(0));
  list.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  EXPECT_EQ(list.Count(), 1u);
}

TEST(UiEventList, ChangesWhileRaisingTakeEffectSafely) {
  EventList<> list;
  std::vector<std::string> calls;
  // Captured by reference, because the first listener must see an id that is assigned only after
  // that listener was added.
  ListenerId second = 0;
  list.Add([&] {
    calls.push_back("first");
    list.Remove(second);                          // not called in this raise any more
    list.Add([&] { calls.push_back("added"); });  // waits for the next raise
  });
  second = list.Add([&] { calls.push_back("second"); });
  ListenerId self = 0;
  self = list.Add([&] {
    calls.push_back("once");
    list.Remove(self);  // removing itself while it runs
  });
  list.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "once"}));
  calls.clear();
  list.Invoke();
  // The first listener adds another one on each raise; the newest waits again, so "added" appears
  // once.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(UiEventList, AThrowingListenerLeavesTheListUsable) {
  EventList<> list;
  int after = 0;
  ListenerId thrower = list.Add([] { throw std::runtime_error("listener failed"); });
  list.Add([&] { ++after; });
  EXPECT_THROW(list.Invoke(), std::runtime_error);
  list.Remove(thrower);
  list.Invoke();
  // The throw ends the first raise before the counter is reached, so only the second raise counts.
  EXPECT_EQ(after, 1);
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

}  // namespace
