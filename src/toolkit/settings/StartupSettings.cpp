/*
 * Applies stored volumes and language at start-up, and lets the command line or a fixed choice
 * select the language. ApplySettingsFile walks the table once and handles each key it knows, so
 * one unusable value does not hold back the others. The components are thin wrappers that act in
 * Start.
 */
#include "toolkit/settings/StartupSettings.h"

#include "engine/settings/Language.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/FieldCodecs.h"
#include "toolkit/settings/ProcessArguments.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

void ApplySavedSettings::Fields(Platform::FieldList<ApplySavedSettings>& f) {
  QM_FIELD(f, fileName);
  QM_FIELD(f, mixer);
  QM_FIELD(f, musicLimits);
  QM_FIELD(f, fxLimits);
}

// Asks for the Language instance already in Awake, ahead of this component's own Start.
void ApplySavedSettings::Awake() { Language::instance(); }

void ApplySavedSettings::Start() { ApplySettingsFile({fileName, mixer, musicLimits, fxLimits}); }

void ApplySettingsFile(const SavedSettingsDef& def) {
  const auto path = SettingsFile::PathOf(def.fileName);
  if (!path) return;
  const auto table = SettingsFile::Read(*path);
  if (!table) return;
  Language::instance();
  Platform::AudioMixer* target = Platform::AudioMixer::Find(def.mixer);
  for (const auto& entry : table->entries()) {
    // Keys that are not strings are skipped, and so are names not handled below, such as "Text
    // Speed".
    if (!entry.key.IsString()) continue;
    const std::string& key = entry.key.AsString();
    if (key == "Music Volume" || key == "FX Volume") {
      const auto volume = SettingsFile::FloatOf(entry.value, key);
      const Platform::Vector2 limits = key == "Music Volume" ? def.musicLimits : def.fxLimits;
      // Without a mixer or a usable number the level stays as it is; the language is still
      // applied.
      if (volume && target)
        target->SetFloat(key == "Music Volume" ? "MusicVolume" : "FXVolume",
                         SettingsFile::Decibels(*volume, limits.x, limits.y));
    } else if (key == "Language") {
      if (const auto index = SettingsFile::IntOf(entry.value, key)) Language::instance().SetLanguage(*index);
    }
  }
}

void LanguageSetupFromCLI::Start() {
  std::string name = ProcessArguments::ValueAfter("-language");
  // Tried only when "-language" is absent or has nothing after it.
  if (name.empty()) name = ProcessArguments::ValueAfter("--lang");
  Language::instance().SetLanguage(std::string_view(name));
}

void SetEnglish::Start() { Language::instance().SetLanguage(std::string_view("English")); }

}  // namespace Quillmark
