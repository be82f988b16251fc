/*
 * Compiles a PCRE2 expression once and runs searches that report byte offsets into the subject. A
 * Search borrows the pattern and the subject's text, so both must outlive it. Each Find overwrites
 * its match data, so one Search must not be used by two threads at once.
 */
#include "platform/Pattern.h"

// Must come before the include, since it selects the 8-bit PCRE2 functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <string>

namespace Platform {

struct Pattern::Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() { pcre2_code_free(code); }
};

Pattern::Pattern(std::string_view pattern, Options options, std::string_view what)
    : m_compiled(std::make_unique<Compiled>()) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const uint32_t flags = PCRE2_UTF | (options.unicodeClasses ? PCRE2_UCP : 0u);
  m_compiled->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
  if (!m_compiled->code) throw std::logic_error("the " + std::string(what) + " pattern does not compile");
  // The result can be ignored: without JIT code, pcre2_match falls back to the interpreter.
  if (options.jit) pcre2_jit_compile(m_compiled->code, PCRE2_JIT_COMPLETE);
}

Pattern::~Pattern() = default;

Pattern::Search::Search(const Pattern& pattern, std::string_view subject)
    : m_pattern(pattern),
      m_subject(subject),
      m_data(pcre2_match_data_create_from_pattern(pattern.m_compiled->code, nullptr)) {}

Pattern::Search::~Search() { pcre2_match_data_free(static_cast<pcre2_match_data*>(m_data)); }

Pattern::Match Pattern::Search::Find(size_t offset) {
  auto* data = static_cast<pcre2_match_data*>(m_data);
  Match match;
  const int found = pcre2_match(m_pattern.m_compiled->code, reinterpret_cast<PCRE2_SPTR>(m_subject.data()),
                                m_subject.size(), offset, 0, data, nullptr);
  if (found == PCRE2_ERROR_NOMATCH) return match;
  if (found < 0) {
    match.outcome = Outcome::BadSubject;
    return match;
  }
  const PCRE2_SIZE* at = pcre2_get_ovector_pointer(data);
  match.outcome = Outcome::Found;
  match.begin = at[0];
  match.end = at[1];
  // The return value is the highest group set plus one: with 3, groups 1 and 2 are read from at[2]
  // to at[5]. An unset group in between keeps {0, 0}.
  for (size_t i = 0; i < match.groups.size() && static_cast<int>(i) + 1 < found; ++i)
    if (at[2 * i + 2] != PCRE2_UNSET) match.groups[i] = {at[2 * i + 2], at[2 * i + 3]};
  return match;
}

}  // namespace Platform
