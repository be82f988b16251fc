/*
 * Writes a text record with one event, offered line or dead end per line and tabs between the
 * fields. Every write goes through WriteLine, after parameters and button texts were escaped.
 */
#include "app/Transcript.h"

#include <stdexcept>

#include "engine/presentation/EventNames.h"

namespace Quillmark::App {

namespace {

// A parameter's text keeps the one tab that separates a message's skin from its text; line breaks
// and backslashes are escaped so that one event stays one line.
std::string Escape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    // Doubled so that a backslash followed by an n in the text differs from an escaped line break.
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '\n')
      escaped += "\\n";
    else if (c == '\r')
      escaped += "\\r";
    else
      escaped += c;
  }
  return escaped;
}

std::string EscapeAll(const std::string& text) {
  std::string escaped;
  // Tabs are replaced after Escape has run; the other way round the backslash of each new "\t"
  // would be doubled.
  for (char c : Escape(text)) escaped += c == '\t' ? std::string("\\t") : std::string(1, c);
  return escaped;
}

}  // namespace

// Mode "w" empties a file that is already there. A failed open throws, so the other methods can
// count on an open file.
Transcript::Transcript(const std::filesystem::path& file) : m_file(std::fopen(file.c_str(), "w")) {
  if (!m_file) throw std::runtime_error("cannot write the transcript \"" + file.string() + "\"");
}

std::string Transcript::EventLine(const QueueObject& evt) {
  std::string line = EventNameOf(evt.hash);
  for (const QueueParameter& parameter : evt.parameters) line += '\t' + Escape(parameter.ToString());
  return line;
}

void Transcript::WriteEvent(const QueueObject& evt) { WriteLine(EventLine(evt)); }

void Transcript::WriteButtons(const std::vector<IChoiceButtons::ShownLine>& lines) {
  // Numbered from 0 in the order given; a tab in the text would otherwise look like the start of
  // another field.
  for (size_t i = 0; i < lines.size(); ++i) WriteLine("Button\t" + std::to_string(i) + '\t' + EscapeAll(lines[i].text));
}

void Transcript::WriteDeadEnd(bool ending) { WriteLine(std::string("DeadEnd\t") + (ending ? "true" : "false")); }

void Transcript::WriteLine(const std::string& line) {
  std::fputs(line.c_str(), m_file.get());
  std::fputc('\n', m_file.get());
  // Flushed after each line so that the lines so far are not lost in the buffer if the program
  // stops abruptly.
  std::fflush(m_file.get());
}

}  // namespace Quillmark::App
