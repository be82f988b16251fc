#pragma once

#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Dropdown.h"
#include "toolkit/settings/Setting.h"

namespace Quillmark {

// A drop-down's chosen index (a 32-bit integer); every change fires onChanged at once.
class DropDownSetting : public Setting {
 public:
  // Moves the drop-down without notifying; a value that is not a whole number is ignored with a warning.
  void InitializeValue(Nrbf::Value value) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  virtual void OnDropdownChanged(int index);

  Platform::Ref<Platform::Dropdown> m_dropdown;

 private:
  Platform::ListenerId m_listener = 0;
};

// The language drop-down: its index is the language's; choosing one switches the language.
class LanguageSetting : public DropDownSetting {
 public:
  void InitializeValue(Nrbf::Value value) override;
  bool initialized() const { return m_initialized; }

 protected:
  void Start() override;
  void OnDropdownChanged(int index) override;

 private:
  bool m_initialized = false;
};

// Fills the drop-down beside it with the names of the languages, each in the current language, and
// fills it again whenever the language changes.
class SetDropDownLanguage : public Platform::Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fill();

  Platform::ListenerId m_listener = 0;
};

}  // namespace Quillmark
