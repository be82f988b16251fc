/*
 * Picks the form that suits a counter's value and decodes it. PluralForm takes the forms in order,
 * asks Serves whether the key covers the value, and returns the first match through Decode. For
 * the value 3, "=1:one" is passed over and "*:#%20coins" gives "3 coins".
 */
#include "engine/texts/PluralForms.h"

#include <charconv>

namespace Quillmark {
namespace {

// A list such as "2,3,4" is tested piece by piece. A piece must be a 32-bit number in full, so
// "3x" matches nothing.
bool Serves(std::string_view key, int32_t value) {
  if (key == "*") return true;
  if (!key.empty() && key[0] == '=') key.remove_prefix(1);
  while (!key.empty()) {
    const size_t comma = key.find(',');
    const std::string_view one = key.substr(0, comma);
    int32_t listed = 0;
    auto [end, error] = std::from_chars(one.data(), one.data() + one.size(), listed);
    if (error == std::errc() && end == one.data() + one.size() && listed == value) return true;
    if (comma == std::string_view::npos) break;
    key.remove_prefix(comma + 1);
  }
  return false;
}

std::string Decode(std::string_view form, int32_t value) {
  std::string out;
  // Decoded characters are not decoded again: "%2520" gives "%20". An unknown code, lowercase
  // "%3c" included, keeps its '%' as plain text.
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '#') {
      out += std::to_string(value);
    } else if (form[i] == '%' && i + 2 < form.size()) {
      const std::string_view code = form.substr(i + 1, 2);
      const char c = code == "20" ? ' ' : code == "25" ? '%' : code == "3C" ? '<' : code == "3E" ? '>' : 0;
      out += c ? c : '%';
      if (c) i += 2;
    } else {
      out += form[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> PluralForm(int32_t value, const std::vector<std::string>& forms) {
  for (const std::string& form : forms) {
    const size_t colon = form.find(':');
    // A piece without a colon is skipped; colons after the first belong to the form's text.
    if (colon == std::string::npos) continue;
    if (Serves(std::string_view(form).substr(0, colon), value))
      return Decode(std::string_view(form).substr(colon + 1), value);
  }
  return std::nullopt;
}

}  // namespace Quillmark
