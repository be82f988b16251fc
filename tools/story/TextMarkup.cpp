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

constexpr std::array<std::string_view, 3> kKinds = {"coded", "counter", "name"};

// The engine's name of a known kind: the decimal name hash.
const std::string& KindHash(std::string_view kind) {
  static const std::array<std::string, kKinds.size()> s_hashes = [] {
    std::array<std::string, kKinds.size()> hashes;
    for (size_t i = 0; i < kKinds.size(); ++i) hashes[i] = std::to_string(Platform::StringToHash(kKinds[i]));
    return hashes;
  }();
  return s_hashes[static_cast<size_t>(std::find(kKinds.begin(), kKinds.end(), kind) - kKinds.begin())];
}

// The engine's placeholder pattern; a literal text that matches it would be resolved at run time.
const std::regex& EnginePattern() {
  // "<12 gold>" matches and captures "12 gold"; "<b>" does not, as it lacks a number and a blank.
  // The pattern is built once, on first use.
  static const std::regex s_pattern("< ?(-?[0-9]+ [^>]*) ?>");
  return s_pattern;
}

// The values a language's "one" form serves; every other value takes the "other" form. Languages
// not listed count as English does.
const char* OneValues(const std::string& language) {
  static const std::array<const char*, 2> s_zeroIsOne = {"French", "Portuguese (Brazil)"};
  return std::find(s_zeroIsOne.begin(), s_zeroIsOne.end(), language) != s_zeroIsOne.end() ? "0,1" : "1";
}

constexpr size_t kPluralCategories = 2;  // one, other

// A form in the engine's placeholder, which ends at '>' and splits at blanks.
void AppendEncodedForm(std::string_view form, std::string& out) {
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

// Calls `each` with every piece of `list` split at `separator`, in order.
template <class Each>
void ForEachPiece(std::string_view list, char separator, Each&& each) {
  for (size_t start = 0;;) {
    const size_t end = list.find(separator, start);
    each(list.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// "=0 no voucher" -> {"0", "no voucher"}; none for a category form.
std::optional<std::pair<std::string_view, std::string_view>> ExactForm(std::string_view form) {
  if (form.size() < 2 || form[0] != '=') return std::nullopt;
  size_t digits = 1;
  if (digits < form.size() && form[digits] == '-') ++digits;
  while (digits < form.size() && std::isdigit(static_cast<unsigned char>(form[digits]))) ++digits;
  if (digits == 1 || (digits == 2 && form[1] == '-')) return std::nullopt;
  std::string_view text = form.substr(digits);
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  return std::make_pair(form.substr(1, digits - 1), text);
}

// Where a fault of the placeholder at this offset is; only written for a fault.
std::string Where(size_t offset) { return " at character " + std::to_string(offset + 1); }

// A placeholder as written, "counter:gold|one coin|# coins", as views of its text: the kind, then
// the parameters split at ':', then the forms split at '|'.
struct Written {
  std::string_view body;  // the kind and its parameters
  std::string_view kind;
  std::string_view params;  // after the kind's ':'
  bool hasParams = false;
  std::string_view forms;  // after the first '|'
  bool hasForms = false;
  size_t offset = 0;  // of its '{' in the text

  std::string_view FirstParam() const { return params.substr(0, params.find(':')); }
};

bool IsKindName(std::string_view kind) {
  if (kind.size() > 1 && kind[0] == '#') {
    return kind.find_first_not_of("-0123456789", 1) == std::string_view::npos;
  }
  return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

void CheckForms(const Written& placeholder) {
  if (!placeholder.hasForms) return;
  const std::string where = Where(placeholder.offset);
  if (placeholder.kind != "counter") {
    throw std::invalid_argument("plural forms" + where + " belong to a counter: {counter:name|one ...|# ...}");
  }
  size_t categories = 0;
  ForEachPiece(placeholder.forms, '|', [&](std::string_view form) {
    if (ExactForm(form)) {
      if (categories > 0)
        throw std::invalid_argument("the form '" + std::string(form) + "'" + where +
                                    " for one value comes after the plural forms: " + "write the '=N' forms first");
      return;
    }
    ++categories;
  });
  if (categories != kPluralCategories) {
    const std::string counter(placeholder.FirstParam());
    throw std::invalid_argument("{counter:" + counter + "|...}" + where + " gives " + std::to_string(categories) +
                                " plural form(s): write two, one for 1 (also 0 in French) and one for other values, "
                                "such as {counter:" +
                                counter + "|one voucher|# vouchers}");
  }
}

Written ReadPlaceholder(std::string_view whole, size_t offset) {
  Written placeholder;
  placeholder.offset = offset;
  const size_t bar = whole.find('|');
  placeholder.body = whole.substr(0, bar);
  if (bar != std::string_view::npos) {
    placeholder.hasForms = true;
    placeholder.forms = whole.substr(bar + 1);
  }
  const size_t colon = placeholder.body.find(':');
  placeholder.kind = placeholder.body.substr(0, colon);
  if (colon != std::string_view::npos) {
    placeholder.hasParams = true;
    placeholder.params = placeholder.body.substr(colon + 1);
  }
  if (!IsKindName(placeholder.kind)) {
    throw std::invalid_argument("unknown placeholder kind '" + std::string(placeholder.kind) + "'" + Where(offset) +
                                " (use counter, coded or name)");
  }
  if (!placeholder.hasParams || placeholder.FirstParam().empty()) {
    throw std::invalid_argument("placeholder '{" + std::string(placeholder.body) + "}'" + Where(offset) +
                                " has no parameter");
  }
  ForEachPiece(placeholder.params, ':', [offset](std::string_view param) {
    if (param.find(' ') != std::string_view::npos || param.find('>') != std::string_view::npos) {
      throw std::invalid_argument("placeholder parameter '" + std::string(param) + "'" + Where(offset) +
                                  " may not contain a blank or '>'");
    }
  });
  CheckForms(placeholder);
  if (placeholder.kind == "name") {
    const std::string_view n = placeholder.FirstParam();
    if (n.find_first_not_of("0123456789") != std::string_view::npos) {
      throw std::invalid_argument("{name:" + std::string(n) + "}" + Where(offset) +
                                  " needs a player number (1 for the first player)");
    }
  }
  return placeholder;
}

// The engine's parameters for the forms: "=N:form" for exact values, "1:form" (or "0,1:form") for
// the "one" category and "*:form" for the rest, tried in that order.
void AppendEngineForms(const Written& placeholder, const std::string& language, std::string& out) {
  bool one = true;
  ForEachPiece(placeholder.forms, '|', [&](std::string_view form) {
    if (auto exact = ExactForm(form)) {
      out += " =";
      out += exact->first;
      out += ':';
      AppendEncodedForm(exact->second, out);
    } else {
      out += ' ';
      out += one ? OneValues(language) : "*";
      out += ':';
      AppendEncodedForm(form, out);
      one = false;
    }
  });
}

// "<K param ...>": the engine's form of a placeholder, K the decimal name hash of its kind.
void AppendEngineForm(const Written& placeholder, const std::string& language, std::string& out) {
  out += '<';
  if (placeholder.kind[0] == '#')
    out += placeholder.kind.substr(1);
  else
    out += KindHash(placeholder.kind);
  ForEachPiece(placeholder.params, ':', [&out](std::string_view param) {
    out += ' ';
    out += param;
  });
  if (placeholder.hasForms) AppendEngineForms(placeholder, language, out);
  out += '>';
}

// Reads a text's markup in text order: `literal` gets the runs of plain text ("{{" and "}}" as one
// brace), `place` each placeholder, checked. Throws std::invalid_argument naming the fault and
// its character offset.
template <class Literal, class Place>
void ReadMarkup(const std::string& source, Literal&& literal, Place&& place) {
  // The engine's form starts with '<': only a text holding one needs its literal part kept for
  // the search below (a blank where each placeholder was).
  const bool keepLiteral = source.find('<') != std::string::npos;
  std::string kept;
  if (keepLiteral) kept.reserve(source.size());
  bool dynamic = false;
  const std::string_view text(source);
  for (size_t i = 0; i < text.size(); ++i) {
    size_t brace = i;
    while (brace < text.size() && text[brace] != '{' && text[brace] != '}') ++brace;
    const std::string_view run = text.substr(i, brace - i);
    literal(run);
    if (keepLiteral) kept += run;
    i = brace;
    if (i == text.size()) break;
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal(text.substr(i, 1));
      if (keepLiteral) kept += c;
      ++i;
    } else if (c == '{') {
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) {
        throw std::invalid_argument("'{' at character " + std::to_string(i + 1) +
                                    " opens a placeholder that is never closed (write '{{' for a brace)");
      }
      place(ReadPlaceholder(text.substr(i + 1, close - i - 1), i));
      if (keepLiteral) kept += ' ';
      dynamic = true;
      i = close;
    } else {
      throw std::invalid_argument("'}' at character " + std::to_string(i + 1) +
                                  " closes nothing (write '}}' for a brace)");
    }
  }
  if (dynamic && kept.find('<') != std::string::npos && std::regex_search(kept, EnginePattern())) {
    throw std::invalid_argument(
        "text mixes placeholders with literal '<number ...>' that the engine "
        "would also read as a placeholder");
  }
}

}  // namespace

bool TextMarkup::IsKnownKind(const std::string& kind) { return IsKindName(kind); }

CompiledText TextMarkup::Compile(const std::string& source, const std::string& language) {
  CompiledText out;
  out.text.reserve(source.size());
  ReadMarkup(
      source, [&out](std::string_view run) { out.text += run; },
      [&](const Written& written) {
        AppendEngineForm(written, language, out.text);
        Placeholder placeholder;
        placeholder.kind = written.kind;
        ForEachPiece(written.params, ':', [&](std::string_view param) { placeholder.params.emplace_back(param); });
        if (written.hasForms) {
          ForEachPiece(written.forms, '|', [&](std::string_view form) { placeholder.forms.emplace_back(form); });
        }
        out.placeholders.push_back(std::move(placeholder));
      });
  out.dynamic = !out.placeholders.empty();
  return out;
}

StoredText TextMarkup::Store(const std::string& source, const std::string& language) {
  // The engine's form is longer than the source's: it is written in a buffer kept for the next
  // text, and the stored text takes exactly its size.
  thread_local std::string t_buffer;
  t_buffer.clear();
  StoredText out;
  ReadMarkup(
      source, [](std::string_view run) { t_buffer += run; },
      [&](const Written& written) {
        AppendEngineForm(written, language, t_buffer);
        out.dynamic = true;
      });
  out.text = t_buffer;
  return out;
}

void TextMarkup::Check(const std::string& source) {
  ReadMarkup(
      source, [](std::string_view) {}, [](const Written&) {});
}

std::vector<std::string_view> TextMarkup::PlaceholderViews(const std::string& source) {
  std::vector<std::string_view> all;
  ReadMarkup(
      source, [](std::string_view) {}, [&all](const Written& written) { all.push_back(written.body); });
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::string> TextMarkup::PlaceholderSet(const std::string& source) {
  std::vector<std::string> all;
  for (std::string_view body : PlaceholderViews(source)) all.push_back("{" + std::string(body) + "}");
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
    for (std::string_view known : kKinds) {
      if (KindHash(known) == hash) kind = known;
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
