/*
 * Checks audio playback against a simulated clock and backend, so lengths and gains can be
 * compared without real sound or waiting. The fixture installs the backend, and an AudioSource
 * starts voices on it; each Step moves time on by 0.1 s, after which the tests ask the source or
 * the backend what is still playing. Mixer parameters and a VolumeFade change the gain that the
 * backend reports. One test needs no fixture and checks the messages for bad mixer descriptions.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/animation/VolumeFade.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SimulatedAudioBackend.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/resources/Assets.h"

namespace {

using Platform::AudioSource;
using Platform::GameObject;

// A clip as the resources describe it: only its length matters to the simulated backend.
std::shared_ptr<const Platform::AudioClip> Clip(const char* name, double seconds) {
  // At 1000 samples per second a sample lasts one millisecond, so 10.0 seconds become 10000
  // samples.
  return std::make_shared<const Platform::AudioClip>(
      Platform::AudioClip{name, {}, 1000, 1, static_cast<int64_t>(seconds * 1000)});
}

// Frames of exactly 0.1 s on the simulated clock, and a simulated backend to look into.
class SimulatedAudio : public ::testing::Test {
 protected:
  SimulatedAudio() {
    auto owned = std::make_unique<Platform::SimulatedAudioBackend>();
    // Ownership moves to Audio on the next line, so this raw pointer is only for looking and is
    // valid until the destructor replaces the backend.
    backend = owned.get();
    Platform::Audio::SetBackend(std::move(owned));
  }
  // The destructor body runs before the members are destroyed, so the backend is removed while the
  // application and the source still exist.
  ~SimulatedAudio() override { Platform::Audio::SetBackend(nullptr); }

  static Platform::ApplicationDef TenthOfASecond() {
    Platform::ApplicationDef def;
    def.clock = std::make_unique<Platform::SimulatedClock>(0.1);
    return def;
  }

  // Must stay declared before source, whose initialiser creates a GameObject and therefore needs a
  // current application.
  Platform::Application app{TenthOfASecond()};
  Platform::SimulatedAudioBackend* backend = nullptr;
  AudioSource& source = GameObject::Create("Player").AddComponent<AudioSource>();
};

TEST_F(SimulatedAudio, ClipPlaysForExactlyItsLength) {
  source.clip = Clip("ten", 10.0);
  app.Step();
  const double started = Platform::Time::time();
  source.Play();
  double lastHeard = started;
  for (int frame = 0; frame < 150; ++frame) {
    app.Step();
    if (source.isPlaying()) lastHeard = Platform::Time::time();
  }
  // Frame 99 after Play is at 9.9 s and still heard; frame 100 is at 10.0 s, where the clip is
  // already over.
  EXPECT_NEAR(lastHeard - started, 9.9, 1e-9);  // the last frame that starts before the 10 s are over
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SimulatedAudio, PlayRestartsAndLoopNeverEnds) {
  source.clip = Clip("two", 2.0);
  source.Play();
  app.Step(15);
  source.Play();  // from the beginning again: two more seconds
  app.Step(15);
  // 3.0 s have passed since the first Play but only 1.5 s since the second, so a 2 s clip is still
  // running. Five more frames bring it to exactly 2.0 s, which counts as ended.
  EXPECT_TRUE(source.isPlaying());
  app.Step(5);
  EXPECT_FALSE(source.isPlaying());
  source.loop = true;
  source.Play();
  app.Step(100);
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(backend->PlayingVoices().empty());
}

TEST_F(SimulatedAudio, OneShotsMixOverEachOther) {
  const auto ding = Clip("ding", 1.0);
  source.PlayOneShot(ding);
  app.Step(3);
  source.PlayOneShot(ding, 0.5f);
  const auto voices = backend->PlayingVoices();
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_FLOAT_EQ(voices[0].gain, 1.0f);
  EXPECT_FLOAT_EQ(voices[1].gain, 0.5f);
  // The first shot is now 1.1 s old and has ended, while the second is 0.8 s old and still sounds.
  app.Step(8);
  EXPECT_EQ(backend->PlayingVoices().size(), 1u);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(SimulatedAudio, DisablingStopsAndADisabledSourceDoesNotPlay) {
  source.clip = Clip("long", 60.0);
  source.Play();
  source.gameObject().SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  Platform::LogCapture log;
  // Playing on an inactive object is refused with a warning; it does not throw.
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(log.Contains("disabled audio source", Platform::LogLevel::Warning));
}

TEST_F(SimulatedAudio, MixerParametersScaleTheHeardGain) {
  Platform::AudioMixer& mixer = Platform::AudioMixer::Default();
  source.outputAudioMixerGroup = mixer.FindGroup("Music");
  ASSERT_NE(source.outputAudioMixerGroup, nullptr);
  source.clip = Clip("song", 60.0);
  source.volume = 0.8f;
  source.Play();
  struct Case {
    float masterDb, musicDb, gain;
  };
  // The gain is the source volume times 10^(dB/20) for Master and for Music. About -6.02 dB halves
  // it, so 0.8 becomes 0.4, and 0.2 when both are lowered. At -80 dB the product is 0.00008, which
  // the tolerance of 1e-4 accepts as 0.
  const Case cases[] = {{0, 0, 0.8f}, {0, -6.0206f, 0.4f}, {-6.0206f, -6.0206f, 0.2f}, {0, -80, 0}, {-100, 0, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(mixer.SetFloat("MasterVolume", c.masterDb));
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", c.musicDb));
    app.Step();
    EXPECT_NEAR(backend->PlayingVoices().at(0).gain, c.gain, 1e-4) << c.masterDb << " " << c.musicDb;
  }
  // Default() returns a mixer that this test does not own, so both parameters are put back to 0
  // dB.
  mixer.SetFloat("MasterVolume", 0);
  mixer.SetFloat("MusicVolume", 0);
  float db = 1;
  EXPECT_FALSE(mixer.SetFloat("NoSuchVolume", -10));
  EXPECT_FALSE(mixer.GetFloat("NoSuchVolume", db));
  // A failed GetFloat leaves the output argument as it was.
  EXPECT_EQ(db, 1);
}

TEST_F(SimulatedAudio, VolumeFadeReachesItsTargetAtItsDuration) {
  source.clip = Clip("song", 60.0);
  source.Play();
  auto& fade = source.gameObject().AddComponent<Platform::VolumeFade>();
  fade.Initialize(Platform::AnimationSettings().Set("Duration", 2.0f));
  fade.target = 0;
  int completions = 0;
  fade.Play([&] { ++completions; });
  app.Step(10);
  // Ten frames are 1 s of the 2 s fade, so the volume is halfway from 1 to 0.
  EXPECT_NEAR(source.volume, 0.5f, 1e-5);
  EXPECT_NEAR(backend->PlayingVoices().at(0).gain, 0.5f, 1e-5);
  app.Step(10);
  EXPECT_FLOAT_EQ(source.volume, 0);
  EXPECT_EQ(completions, 1);
  // Rewind goes back to the volume from before the fade, takes the same 2 s, and has its own
  // completion callback.
  fade.Rewind([&] { ++completions; });
  app.Step(20);
  EXPECT_FLOAT_EQ(source.volume, 1);
  EXPECT_EQ(completions, 2);
  app.Step(5);
  // Frames after the end must not report completion again.
  EXPECT_EQ(completions, 2);
}

TEST(AudioMixerFile, BadDescriptionsNameTheMixerAndEntry) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({})", "non-empty \"groups\""},
      {R"({"groups": [{"name": "A"}, {"name": "B", "parent": "C"}]})", "groups[1]: the parent C"},
      {R"({"groups": [{"name": "A", "exposed": "V"}, {"name": "B", "exposed": "V"}]})", "exposed twice"},
      {R"({"groups": [{"name": "A", "volume": "loud"}]})", "groups[0].volume"},
  };
  for (const auto& c : cases) {
    try {
      Platform::AudioMixer::FromJson("Broken", nlohmann::json::parse(c.json));
      // Reached only if the description was accepted, which is a failure for each case here.
      ADD_FAILURE() << c.json;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("audio mixer Broken"), std::string::npos);
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST_F(SimulatedAudio, ClipOfNoLengthNeverPlays) {
  source.clip = Clip("empty", 0);
  // Looping a clip of length zero would repeat it without any time passing, so the source must not
  // count as playing even with loop set.
  source.loop = true;
  source.Play();
  EXPECT_FALSE(source.isPlaying());
}

}  // namespace
