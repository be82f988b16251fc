/*
 * Holds the chosen text speed for the whole program and keeps the drop-down in step with it. The
 * shared value is read from the settings file once and then changed in memory by TextSpeedSetting;
 * saving it is left to the settings screen.
 */
#include "toolkit/settings/TextSpeed.h"

#include <array>
#include <string_view>

#include "engine/settings/Language.h"
#include "flow/texts/HardCodedMessages.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

namespace {

// The order must match the values of TextSpeed, and the length is the upper bound in FromIndex: 3
// is accepted, 4 and -1 are not.
constexpr std::array<std::string_view, 4> s_names = {"Text speed off", "Text speed slow", "Text speed normal",
                                                     "Text speed fast"};

}  // namespace

std::optional<TextSpeed> TextSpeeds::FromIndex(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(s_names.size())) return std::nullopt;
  return static_cast<TextSpeed>(index);
}

TextSpeed TextSpeeds::Current() {
  if (s_current) return *s_current;
  // Set before reading, so a missing or unusable entry also settles on Normal and the file is not
  // read again until Forget.
  s_current = TextSpeed::Normal;
  if (const auto path = SettingsFile::PathOf(s_fileName))
    if (const auto table = SettingsFile::Read(*path))
      if (const Nrbf::Value* stored = table->Find(s_key))
        if (const auto index = SettingsFile::IntOf(*stored, s_key))
          if (const auto speed = FromIndex(*index)) s_current = *speed;
  return *s_current;
}

// Factors for a wait: 2 seconds become 3.2 when slow and 1 when fast. Off and Normal share the
// default of 1.
double TextSpeeds::Scale(TextSpeed speed) {
  switch (speed) {
    case TextSpeed::Slow:
      return 1.6;
    case TextSpeed::Fast:
      return 0.5;
    default:
      return 1.0;
  }
}

void TextSpeedSetting::InitializeValue(Nrbf::Value value) {
  DropDownSetting::InitializeValue(std::move(value));
  if (const int32_t* index = m_value.Get<int32_t>())
    if (const auto speed = TextSpeeds::FromIndex(*index)) TextSpeeds::Set(*speed);
}

void TextSpeedSetting::OnEnable() {
  m_languageListener = Language::instance().OnChange().Add([this](int32_t) { Fill(); });
  Fill();
  // Comes after Fill, so the options exist when the index is selected. m_value is set too, to
  // match what is shown.
  const auto current = static_cast<int32_t>(TextSpeeds::Current());
  m_value = Nrbf::Value(current);
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->SetValueWithoutNotify(current);
}

void TextSpeedSetting::OnDisable() {
  // Uses TryInstance because the language object may already be gone at shutdown, and then there
  // is nothing to remove.
  if (Language* language = Language::TryInstance()) language->OnChange().Remove(m_languageListener);
}

void TextSpeedSetting::OnDropdownChanged(int index) {
  if (const auto speed = TextSpeeds::FromIndex(index)) TextSpeeds::Set(*speed);
  DropDownSetting::OnDropdownChanged(index);
}

void TextSpeedSetting::Fill() {
  Platform::Dropdown* dropdown = m_dropdown.Get();
  if (!dropdown) return;
  std::vector<Platform::Dropdown::OptionData> options;
  for (const std::string_view name : s_names) options.push_back({HardCodedMessages::GetMessage(name), nullptr});
  // The selection is saved and put back around SetOptions, without notifying, so a change of
  // language does not count as a new choice of speed.
  const int value = dropdown->value();
  dropdown->SetOptions(std::move(options));
  dropdown->SetValueWithoutNotify(value);
  dropdown->RefreshShownValue();
}

}  // namespace Quillmark
