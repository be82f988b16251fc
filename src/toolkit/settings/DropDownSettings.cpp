/*
 * Connects drop-downs with stored settings and with the current language. A choice arrives at
 * OnDropdownChanged, which records the index and fires the setting's event; a stored value enters
 * through InitializeValue, which stays silent. The language control also passes its index to
 * Language, whose change event makes SetDropDownLanguage rebuild the option names.
 */
#include "toolkit/settings/DropDownSettings.h"

#include "engine/settings/Language.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/core/GameObject.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

void DropDownSetting::Awake() {
  m_dropdown = GetComponent<Platform::Dropdown>();
  Platform::Dropdown* dropdown = m_dropdown.Get();
  if (!dropdown) return;
  // Starts from the index the control already shows, so the setting has a value to save even when
  // none was stored. The 32-bit type matters, because IntOf accepts no other on the way back.
  m_value = Nrbf::Value(static_cast<int32_t>(dropdown->value()));
  m_listener = dropdown->onValueChanged.Add([this](int index) { OnDropdownChanged(index); });
}

void DropDownSetting::OnDestroy() {
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->onValueChanged.Remove(m_listener);
}

void DropDownSetting::OnDropdownChanged(int index) {
  m_value = Nrbf::Value(static_cast<int32_t>(index));
  OnChanged();
}

void DropDownSetting::InitializeValue(Nrbf::Value value) {
  const auto index = SettingsFile::IntOf(value, gameObject().name);
  if (!index) return;
  m_value = Nrbf::Value(*index);
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->SetValueWithoutNotify(*index);
}

void LanguageSetting::InitializeValue(Nrbf::Value value) {
  DropDownSetting::InitializeValue(std::move(value));
  // Reads the index back from m_value, since the argument has been moved away.
  const int32_t* index = m_value.Get<int32_t>();
  if (!index) return;
  Language::instance().SetLanguage(*index);
  m_initialized = true;
}

void LanguageSetting::Start() {
  // A stored index that was already applied must stand; only without one does the control take
  // over the current language.
  if (m_initialized) return;
  const int32_t current = Language::instance().index();
  m_value = Nrbf::Value(current);
  if (Platform::Dropdown* dropdown = m_dropdown.Get()) dropdown->SetValueWithoutNotify(current);
}

void LanguageSetting::OnDropdownChanged(int index) {
  // The language switches before the base class fires onChanged, so the listeners of the setting
  // already run in the new language.
  Language::instance().SetLanguage(index);
  DropDownSetting::OnDropdownChanged(index);
}

void SetDropDownLanguage::OnEnable() {
  m_listener = Language::instance().OnChange().Add([this](int32_t) { Fill(); });
  Fill();
}

void SetDropDownLanguage::OnDisable() {
  if (Language* language = Language::TryInstance()) language->OnChange().Remove(m_listener);
}

void SetDropDownLanguage::Fill() {
  auto* dropdown = GetComponent<Platform::Dropdown>();
  if (!dropdown) return;
  const Language& language = Language::instance();
  std::vector<Platform::Dropdown::OptionData> options;
  for (int32_t i = 0; i < language.count(); ++i)
    options.push_back({HardCodedMessages::GetMessage(language.GetLanguageNameAt(i)), nullptr});
  // The index is kept across the change of options and put back silently, so refilling does not
  // count as a choice. The caption needs its own refresh: index 2 may stay 2 while its name is now
  // in another language.
  const int value = dropdown->value();
  dropdown->SetOptions(std::move(options));
  dropdown->SetValueWithoutNotify(value);
  dropdown->RefreshShownValue();
}

}  // namespace Quillmark
