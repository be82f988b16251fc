#include "tools/story/Suggestions.h"

#include <algorithm>
#include <cctype>

namespace Quillmark::StoryTool {
namespace {

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Edits (insert, delete, replace, swap two neighbours) between two names, in bytes.
size_t Distance(const std::string& a, const std::string& b) {
  const size_t n = a.size(), m = b.size();
  std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
  for (size_t i = 0; i <= n; ++i) d[i][0] = i;
  for (size_t j = 0; j <= m; ++j) d[0][j] = j;
  for (size_t i = 1; i <= n; ++i) {
    for (size_t j = 1; j <= m; ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[n][m];
}

}  // namespace

std::string DidYouMean(const std::string& name, const std::vector<std::string>& known) {
  if (name.empty()) return {};
  const std::string lowered = Lower(name);
  // A third of the name's length, at least one edit: "colour" finds nothing in [id, skin].
  const size_t allowed = std::max<size_t>(1, name.size() / 3);
  std::vector<std::string> best;
  size_t bestScore = allowed * 2 + 1;
  for (const std::string& candidate : known) {
    if (candidate == name) continue;
    // Names further apart in length than the edits allowed cannot be near (each edit changes the
    // length by one at most).
    if (std::max(candidate.size(), name.size()) - std::min(candidate.size(), name.size()) > allowed) continue;
    // Scores in half edits: a case difference costs one half, any other edit two.
    const size_t caseless = Distance(lowered, Lower(candidate));
    if (caseless > allowed) continue;
    const size_t score = caseless * 2 + (Distance(name, candidate) > caseless ? 1 : 0);
    if (score < bestScore) {
      bestScore = score;
      best = {candidate};
    } else if (score == bestScore && std::find(best.begin(), best.end(), candidate) == best.end() && best.size() < 3) {
      best.push_back(candidate);
    }
  }
  if (best.empty()) return {};
  std::vector<std::string> quoted;
  for (const std::string& b : best) quoted.push_back("'" + b + "'");
  return " (did you mean " + ListOfChoices(quoted) + "?)";
}

std::string ListOfChoices(const std::vector<std::string>& choices) {
  std::string out;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (i > 0) out += i + 1 == choices.size() ? " or " : ", ";
    out += choices[i];
  }
  return out;
}

}  // namespace Quillmark::StoryTool
