#include "tools/story/TextMarkup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/Hash.h"

namespace Quillmark::StoryTool {
namespace {

constexpr std::array<const char*, 3> kKinds = {"coded", "counter", "name"};

// The engine's placeholder pattern; a literal text that matches it would be resolved at run time.
const std::regex& EnginePattern() {
  static const std::regex s_pattern("< ?(-?[0-9]+ [^>]*) ?>");
  return s_pattern;
}

std::string KindHash(const std::string& kind) {
  if (!kind.empty() && kind[0] == '#') return kind.substr(1);
  return std::to_string(Platform::StringToHash(kind));
}

// The values a language's "one" form serves; every other value takes the "other" form. Languages
// not listed count as English does.
std::string OneValues(const std::string& language) {
  static const std::vector<std::string> s_zeroIsOne = {"French", "Portuguese (Brazil)"};
  return std::find(s_zeroIsOne.begin(), s_zeroIsOne.end(), language) != s_zeroIsOne.end() ? "0,1" : "1";
}

constexpr size_t kPluralCategories = 2;  // one, other

// A form in the engine's placeholder, which ends at '>' and splits at blanks.
std::string EncodeForm(const std::string& form) {
  std::string out;
  for (char c : form) {
    if (c == ' ')
      out += "%20";
    else if (c == '%')
      out += "%25";
    else if (c == '<')
      out += "%3C";
    else if (c == '>')
      out += "%3E";
    else
      out += c;
  }
  return out;
}

std::string DecodeForm(const std::string& form) {
  std::string out;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '%' && i + 2 < form.size()) {
      const std::string code = form.substr(i + 1, 2);
      const char c = code == "20" ? ' ' : code == "25" ? '%' : code == "3C" ? '<' : code == "3E" ? '>' : 0;
      if (c) {
        out += c;
        i += 2;
        continue;
      }
    }
    out += form[i];
  }
  return out;
}

// "=0 no voucher" -> {"0", "no voucher"}; none for a category form.
std::optional<std::pair<std::string, std::string>> ExactForm(const std::string& form) {
  if (form.size() < 2 || form[0] != '=') return std::nullopt;
  size_t digits = 1;
  if (digits < form.size() && form[digits] == '-') ++digits;
  while (digits < form.size() && std::isdigit(static_cast<unsigned char>(form[digits]))) ++digits;
  if (digits == 1 || (digits == 2 && form[1] == '-')) return std::nullopt;
  std::string text = form.substr(digits);
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  return std::make_pair(form.substr(1, digits - 1), text);
}

// Where a fault of the placeholder at this offset is; only written for a fault.
std::string Where(size_t offset) { return " at character " + std::to_string(offset + 1); }

void CheckForms(const Placeholder& placeholder, size_t offset) {
  if (placeholder.forms.empty()) return;
  const std::string where = Where(offset);
  if (placeholder.kind != "counter") {
    throw std::invalid_argument("plural forms" + where + " belong to a counter: {counter:name|one ...|# ...}");
  }
  size_t categories = 0;
  for (const std::string& form : placeholder.forms) {
    if (ExactForm(form)) {
      if (categories > 0)
        throw std::invalid_argument("the form '" + form + "'" + where +
                                    " for one value comes after the plural forms: " + "write the '=N' forms first");
      continue;
    }
    ++categories;
  }
  if (categories != kPluralCategories) {
    throw std::invalid_argument("{counter:" + placeholder.params[0] + "|...}" + where + " gives " +
                                std::to_string(categories) +
                                " plural form(s): write two, one for 1 (also 0 in French) and one for other values, "
                                "such as {counter:" +
                                placeholder.params[0] + "|one voucher|# vouchers}");
  }
}

// The engine's parameters for the forms: "=N:form" for exact values, "1:form" (or "0,1:form") for
// the "one" category and "*:form" for the rest, tried in that order.
std::string EngineForms(const Placeholder& placeholder, const std::string& language) {
  std::string out;
  bool one = true;
  for (const std::string& form : placeholder.forms) {
    if (auto exact = ExactForm(form)) {
      out += " =" + exact->first + ":" + EncodeForm(exact->second);
    } else {
      out += " " + (one ? OneValues(language) : std::string("*")) + ":" + EncodeForm(form);
      one = false;
    }
  }
  return out;
}

// "counter:gold|one coin|# coins": the kind, then the parameters split at ':', then the forms
// split at '|'.
Placeholder ParsePlaceholder(std::string_view whole, size_t offset) {
  Placeholder placeholder;
  const size_t bar = whole.find('|');
  const std::string_view body = whole.substr(0, bar);
  for (size_t at = bar; at != std::string_view::npos;) {
    const size_t end = whole.find('|', at + 1);
    placeholder.forms.emplace_back(whole.substr(at + 1, end == std::string_view::npos ? end : end - at - 1));
    at = end;
  }
  size_t colon = body.find(':');
  placeholder.kind = body.substr(0, colon);
  while (colon != std::string_view::npos) {
    const size_t start = colon + 1;
    colon = body.find(':', start);
    placeholder.params.emplace_back(body.substr(start, colon == std::string_view::npos ? colon : colon - start));
  }
  if (!TextMarkup::IsKnownKind(placeholder.kind)) {
    throw std::invalid_argument("unknown placeholder kind '" + placeholder.kind + "'" + Where(offset) +
                                " (use counter, coded or name)");
  }
  if (placeholder.params.empty() || placeholder.params[0].empty()) {
    throw std::invalid_argument("placeholder '{" + std::string(body) + "}'" + Where(offset) + " has no parameter");
  }
  for (const std::string& param : placeholder.params) {
    if (param.find_first_of(" >") != std::string::npos) {
      throw std::invalid_argument("placeholder parameter '" + param + "'" + Where(offset) +
                                  " may not contain a blank or '>'");
    }
  }
  CheckForms(placeholder, offset);
  if (placeholder.kind == "name") {
    const std::string& n = placeholder.params[0];
    if (n.find_first_not_of("0123456789") != std::string::npos) {
      throw std::invalid_argument("{name:" + n + "}" + Where(offset) +
                                  " needs a player number (1 for the first player)");
    }
  }
  return placeholder;
}

}  // namespace

bool TextMarkup::IsKnownKind(const std::string& kind) {
  if (kind.size() > 1 && kind[0] == '#') {
    return kind.find_first_not_of("-0123456789", 1) == std::string::npos;
  }
  for (const char* known : kKinds) {
    if (kind == known) return true;
  }
  return false;
}

CompiledText TextMarkup::Compile(const std::string& source, const std::string& language) {
  CompiledText out;
  // The engine's form starts with '<': only a text holding one needs its literal part kept for
  // the search below.
  const bool keepLiteral = source.find('<') != std::string::npos;
  std::string literal;
  out.text.reserve(source.size());
  if (keepLiteral) literal.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const size_t brace = std::min(source.find_first_of("{}", i), source.size());
    out.text.append(source, i, brace - i);
    if (keepLiteral) literal.append(source, i, brace - i);
    i = brace;
    if (i == source.size()) break;
    const char c = source[i];
    if (c == '{' && i + 1 < source.size() && source[i + 1] == '{') {
      out.text += '{';
      literal += '{';
      ++i;
    } else if (c == '}' && i + 1 < source.size() && source[i + 1] == '}') {
      out.text += '}';
      literal += '}';
      ++i;
    } else if (c == '{') {
      size_t close = source.find('}', i);
      if (close == std::string::npos) {
        throw std::invalid_argument("'{' at character " + std::to_string(i + 1) +
                                    " opens a placeholder that is never closed (write '{{' for a brace)");
      }
      Placeholder placeholder = ParsePlaceholder(std::string_view(source).substr(i + 1, close - i - 1), i);
      out.text += '<';
      out.text += KindHash(placeholder.kind);
      for (const std::string& param : placeholder.params) {
        out.text += ' ';
        out.text += param;
      }
      if (!placeholder.forms.empty()) out.text += EngineForms(placeholder, language);
      out.text += '>';
      literal += ' ';
      out.placeholders.push_back(std::move(placeholder));
      i = close;
    } else {
      throw std::invalid_argument("'}' at character " + std::to_string(i + 1) +
                                  " closes nothing (write '}}' for a brace)");
    }
  }
  out.dynamic = !out.placeholders.empty();
  if (out.dynamic && literal.find('<') != std::string::npos && std::regex_search(literal, EnginePattern())) {
    throw std::invalid_argument(
        "text mixes placeholders with literal '<number ...>' that the engine "
        "would also read as a placeholder");
  }
  return out;
}

std::vector<std::string> TextMarkup::PlaceholderSet(const std::string& source) {
  std::vector<std::string> all;
  for (const Placeholder& p : Compile(source).placeholders) {
    std::string written = "{" + p.kind;
    for (const std::string& param : p.params) written += ":" + param;
    all.push_back(written + "}");
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string TextMarkup::JoinPlaceholders(const std::vector<std::string>& placeholders) {
  if (placeholders.empty()) return "none";
  std::string out;
  for (const std::string& p : placeholders) out += (out.empty() ? "" : " ") + p;
  return out;
}

std::string TextMarkup::Decompile(const std::string& stored, bool dynamic) {
  auto escape = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '{' || c == '}') out += c;
      out += c;
    }
    return out;
  };
  if (!dynamic) return escape(stored);
  std::string out;
  auto begin = std::sregex_iterator(stored.begin(), stored.end(), EnginePattern());
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out += escape(stored.substr(last, static_cast<size_t>(match.position(0)) - last));
    std::string body = match[1].str();
    while (!body.empty() && body.back() == ' ') body.pop_back();
    size_t blank = body.find(' ');
    std::string hash = body.substr(0, blank);
    std::string kind = "#" + hash;
    for (const char* known : kKinds) {
      if (std::to_string(Platform::StringToHash(known)) == hash) kind = known;
    }
    std::string params = blank == std::string::npos ? std::string() : body.substr(blank + 1);
    std::string forms;
    if (kind == "counter" && params.find(' ') != std::string::npos) {
      // Plural forms: "gold =0:none 1:one%20coin *:#%20coins" -> "gold|=0 none|one coin|# coins".
      std::istringstream pieces(params);
      pieces >> params;
      for (std::string piece; pieces >> piece;) {
        const size_t colon = piece.find(':');
        const std::string key = piece.substr(0, colon), form = DecodeForm(piece.substr(colon + 1));
        forms += "|" + (key[0] == '=' ? key + (form.empty() ? "" : " ") + form : form);
      }
    }
    for (char& c : params) {
      if (c == ' ') c = ':';
    }
    out += "{" + kind + ":" + params + forms + "}";
    last = static_cast<size_t>(match.position(0) + match.length(0));
  }
  out += escape(stored.substr(last));
  return out;
}

}  // namespace Quillmark::StoryTool
