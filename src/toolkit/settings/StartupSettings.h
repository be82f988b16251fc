#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/layout/Geometry.h"
#include "platform/resources/Fields.h"

// The start-up scene's components: the stored settings and the command line's language, applied
// before any menu is shown.
namespace Quillmark {

// Where the player's settings are kept and how their volumes reach the mixer.
struct SavedSettingsDef {
  std::string fileName = "settings.bytes";
  std::string mixer = "Default";
  // Minimum and maximum decibels of each volume.
  Platform::Vector2 musicLimits{-30, 0};
  Platform::Vector2 fxLimits{-30, 0};
};

// Applies the stored "Music Volume", "FX Volume" and "Language" of the settings file; nothing when
// there is no file, what can be read of a damaged one (see SettingsFile::Read). Every command
// applies them before it shows anything; an option of the command line is applied after them.
void ApplySettingsFile(const SavedSettingsDef& def);

// ApplySettingsFile for the start-up scene.
class ApplySavedSettings : public Platform::Component {
 public:
  std::string fileName;
  std::string mixer = "Default";
  Platform::Vector2 musicLimits{-30, 0};
  Platform::Vector2 fxLimits{-30, 0};

  static void Fields(Platform::FieldList<ApplySavedSettings>& f);

 protected:
  void Awake() override;
  void Start() override;
};

// Switches to the language named after "-language" (or "--lang") on the command line.
class LanguageSetupFromCLI : public Platform::Component {
 protected:
  void Start() override;
};

// Switches to the language named English when its scene starts.
class SetEnglish : public Platform::Component {
 protected:
  void Start() override;
};

}  // namespace Quillmark
