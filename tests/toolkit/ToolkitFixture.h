#pragma once

#include <filesystem>

#include "engine/settings/Language.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "platform/TempFolder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/InterfaceComponents.h"

namespace ToolkitTest {

// An application on the built content (engine settings with English and French, interface texts,
// the achievement table) with a data folder of its own; 60 simulated frames per second.
class Fixture {
 public:
  Fixture() {
    Platform::RegisterInterfaceComponents();
    Platform::Resources::SetRoot(std::filesystem::path(QM_BINARY_DIR) / "resources");
    Platform::DataFolders::SetPersistentPath(data.path());
    Quillmark::MultilangText::Unload();
    Quillmark::HardCodedMessages::Unload();
    Quillmark::Language::instance().SetLanguage(std::string_view("English"));
    Quillmark::MultilangText::FollowLanguage();
    Quillmark::MultilangText::ChangeLanguage("English");
  }
  ~Fixture() {
    Quillmark::MultilangText::Unload();
    Quillmark::HardCodedMessages::Unload();
    Platform::DataFolders::SetPersistentPath({});
    Platform::AudioMixer::Default().SetFloat("MusicVolume", 0);
    Platform::AudioMixer::Default().SetFloat("FXVolume", 0);
  }

  // Steps frames until `seconds` of game time have passed.
  void Wait(double seconds) { app.Step(static_cast<int>(seconds * 60 + 0.5)); }
  static float Decibels(const char* parameter) {
    float value = 0;
    Platform::AudioMixer::Default().GetFloat(parameter, value);
    return value;
  }

  PlatformTest::TempFolder data;
  Platform::Application app;
};

}  // namespace ToolkitTest
