/*
 * Sets up and feeds the scenery tests: it installs a simulated clock and audio backend, points the
 * resources at a temporary folder, and writes small generated files into it. The binary writers
 * assemble WAV and PNG bytes by hand, so the tests need no asset files.
 */
#include "scenery/ScenerySupport.h"

#include <cmath>
#include <cstdint>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Value.h"
#include "platform/resources/Resources.h"
#include "platform/ui/InterfaceComponents.h"
#include "scenery/SceneryComponents.h"

namespace SceneryTest {

namespace {

Platform::ApplicationDef TenthOfASecond() {
  Platform::ApplicationDef def;
  def.clock = std::make_unique<Platform::SimulatedClock>(0.1);
  return def;
}

// Least significant byte first for WAV, most significant first for PNG. 1000 is E8 03 00 00 in the
// first order, and 13 is 00 00 00 0D in the second.
void Put32(std::string& out, uint32_t value, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? (3 - i) * 8 : i * 8;
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

void Put16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

SceneryFixture::SceneryFixture() : app(TenthOfASecond()) {
  auto owned = std::make_unique<Platform::SimulatedAudioBackend>();
  // The raw pointer must be taken before the move, which leaves the local owner empty.
  backend = owned.get();
  Platform::Audio::SetBackend(std::move(owned));
  Platform::RegisterInterfaceComponents();
  Quillmark::RegisterSceneryComponents();
  Platform::Resources::SetRoot(root.path());
}

SceneryFixture::~SceneryFixture() { Platform::Audio::SetBackend(nullptr); }

void SceneryFixture::WriteClip(const std::string& path, double seconds) const {
  const auto samples = static_cast<uint32_t>(std::lround(seconds * 1000));
  std::string wav = "RIFF";
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk and 8 of data
  // header, then one byte per sample. Half a second gives 500 samples and a size of 536.
  Put32(wav, 36 + samples);
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);     // PCM
  Put16(wav, 1);     // mono
  Put32(wav, 1000);  // rate
  Put32(wav, 1000);  // bytes per second
  Put16(wav, 1);     // block align
  Put16(wav, 8);     // bits
  wav += "data";
  Put32(wav, samples);
  // Unsigned 8-bit samples rest at 0x80, so the clip is silent.
  wav.append(samples, '\x80');
  root.Write(path + ".wav", wav);
}

void SceneryFixture::WriteSprite(const std::string& path, int width, int height) const {
  std::string png = "\x89PNG\r\n\x1a\n";
  // The header chunk's length: 4 bytes of width, 4 of height and the 5 zero bytes appended below.
  Put32(png, 13, true);
  png += "IHDR";
  Put32(png, static_cast<uint32_t>(width), true);
  Put32(png, static_cast<uint32_t>(height), true);
  png.append(5, '\0');
  root.Write(path + ".png", png);
}

void SceneryFixture::WriteTemplate(const std::string& path, const std::string& json) const {
  root.Write("templates/" + path + ".json", json);
}

void SceneryFixture::WriteText(const std::string& path, const std::string& text) const { root.Write(path, text); }

void SceneryFixture::SetSetting(const std::string& key, const std::string& value) const {
  Quillmark::EngineSettings::instance().SetField(key, Quillmark::Nrbf::Value::String(value));
}

void SceneryFixture::RunFor(double seconds) { app.Step(static_cast<int>(std::lround(seconds * 10))); }

}  // namespace SceneryTest
