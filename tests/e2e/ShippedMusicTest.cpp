// The music players of the shipped game scene, as the scene file sets them up: the first audible and
// fading to silence, the second silent and fading to full volume, so that each change of music
// cross-fades to the other player and the music is heard all along.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/GameStart.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include "scenery/MusicManager.h"
#include "scenery/MusicManagerData.h"

namespace {

// The "Music" object of the shipped scene, built on its own (the rest of the scene starts a game).
Platform::GameObject& ShippedMusic() {
  std::ifstream file(std::filesystem::path(QM_SOURCE_DIR) / "content/scenes/Game.json");
  const nlohmann::json scene = nlohmann::json::parse(file);
  for (const auto& object : scene.at("objects"))
    if (object.at("name") == "Music")
      return Platform::Template::Parse(object, "scenes/Game.json", Platform::Template::Form::Template)->Instantiate();
  throw std::runtime_error("the shipped scene has no Music object");
}

// Frames of the default simulated clock (60 a second) for that many seconds.
void RunFor(Platform::Application& app, double seconds) { app.Step(static_cast<int>(std::lround(seconds * 60))); }

TEST(ShippedMusic, EveryChangeCrossFadesToTheOtherPlayerAndStaysAudible) {
  Platform::Application app;
  Quillmark::App::RegisterComponents();
  Platform::Resources::SetRoot(QM_RESOURCES);
  Platform::GameObject& music = ShippedMusic();
  auto* manager = music.GetComponent<Quillmark::MusicManager>();
  ASSERT_NE(manager, nullptr);
  Quillmark::MusicManagerData data;
  data.crossFadeDuration = 1;
  manager->Initialize(data);
  app.Step();

  auto* first = music.FindChild("Player 1")->GetComponent<Platform::AudioSource>();
  auto* second = music.FindChild("Player 2")->GetComponent<Platform::AudioSource>();
  const char* musics[] = {"Musics/rain_loop", "Musics/chase_loop", "Musics/dawn_loop"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(musics[i]);
    manager->Change(musics[i], Quillmark::MusicManager::Mode::Loop);
    RunFor(app, 0.5);
    Platform::AudioSource* incoming = i % 2 == 0 ? second : first;
    Platform::AudioSource* outgoing = i % 2 == 0 ? first : second;
    EXPECT_TRUE(incoming->isPlaying());
    EXPECT_GT(incoming->volume, 0.2f) << "fading in";
    EXPECT_LT(incoming->volume, 0.8f) << "a cross-fade, not a cut";
    RunFor(app, 1);
    EXPECT_NEAR(incoming->volume, 1.0f, 0.01f) << "the new music at full volume";
    EXPECT_FALSE(outgoing->isPlaying()) << "the old music has faded out and stopped";
  }
}

}  // namespace
