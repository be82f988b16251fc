/*
 * Checks the arithmetic of story counters and the container that holds them by key. SetValue first
 * applies an operator to the 32-bit value, wrapping on overflow, and then the counter's behaviour:
 * u'l' wraps into the range, u'c' clamps to it, and others leave the result. The container tests
 * cover creation, operands that name another counter, redeclaring, failed reads and removal.
 */
#include <limits>

#include "engine/story/Counters.h"
#include "gtest/gtest.h"
#include "platform/Log.h"

using Quillmark::Counters;
using Behavior = Quillmark::Counters::CounterBehavior;

namespace {
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
}  // namespace

TEST(CounterBehavior, OperatorsAndBehaviours) {
  struct Case {
    const char* name;
    Behavior counter;
    int32_t operand;
    char16_t op;
    int32_t expected;
  };
  // The initialisers are value, behaviour, minimum and maximum. The span counts both ends, so 0 to
  // 9 is 10: 2 - 5 = -3 wraps to 7, and 8 + 5 = 13 wraps to 3. It is applied once only, so -20 - 5
  // = -25 becomes -15 and stays below the minimum.
  const Case cases[] = {
      {"minus wraps once by the span", {2, u'l', 0, 9}, 5, u'-', 7},
      {"minus clamps to min", {2, u'c', 0, 9}, 5, u'-', 0},
      {"plus wraps above max", {8, u'l', 0, 9}, 5, u'+', 3},
      {"plus clamps to max", {8, u'c', 0, 9}, 5, u'+', 9},
      {"no behaviour leaves the value", {2, u'n', 0, 9}, 5, u'-', -3},
      {"unknown behaviour leaves the value", {2, u'x', 0, 9}, 5, u'-', -3},
      {"wrap of more than a span is applied once", {-20, u'l', 0, 9}, 5, u'-', -15},
      {"multiply", {-4, u'n', 0, 0}, 3, u'*', -12},
      {"assign", {4, u'n', 0, 0}, 11, u'=', 11},
      {"divide truncates toward zero", {-7, u'n', 0, 0}, 2, u'\u00F7', -3},
      {"divide by zero gives zero", {7, u'n', 0, 0}, 0, u'\u00F7', 0},
      {"unknown operator keeps the value", {7, u'n', 0, 0}, 3, u'/', 7},
      {"unknown operator still applies the behaviour", {17, u'c', 0, 9}, 3, u'?', 9},
      {"addition overflow wraps", {kMax, u'n', 0, 0}, 1, u'+', kMin},
      {"subtraction overflow wraps", {kMin, u'n', 0, 0}, 1, u'-', kMax},
      {"multiplication overflow wraps", {0x40000000, u'n', 0, 0}, 4, u'*', 0},
      {"min divided by -1 wraps", {kMin, u'n', 0, 0}, -1, u'\u00F7', kMin},
      {"full-range span wraps arithmetic", {kMin, u'l', kMin, kMax}, 1, u'-', kMax},
  };
  for (const Case& c : cases) {
    // SetValue changes the counter, so it works on a copy of the constant case.
    Behavior counter = c.counter;
    counter.SetValue(c.operand, c.op);
    EXPECT_EQ(counter.value, c.expected) << c.name;
  }
}

TEST(Counters, UpdateOfMissingCounterCreatesItWithTheValue) {
  Counters counters;
  counters.UpdateCounter(5, 5, false, u'+');
  counters.UpdateCounter(6, 5, false, u'-');
  EXPECT_EQ(counters.GetValueOf(5), 5);
  EXPECT_EQ(counters.GetValueOf(6), 5) << "the operator is not applied at creation";
  EXPECT_EQ(counters.counters().at(6).behavior, u'n');
}

TEST(Counters, ValueMayNameAnotherCounter) {
  Counters counters;
  counters.AddCounter(1, 12, false, u'n', 0, 0);
  counters.AddCounter(2, 1, true, u'n', 0, 0);
  EXPECT_EQ(counters.GetValueOf(2), 12);
  // The operand 1 is a key here, so the value of counter 1 is added: 12 + 12 = 24.
  counters.UpdateCounter(2, 1, true, u'+');
  EXPECT_EQ(counters.GetValueOf(2), 24);
  counters.UpdateCounter(2, 77, true, u'=');
  EXPECT_EQ(counters.GetValueOf(2), 0) << "a missing counter reads as 0";
}

TEST(Counters, AddDoesNotApplyTheBehaviour) {
  Counters counters;
  counters.AddCounter(1, 50, false, u'c', 0, 9);
  EXPECT_EQ(counters.GetValueOf(1), 50);
  // Adding 0 leaves the sum at 50 but still runs the behaviour, which clamps it to 9.
  counters.UpdateCounter(1, 0, false, u'+');
  EXPECT_EQ(counters.GetValueOf(1), 9);
}

TEST(Counters, RedeclaringWarnsAndKeepsTheCounter) {
  Platform::LogCapture log;
  Counters counters;
  counters.AddCounter(-17, 3, false, u'n', 0, 0);
  counters.AddCounter(-17, 9, false, u'n', 0, 0);
  EXPECT_EQ(counters.GetValueOf(-17), 3);
  ASSERT_EQ(log.Entries().size(), 1u);
  EXPECT_EQ(log.Entries()[0].level, Platform::LogLevel::Warning);
  EXPECT_EQ(log.Entries()[0].text,
            "The key -17 is already used to declare a counter.Choose another key to declare a new counter.");
}

TEST(Counters, ReadingAndRemoving) {
  Counters counters;
  int32_t value = 0;
  EXPECT_FALSE(counters.GetCountervalue(3, value));
  // A failed read overwrites the variable, which held 0, with -1, whereas GetValueOf reports a
  // missing counter as 0.
  EXPECT_EQ(value, -1);
  EXPECT_EQ(counters.GetValueOf(3), 0);
  counters.AddCounter(3, 8, false, u'n', 0, 0);
  EXPECT_TRUE(counters.GetCountervalue(3, value));
  EXPECT_EQ(value, 8);
  EXPECT_FLOAT_EQ(counters.GetAllCounters().at(3), 8.0f);
  counters.RemoveCounter(3);
  // Removing a key that is already gone must do no harm.
  counters.RemoveCounter(3);
  EXPECT_FALSE(counters.GetCountervalue(3, value));
}
