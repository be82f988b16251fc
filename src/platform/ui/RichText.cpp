/*
 * Splits marked-up text into plain bytes and runs of one style. The parser copies bytes until a
 * '<' begins a tag it can apply; the tag then closes the current run under the old state before
 * the new state takes over. "a<b>b</b>" gives "ab" with a plain run from 0 to 1 and a bold run
 * from 1 to 2.
 */
#include "platform/ui/RichText.h"

namespace Platform {

namespace {

struct State {
  std::vector<Color> colors;
  // Counted rather than flagged, so an inner closing tag leaves the outer bold in force.
  int bold = 0;
  int italic = 0;

  bool operator==(const State&) const = default;
};

class Parser {
 public:
  explicit Parser(std::string_view markup) : m_markup(markup) {}

  RichText Run() {
    size_t i = 0;
    while (i < m_markup.size()) {
      if (m_markup[i] == '<') {
        if (const size_t used = TryTag(i)) {
          i += used;
          continue;
        }
      }
      Append(m_markup[i]);
      ++i;
    }
    CloseRun();
    return std::move(m_result);
  }

 private:
  // Length of the tag starting at i when it is one we apply, else 0.
  size_t TryTag(size_t i) {
    // The nearest '>' may belong to a later tag. In "a < b <b>" the first '<' then yields no known
    // tag and is shown as text, and the scan goes on to find the real one.
    const size_t close = m_markup.find('>', i);
    if (close == std::string_view::npos) return 0;
    const std::string_view tag = m_markup.substr(i + 1, close - i - 1);
    const size_t length = close - i + 1;
    if (tag == "b") return Change([](State& s) { ++s.bold; }, length);
    if (tag == "i") return Change([](State& s) { ++s.italic; }, length);
    if (tag == "/b") return m_state.bold ? Change([](State& s) { --s.bold; }, length) : 0;
    if (tag == "/i") return m_state.italic ? Change([](State& s) { --s.italic; }, length) : 0;
    if (tag == "/color") return m_state.colors.empty() ? 0 : Change([](State& s) { s.colors.pop_back(); }, length);
    constexpr std::string_view kColor = "color=";
    if (tag.substr(0, kColor.size()) == kColor) {
      std::string_view value = tag.substr(kColor.size());
      // The length check keeps a lone quote from counting as both ends.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      const std::optional<Color> color = Color::Parse(value);
      if (!color) return 0;
      return Change([&](State& s) { s.colors.push_back(*color); }, length);
    }
    return 0;
  }

  template <class F>
  size_t Change(F&& change, size_t length) {
    State next = m_state;
    change(next);
    if (!(next == m_state)) {
      CloseRun();
      m_state = std::move(next);
    }
    return length;
  }

  void Append(char c) { m_result.plain.push_back(c); }

  void CloseRun() {
    const size_t end = m_result.plain.size();
    // Tags with no text between them leave no empty run.
    if (end == m_runStart) return;
    RichRun run;
    run.begin = m_runStart;
    run.end = end;
    // The innermost open colour wins.
    if (!m_state.colors.empty()) run.color = m_state.colors.back();
    run.bold = m_state.bold > 0;
    run.italic = m_state.italic > 0;
    m_result.runs.push_back(run);
    m_runStart = end;
  }

  std::string_view m_markup;
  RichText m_result;
  State m_state;
  size_t m_runStart = 0;
};

}  // namespace

RichText RichText::Parse(std::string_view markup) { return Parser(markup).Run(); }

RichText RichText::Plain(std::string_view text) {
  RichText result;
  result.plain = std::string(text);
  if (!text.empty()) result.runs.push_back({0, text.size(), std::nullopt, false, false});
  return result;
}

}  // namespace Platform
