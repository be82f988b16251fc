/*
 * Plays a generated WAV file through the real SDL_mixer backend without needing a sound device. A
 * temporary folder holds the file, DecodedClips turns it into sound data once, and the backend
 * hands out voice ids that are then queried and stopped. A second file with unreadable content
 * covers the failure path.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/audio/DecodedClips.h"
#include "platform/audio/SdlMixerBackend.h"
#include "platform/resources/Assets.h"

namespace {

// A mono 16-bit PCM WAV file of silence.
void WriteWav(const std::filesystem::path& file, int frequency, int samples) {
  auto u32 = [](std::ofstream& out, uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [](std::ofstream& out, uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus 2 bytes
  // per sample. For 110250 samples that is 220536.
  u32(out, 36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(out, 16);
  u16(out, 1);
  u16(out, 1);
  u32(out, frequency);
  u32(out, frequency * 2);
  u16(out, 2);
  u16(out, 16);
  out.write("data", 4);
  u32(out, samples * 2);
  const std::vector<char> silence(static_cast<size_t>(samples) * 2, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// The real mixer on SDL's silent driver: decoding, voices and their end are SDL_mixer's own.
TEST(AudioMixerBackend, DecodesFilesOnceAndPlaysVoicesOnChannels) {
  // Has to be set before the backend is constructed, because SDL picks its driver when audio is
  // initialised.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  PlatformTest::TempFolder folder;
  const auto file = folder.path() / "beep.wav";
  WriteWav(file, 22050, 22050 * 5);
  const auto clip = std::make_shared<const Platform::AudioClip>(Platform::AudioClip{"beep", file, 22050, 1, 22050 * 5});
  Platform::SdlMixerBackend backend;
  EXPECT_NE(Platform::DecodedClips::Get(*clip), nullptr);
  // Equal pointers show that the second request returns the cached data.
  EXPECT_EQ(Platform::DecodedClips::Get(*clip), Platform::DecodedClips::Get(*clip));
  const Platform::VoiceId a = backend.Play(clip, false, 1);
  const Platform::VoiceId b = backend.Play(clip, true, 0.5f);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_TRUE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));
  backend.Stop(a);
  EXPECT_FALSE(backend.IsPlaying(a));
  EXPECT_TRUE(backend.IsPlaying(b));
  EXPECT_FALSE(backend.IsPlaying(12345));

  const auto broken = folder.Write("broken.wav", "not a sound");
  Platform::LogCapture log;
  const Platform::AudioClip bad{"broken", broken, 0, 0, 0};
  // A decoding failure is reported as voice id 0 and a logged error, not as an exception.
  EXPECT_EQ(backend.Play(std::make_shared<const Platform::AudioClip>(bad), false, 1), 0u);
  EXPECT_TRUE(log.Contains("cannot decode the sound", Platform::LogLevel::Error));
  // The cache is reached through static calls, so it is emptied here while the backend still
  // exists.
  Platform::DecodedClips::Clear();
}

}  // namespace
