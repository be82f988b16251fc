#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/TempFolder.h"
#include "platform/audio/SimulatedAudioBackend.h"
#include "platform/core/Application.h"

namespace SceneryTest {

// A scene test: frames of 0.1 s on the simulated clock, the simulated audio backend, and a fresh
// resource root with the scenery and interface components nameable in its templates.
class SceneryFixture : public ::testing::Test {
 public:
  SceneryFixture();
  ~SceneryFixture();

  // A mono 8-bit WAV of that length at 1000 Hz under the root ("Musics/theme" → Musics/theme.wav).
  void WriteClip(const std::string& path, double seconds) const;
  // A PNG header of that size (all the resources read of a sprite).
  void WriteSprite(const std::string& path, int width, int height) const;
  void WriteTemplate(const std::string& path, const std::string& json) const;
  void WriteText(const std::string& path, const std::string& text) const;
  void SetSetting(const std::string& key, const std::string& value) const;

  // Steps frames for that many simulated seconds.
  void RunFor(double seconds);

  Platform::Application app;
  Platform::SimulatedAudioBackend* backend = nullptr;
  PlatformTest::TempFolder root;
};

}  // namespace SceneryTest
