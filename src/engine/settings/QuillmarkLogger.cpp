/*
 * Builds each line from a coloured group name and a coloured text and hands it to the platform
 * log. The static Log calls reach the one logger through Find and pass to Write, which tests the
 * verbose flag before it formats. The flag is atomic and the colour map has a mutex, as lines may
 * come from several threads.
 */
#include "engine/settings/QuillmarkLogger.h"

#include "engine/settings/EngineSettings.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/core/Application.h"

namespace Quillmark {

void QuillmarkLogger::OnServiceAwake() {
  const EngineSettings* settings = EngineSettings::TryInstance();
  if (!settings) return;
  try {
    // An absent setting leaves the flag as it was; one that raises SettingsError does too and
    // costs only a warning.
    if (const auto verbose = settings->FindBool("Verbose")) m_verbose = *verbose;
  } catch (const SettingsError& error) {
    Platform::Log::Warning(error.what());
  }
}

QuillmarkLogger* QuillmarkLogger::Find() {
  if (QuillmarkLogger* logger = TryInstance()) return logger;
  // Creation is tried only while an application is current; otherwise callers get null and drop
  // the line.
  return Platform::Application::TryCurrent() ? &instance() : nullptr;
}

bool QuillmarkLogger::IsVerbose() {
  const QuillmarkLogger* logger = Find();
  return logger && logger->verbose();
}

void QuillmarkLogger::Log(std::string_view group, std::string_view text, std::string_view logType) {
  if (QuillmarkLogger* logger = Find()) logger->Write(group, text, logType, {});
}

void QuillmarkLogger::Log(const Platform::Component& sender, std::string_view group, std::string_view text,
                          std::string_view logType) {
  if (QuillmarkLogger* logger = Find()) logger->Write(group, text, logType, sender.gameObject().name);
}

std::string QuillmarkLogger::WrapLevel(std::string_view text, std::string_view logType) {
  if (logType == None) return std::string(text);
  // Any level other than None, OK and Strong is drawn in black.
  const char* color = logType == OK ? "00AA00" : logType == Strong ? "5555EE" : "000000";
  return "<color=#" + std::string(color) + ">" + std::string(text) + "</color>";
}

void QuillmarkLogger::Write(std::string_view group, std::string_view text, std::string_view logType,
                            std::string_view context) {
  if (!m_verbose) return;
  const std::string line =
      "<color=#" + ColorOf(group) + ">" + std::string(group) + "</color> | " + WrapLevel(text, logType) + "\n";
  Platform::Log::Info(line, context);
}

std::string QuillmarkLogger::ColorOf(std::string_view group) {
  // Held across both lookup and insertion, so two threads that bring a new group at the same
  // moment get the same colour.
  std::lock_guard lock(m_mutex);
  const auto found = m_colors.find(group);
  if (found != m_colors.end()) return found->second;
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string color;
  for (int i = 0; i < 6; ++i) color += digits[Platform::Random::Range(0, 16)];
  m_colors.emplace(std::string(group), color);
  return color;
}

}  // namespace Quillmark
