/*
 * Moves values between the managed controls and one table on disk. Start loads first and
 * subscribes afterwards, so restoring values cannot set off a save. From then on a change in one
 * control writes the whole table again.
 */
#include "toolkit/settings/GameSettingsManager.h"

#include "platform/core/GameObject.h"
#include "toolkit/settings/SettingsFile.h"

namespace Quillmark {

void GameSettingsManager::Fields(Platform::FieldList<GameSettingsManager>& f) {
  QM_FIELD(f, m_filePath);
  QM_FIELD(f, m_settings);
}

void GameSettingsManager::Awake() { m_path = SettingsFile::PathOf(m_filePath); }

void GameSettingsManager::Start() {
  // Also here: a manager made in code is given its file after it woke.
  if (!m_path) m_path = SettingsFile::PathOf(m_filePath);
  Load();
  for (const auto& setting : m_settings)
    if (Setting* target = setting.Get()) m_listeners.emplace_back(setting, target->onChanged.Add([this] { Save(); }));
}

void GameSettingsManager::OnDestroy() {
  for (auto& [setting, listener] : m_listeners)
    if (Setting* target = setting.Get()) target->onChanged.Remove(listener);
}

void GameSettingsManager::Load() {
  if (!m_path) return;
  m_dictionary = SettingsFile::Read(*m_path);
  if (!m_dictionary) return;
  for (const auto& setting : m_settings) {
    Setting* target = setting.Get();
    if (!target) continue;
    // Keys are compared with the object's name, so renaming a control's object detaches it from
    // its stored value. Keys that are not strings are passed over.
    for (const auto& entry : m_dictionary->entries())
      if (entry.key.IsString() && entry.key.AsString() == target->gameObject().name)
        target->InitializeValue(entry.value);
  }
}

void GameSettingsManager::Save() {
  if (!m_path) return;
  // Without a table from Load, the first save starts an empty one.
  if (!m_dictionary) m_dictionary.emplace();
  // The loaded table is updated, not rebuilt, so entries that match no managed control are written
  // back too. A null value is skipped and leaves its entry alone.
  for (const auto& setting : m_settings)
    if (const Setting* target = setting.Get(); target && !target->value().IsNull())
      m_dictionary->Set(target->gameObject().name, target->value());
  SettingsFile::Write(*m_path, *m_dictionary);
}

}  // namespace Quillmark
