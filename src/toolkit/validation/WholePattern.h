#pragma once

#include <memory>
#include <string>

struct pcre2_real_code_8;

namespace Helper::UI {

// A regular expression that must match a whole text (PCRE2, anchored at both ends). Texts are
// matched as bytes, as the game server counts them; a pattern that starts with "(*UTF)" matches
// characters instead. A pattern that does not compile is logged once and matches nothing.
class WholePattern {
 public:
  explicit WholePattern(std::string pattern = {});
  ~WholePattern();
  WholePattern(WholePattern&&) noexcept;
  WholePattern& operator=(WholePattern&&) noexcept;

  const std::string& pattern() const { return m_pattern; }
  bool Matches(const std::string& text) const;

 private:
  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const;
  };
  std::string m_pattern;
  std::unique_ptr<pcre2_real_code_8, CodeDeleter> m_code;
};

}  // namespace Helper::UI
