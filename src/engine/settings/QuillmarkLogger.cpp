#include "engine/settings/QuillmarkLogger.h"

#include "platform/Log.h"
#include "platform/Random.h"

namespace Quillmark {

QuillmarkLogger& QuillmarkLogger::instance() {
  static QuillmarkLogger s_instance;
  return s_instance;
}

void QuillmarkLogger::Log(std::string_view group, std::string_view text, std::string_view logType) {
  instance().Write(group, text, logType);
}

std::string QuillmarkLogger::WrapLevel(std::string_view text, std::string_view logType) {
  if (logType == None) return std::string(text);
  const char* color = logType == OK ? "00AA00" : logType == Strong ? "5555EE" : "000000";
  return "<color=#" + std::string(color) + ">" + std::string(text) + "</color>";
}

void QuillmarkLogger::Write(std::string_view group, std::string_view text, std::string_view logType) {
  if (!m_verbose) return;
  const std::string line = "<color=#" + ColorOf(group) + ">" + std::string(group) + "</color> | " +
                           WrapLevel(text, logType) + "\n";
  Platform::Log::Info(line);
}

const std::string& QuillmarkLogger::ColorOf(std::string_view group) {
  std::lock_guard lock(m_mutex);
  const auto found = m_colors.find(group);
  if (found != m_colors.end()) return found->second;
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string color;
  for (int i = 0; i < 6; ++i) color += digits[Platform::Random::Range(0, 16)];
  return m_colors.emplace(std::string(group), std::move(color)).first->second;
}

}  // namespace Quillmark
