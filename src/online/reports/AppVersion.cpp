/*
 * Compares dotted versions by splitting both into parts, padding the shorter one with zeros and
 * stopping at the first pair that differs.
 */
#include "online/reports/AppVersion.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace Quillmark {

namespace {

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part. The
// views point into `version`, which must outlive them.
std::vector<std::string_view> Parts(std::string_view version) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = version.find('.', start);
    parts.push_back(version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// The whole part has to be digits. "2b" is refused because parsing stops before the end, and a
// number too large for 64 bits is refused as well; SamePart then compares the text.
bool IsNumber(std::string_view part, uint64_t& value) {
  if (part.empty()) return false;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  return error == std::errc{} && end == part.data() + part.size();
}

bool SamePart(std::string_view a, std::string_view b) {
  uint64_t x = 0, y = 0;
  if (IsNumber(a, x) && IsNumber(b, y)) return x == y;
  return a == b;
}

}  // namespace

std::string_view ApplicationVersion() { return QM_APP_VERSION; }

bool SameVersion(std::string_view a, std::string_view b) {
  const auto left = Parts(a), right = Parts(b);
  const size_t count = std::max(left.size(), right.size());
  for (size_t i = 0; i < count; ++i) {
    // "1.2" against "1.2.0" compares "0" with "0" and matches; against "1.2.beta" it compares "0"
    // with "beta" and does not.
    const std::string_view x = i < left.size() ? left[i] : "0";
    const std::string_view y = i < right.size() ? right[i] : "0";
    if (!SamePart(x, y)) return false;
  }
  return true;
}

bool IsSupportedVersion(std::string_view version, const std::vector<std::string>& supported) {
  if (supported.empty()) return true;
  return std::any_of(supported.begin(), supported.end(),
                     [&](const std::string& entry) { return SameVersion(entry, version); });
}

}  // namespace Quillmark
