/*
 * Checks pattern searching over UTF-8 text: repeated finds that resume from the last match's end,
 * and the separate ways a malformed subject and a malformed pattern are reported.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Pattern.h"

namespace {

using Platform::Pattern;

TEST(Pattern, FindsEachMatchWithItsGroupsThenNothing) {
  const Pattern pattern("<(\\w+)=(\\d*)>", {.unicodeClasses = true}, "test");
  const std::string subject = "a <gold=7> b <été=> c";
  Pattern::Search search(pattern, subject);
  const Pattern::Match first = search.Find(0);
  ASSERT_EQ(first.outcome, Pattern::Outcome::Found);
  EXPECT_EQ(subject.substr(first.begin, first.end - first.begin), "<gold=7>");
  // Group 0 is the first parenthesised group, not the whole match as in many regex interfaces.
  EXPECT_EQ(first.Group(subject, 0), "gold");
  EXPECT_EQ(first.Group(subject, 1), "7");
  // Offsets count bytes: the first match spans 2 to 10, so this search resumes at 10, just past
  // its ">".
  const Pattern::Match second = search.Find(first.end);
  ASSERT_EQ(second.outcome, Pattern::Outcome::Found);
  EXPECT_EQ(second.Group(subject, 0), "été") << "word characters beyond ASCII";
  EXPECT_EQ(second.Group(subject, 1), "");
  EXPECT_EQ(search.Find(second.end).outcome, Pattern::Outcome::NotFound);
}

TEST(Pattern, InvalidUtf8IsABadSubjectAndABadPatternAFaultNamingIt) {
  const Pattern pattern("x", {}, "test");
  // 0xC3 opens a two-byte UTF-8 sequence, and the string ends before its second byte.
  const std::string broken = "a\xC3";
  Pattern::Search search(pattern, broken);
  EXPECT_EQ(search.Find(0).outcome, Pattern::Outcome::BadSubject);
  try {
    Pattern("(", {}, "unbalanced");
    FAIL() << "a pattern that does not compile";
  } catch (const std::logic_error& fault) {
    EXPECT_NE(std::string(fault.what()).find("unbalanced"), std::string::npos);
  }
}

}  // namespace
