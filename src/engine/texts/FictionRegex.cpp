#include "engine/texts/FictionRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace Quillmark {

namespace {

std::vector<std::unique_ptr<FictionMatchResolver>> g_resolvers;

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code* Pattern() {
  static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(FictionRegex::s_pattern), PCRE2_ZERO_TERMINATED,
                                         PCRE2_UTF, &error, &offset, nullptr);
    if (!compiled) throw std::logic_error("the placeholder pattern does not compile");
    return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
  }();
  return code.get();
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Split at every single blank: two blanks in a row give an empty piece between them.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string Resolve(std::string_view captured, const IStory* story, const PlaceholderValues* kept,
                    PlaceholderValues* made) {
  const std::string placeholder = Trim(captured);
  const std::vector<std::string> pieces = SplitAtBlanks(placeholder);
  int32_t kind = 0;
  const std::string& first = pieces.front();
  auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), kind);
  // A kind too large for 32 bits names no resolver, like any other unknown kind.
  if (ec != std::errc() || end != first.data() + first.size()) return {};
  for (const auto& resolver : FictionRegex::Resolvers()) {
    if (resolver->type() != kind) continue;
    if (!resolver->KeepsValue()) return resolver->Resolve(pieces, story);
    std::string value;
    const auto found =
        kept ? std::find_if(kept->begin(), kept->end(), [&](const auto& v) { return v.first == placeholder; })
             : PlaceholderValues::const_iterator();
    if (kept && found != kept->end())
      value = found->second;
    else
      value = resolver->Resolve(pieces, story);
    if (made) made->emplace_back(placeholder, value);
    return value;
  }
  return {};
}

}  // namespace

const std::vector<std::unique_ptr<FictionMatchResolver>>& FictionRegex::Resolvers() {
  if (g_resolvers.empty()) {
    g_resolvers.push_back(std::make_unique<CodedWordResolver>());
    g_resolvers.push_back(std::make_unique<CounterResolver>());
    g_resolvers.push_back(std::make_unique<NameResolver>());
  }
  return g_resolvers;
}

void FictionRegex::Reset() { g_resolvers.clear(); }

std::string FictionRegex::Substitute(const std::string& input, const IStory* story) {
  return Substitute(input, story, nullptr, nullptr);
}

std::string FictionRegex::Substitute(const std::string& input, const IStory* story, const PlaceholderValues* kept,
                                     PlaceholderValues* made) {
  const pcre2_code* code = Pattern();
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(pcre2_match_data_create_from_pattern(code, nullptr));
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(input.data());
  std::string output;
  size_t copied = 0;
  size_t position = 0;
  while (position <= input.size()) {
    const int found = pcre2_match(code, subject, input.size(), position, 0, match.get(), nullptr);
    if (found < 0) break;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.get());
    output.append(input, copied, ovector[0] - copied);
    output += Resolve(std::string_view(input).substr(ovector[2], ovector[3] - ovector[2]), story, kept, made);
    copied = ovector[1];
    // A match is never empty (it holds at least "<0 >"), so the search always moves on.
    position = ovector[1];
  }
  output.append(input, copied, std::string::npos);
  return output;
}

}  // namespace Quillmark
