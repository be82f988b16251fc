/*
 * Finds the placeholders in a story text and replaces each with the text its kind calls for.
 * Substitute copies the plain text between matches and passes each captured placeholder to
 * Resolve, which splits it, compares its leading number with the resolvers' types, and either
 * reuses a kept value or asks the resolver. The resolver list is one global, filled on first use
 * without a lock and emptied by Reset, so Reset must not run while a substitution is under way.
 */
#include "engine/texts/FictionRegex.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/Pattern.h"

namespace Quillmark {

namespace {

std::vector<std::unique_ptr<FictionMatchResolver>> g_resolvers;

const Platform::Pattern& Pattern() {
  static const Platform::Pattern s_pattern(FictionRegex::s_pattern, {}, "placeholder");
  return s_pattern;
}

// The pattern's [^>]* also takes the optional blank before ">", so "<5 gold >" captures "5 gold "
// with a trailing blank. Trimming gives it the same text, and so the same key among kept values,
// as "<5 gold>".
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
  // The remainder is pushed even when empty, so there is at least one piece and Resolve can take
  // front().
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
    // Such values bypass both lists: a coded word is worked out anew even when `kept` is given,
    // and is not recorded in `made`.
    if (!resolver->KeepsValue()) return resolver->Resolve(pieces, story);
    std::string value;
    // The lookup uses the whole trimmed placeholder, parameters included. Without `kept` the
    // iterator is a mere filler that is not compared, because the test below checks `kept` first.
    const auto found =
        kept ? std::find_if(kept->begin(), kept->end(), [&](const auto& v) { return v.first == placeholder; })
             : PlaceholderValues::const_iterator();
    if (kept && found != kept->end())
      value = found->second;
    else
      value = resolver->Resolve(pieces, story);
    // Recorded even when the value came from `kept`, so `made` does not lose values that were
    // reused.
    if (made) made->emplace_back(placeholder, value);
    return value;
  }
  return {};
}

}  // namespace

const std::vector<std::unique_ptr<FictionMatchResolver>>& FictionRegex::Resolvers() {
  // An empty list doubles as the "not made yet" mark, which is how Reset brings about a new
  // construction.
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
  Platform::Pattern::Search search(Pattern(), input);
  std::string output;
  size_t copied = 0;
  size_t position = 0;
  // For "You have <N gold>!", with N the counter kind's number and gold at 5, the loop appends
  // "You have " and "5"; the "!" is appended after it. An outcome other than Found ends the loop,
  // and the remaining input is copied as it stands.
  while (position <= input.size()) {
    const Platform::Pattern::Match found = search.Find(position);
    if (found.outcome != Platform::Pattern::Outcome::Found) break;
    output.append(input, copied, found.begin - copied);
    output += Resolve(found.Group(input, 0), story, kept, made);
    copied = found.end;
    // A match is never empty (it holds at least "<0 >"), so the search always moves on.
    position = found.end;
  }
  output.append(input, copied, std::string::npos);
  return output;
}

}  // namespace Quillmark
