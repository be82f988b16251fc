/*
 * Checks who is told when the language index changes. The index and its listeners are shared by
 * the whole process, so each test removes its listener and puts the index back to 0 for the next.
 */
#include <vector>

#include "engine/settings/FictionLanguage.h"
#include "gtest/gtest.h"

using Quillmark::FictionLanguage;

// Relies on the index being 0 at the start: the first call and the repeated 3 are no changes,
// which leaves 3 and 0.
TEST(FictionLanguage, ListenersHearOnlyChanges) {
  std::vector<int32_t> heard;
  const int handle = FictionLanguage::AddOnChangeLang([&](int32_t index) { heard.push_back(index); });
  FictionLanguage::SetIndex(0);
  FictionLanguage::SetIndex(3);
  FictionLanguage::SetIndex(3);
  FictionLanguage::SetIndex(0);
  FictionLanguage::RemoveOnChangeLang(handle);
  FictionLanguage::SetIndex(1);
  FictionLanguage::SetIndex(0);
  EXPECT_EQ(heard, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(FictionLanguage::index(), 0);
}

TEST(FictionLanguage, AListenerMayLeaveWhileBeingTold) {
  int calls = 0;
  int handle = -1;
  // The handle is captured by reference because its value is known only once AddOnChangeLang
  // returns.
  handle = FictionLanguage::AddOnChangeLang([&](int32_t) {
    ++calls;
    FictionLanguage::RemoveOnChangeLang(handle);
  });
  FictionLanguage::SetIndex(2);
  FictionLanguage::SetIndex(0);
  EXPECT_EQ(calls, 1);
}
