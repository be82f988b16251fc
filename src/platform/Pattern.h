#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace Platform {

// A regular expression (PCRE2, UTF-8 subjects) compiled once and matched as often as needed, from
// any thread: each search has match data of its own.
class Pattern {
 public:
  struct Options {
    bool unicodeClasses = false;  // \w, \d and the like match beyond ASCII
    bool jit = false;             // compiled to machine code, for patterns matched very often
  };

  // Throws std::logic_error naming `what` when the pattern does not compile: a fault of the program.
  Pattern(std::string_view pattern, Options options, std::string_view what);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  enum class Outcome { Found, NotFound, BadSubject };
  struct Match {
    Outcome outcome = Outcome::NotFound;
    size_t begin = 0;
    size_t end = 0;
    // [begin, end) of the first capture groups, in order; a group that took no part is empty at 0.
    std::array<std::pair<size_t, size_t>, 4> groups{};

    std::string_view Group(std::string_view subject, size_t index) const {
      return subject.substr(groups[index].first, groups[index].second - groups[index].first);
    }
  };

  // The searches of one subject, which share their match data (one allocation for all).
  class Search {
   public:
    Search(const Pattern& pattern, std::string_view subject);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The first match at or after `offset`. BadSubject when the subject is not valid UTF-8 (or the
    // search fails otherwise).
    Match Find(size_t offset);

   private:
    const Pattern& m_pattern;
    std::string_view m_subject;
    void* m_data;
  };

 private:
  struct Compiled;
  std::unique_ptr<Compiled> m_compiled;
};

}  // namespace Platform
