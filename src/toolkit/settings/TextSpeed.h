#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Ref.h"
#include "toolkit/settings/DropDownSettings.h"

namespace Quillmark {

// How the conversation runs: "off" waits for a tap before each line; the others show the next line
// by itself once it has had the time to be typed, slower or faster.
enum class TextSpeed : int32_t { Off = 0, Slow = 1, Normal = 2, Fast = 3 };

// The text speed chosen in the settings, kept with them in the settings file under "Text Speed":
// read from the file on first use (normal when it has none), changed by the settings screen.
// Main thread only.
class TextSpeeds {
 public:
  static constexpr const char* s_key = "Text Speed";
  static constexpr const char* s_fileName = "settings.bytes";

  static TextSpeed Current();
  static void Set(TextSpeed speed) { s_current = speed; }
  // Read again from the settings file at the next use (another data folder).
  static void Forget() { s_current.reset(); }
  // How much longer (above 1) or shorter a wait is than at the normal speed.
  static double Scale(TextSpeed speed);
  // A stored index, or nothing when it names no speed.
  static std::optional<TextSpeed> FromIndex(int32_t index);

 private:
  static inline std::optional<TextSpeed> s_current;
};

// The text-speed drop-down of a settings screen: its options are the four speeds in the current
// language, its index the speed.
class TextSpeedSetting : public DropDownSetting {
 public:
  void InitializeValue(Nrbf::Value value) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDropdownChanged(int index) override;

 private:
  void Fill();

  Platform::ListenerId m_languageListener = 0;
};

}  // namespace Quillmark
