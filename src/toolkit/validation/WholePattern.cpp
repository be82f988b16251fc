/*
 * Compiles a pattern once, in the constructor, and keeps the compiled code for later matches. A
 * null code pointer is the lasting mark of a failed compile, so matching tests it first.
 */
#include "toolkit/validation/WholePattern.h"

// Must come before pcre2.h, which uses it to map its generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/Log.h"

namespace Helper::UI {

void WholePattern::CodeDeleter::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

WholePattern::WholePattern(std::string pattern) : m_pattern(std::move(pattern)) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(m_pattern.data()), m_pattern.size(),
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr));
  if (!m_code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    Platform::Log::Error("The pattern \"" + m_pattern + "\" does not compile at " + std::to_string(offset) + ": " +
                             reinterpret_cast<const char*>(message),
                         "InputValidation");
  }
}

WholePattern::~WholePattern() = default;
WholePattern::WholePattern(WholePattern&&) noexcept = default;
WholePattern& WholePattern::operator=(WholePattern&&) noexcept = default;

bool WholePattern::Matches(const std::string& text) const {
  if (!m_code) return false;
  // Match data is made per call, so concurrent matches share no scratch state.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_code.get(), nullptr);
  const int result =
      pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data, nullptr);
  pcre2_match_data_free(data);
  // Negative results cover both "no match" and matching errors, so an error also reads as false.
  return result >= 0;
}

}  // namespace Helper::UI
