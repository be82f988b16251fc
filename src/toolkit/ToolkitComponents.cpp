/*
 * Fills the shared component registry with the toolkit's types, pairing each class with the text
 * name that scene and template files use for it. The work is one flat run of registrations with no
 * branches and no state of its own. It has to run before a file naming one of these components is
 * loaded.
 */
#include "toolkit/ToolkitComponents.h"

#include "platform/resources/ComponentRegistry.h"
#include "toolkit/settings/DropDownSettings.h"
#include "toolkit/settings/FromItemEditableTextUpdater.h"
#include "toolkit/settings/GameSettingsManager.h"
#include "toolkit/settings/SettingActions.h"
#include "toolkit/settings/SliderSettings.h"
#include "toolkit/settings/StartupSettings.h"
#include "toolkit/settings/TextSpeed.h"
#include "toolkit/social/AchievementsPanel.h"
#include "toolkit/social/SocialCenter.h"
#include "toolkit/ui/ControlLook.h"
#include "toolkit/validation/InputValidation.h"

namespace Quillmark {

void RegisterToolkitComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  // The name is a separate string, not taken from the type: renaming a class leaves the string,
  // and the files that use it, as they were.
  r.Register<FromItemEditableTextUpdater>("FromItemEditableTextUpdater");
  r.Register<GameSettingsManager>("GameSettingsManager");
  r.Register<SliderSetting>("SliderSetting");
  r.Register<VolumeSetting>("VolumeSetting");
  r.Register<DropDownSetting>("DropDownSetting");
  // Derives from DropDownSetting but needs its own entry, since an entry names one concrete type.
  r.Register<LanguageSetting>("LanguageSetting");
  r.Register<TextSpeedSetting>("TextSpeedSetting");
  r.Register<SetDropDownLanguage>("SetDropDownLanguage");
  r.Register<ApplySavedSettings>("ApplySavedSettings");
  r.Register<LanguageSetupFromCLI>("LanguageSetupFromCLI");
  r.Register<SetEnglish>("SetEnglish");
  r.Register<SetLang>("SetLang");
  r.Register<PCOnlySetting>("PCOnlySetting");
  r.Register<WindowedSetting>("WindowedSetting");
  // From here on the classes live in nested namespaces, but the names leave those out, so two
  // classes of the same name in different namespaces would ask for the same entry.
  r.Register<Helper::Social::SocialCenter>("SocialCenter");
  r.Register<Helper::Social::OpenAchievementsAction>("OpenAchievementsAction");
  r.Register<Helper::Social::SocialObject>("SocialObject");
  r.Register<Helper::Social::AchievementsPanel>("AchievementsPanel");
  r.Register<Helper::UI::ControlLook>("ControlLook");
  r.Register<Helper::UI::InputValidation>("InputValidation");
  r.Register<Helper::UI::UsernameValidation>("UsernameValidation");
  r.Register<Helper::UI::EmailValidation>("EmailValidation");
  r.Register<Helper::UI::ConfirmPasswordValidation>("ConfirmPasswordValidation");
  r.Register<Helper::UI::InputValidationButton>("InputValidationButton");
  r.Register<Helper::UI::InputFieldError>("InputFieldError");
  r.Register<Helper::UI::InputFieldReset>("InputFieldReset");
}

}  // namespace Quillmark
