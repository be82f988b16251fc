/*
 * Plays music on two audio sources that take turns, and short sounds through a manager of their
 * own, on a backend whose playing voices can be listed. Change loads a clip on a later frame,
 * starts it on the player not in use and cross-fades over five seconds, after which the old player
 * stops. With 1 as second argument the clip plays once, and the loop before it then returns.
 * Comparing voice ids shows whether a clip went on or was started anew, which the players' state
 * alone would not tell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "scenery/FXManager.h"
#include "scenery/MusicManager.h"
#include "scenery/MusicManagerData.h"
#include "scenery/PlaySoundAction.h"
#include "scenery/ScenerySupport.h"

namespace {

using Quillmark::MusicManager;

// Player 1 starts audible and fades to silence, player 2 starts silent and fades in, as the game
// scene sets them up.
constexpr const char* s_musicTemplate = R"({
  "name": "Music",
  "components": [ { "type": "MusicManager", "source1": "Music/Player1", "source2": "Music/Player2" } ],
  "children": [
    { "name": "Player1", "components": [ { "type": "AudioSource", "volume": 1 }, { "type": "VolumeFade", "target": 0 } ] },
    { "name": "Player2", "components": [ { "type": "AudioSource", "volume": 0 }, { "type": "VolumeFade", "target": 1 } ] }
  ] })";

class MusicTest : public SceneryTest::SceneryFixture {
 protected:
  MusicTest() {
    WriteTemplate("Music", s_musicTemplate);
    // The last argument is the length in seconds. No test runs for 60 s, so only the 10 s
    // interlude comes to its own end.
    WriteClip("Musics/loop", 60);
    WriteClip("Musics/other", 60);
    WriteClip("Musics/interlude", 10);
    auto& object = Platform::Resources::Instantiate("Music");
    music = object.GetComponent<MusicManager>();
    player1 = object.FindChild("Player1")->GetComponent<Platform::AudioSource>();
    player2 = object.FindChild("Player2")->GetComponent<Platform::AudioSource>();
    Quillmark::MusicManagerData data;
    // The tests run 6 s after a change to be past this cross-fade with a second to spare.
    data.crossFadeDuration = 5;
    music->Initialize(data);
    app.Step();
  }

  MusicManager* music = nullptr;
  Platform::AudioSource* player1 = nullptr;
  Platform::AudioSource* player2 = nullptr;
};

TEST_F(MusicTest, LoopCrossFadesToTheOtherPlayerAndIsSaved) {
  music->Change("Musics/loop", 0);
  EXPECT_FALSE(player2->isPlaying()) << "the clip is loaded asynchronously";
  app.Step();
  // Player 1 counts as the one in use from the start, though nothing plays on it, so the first
  // change goes to player 2.
  ASSERT_EQ(music->current(), player2);
  EXPECT_TRUE(player2->isPlaying());
  EXPECT_TRUE(player2->loop);
  RunFor(2.5);
  // The volume rises evenly: 2.5 s of 5 s give 0.5. The tolerance of 0.03 is worth 0.15 s of the
  // fade and absorbs the frame spent on loading.
  EXPECT_NEAR(player2->volume, 0.5f, 0.03f) << "half-way through the 5 s cross-fade";
  RunFor(3);
  EXPECT_FLOAT_EQ(player2->volume, 1);
  EXPECT_FALSE(player1->isPlaying());

  Quillmark::Nrbf::Hashtable saved;
  music->SaveData(saved);
  ASSERT_NE(saved.Find("AudioClip"), nullptr);
  EXPECT_EQ(saved.Find("AudioClip")->AsString(), "Musics/loop");

  music->Change("Musics/other", 0);
  app.Step();
  EXPECT_EQ(music->current(), player1) << "the players alternate";
  RunFor(6);
  EXPECT_FALSE(player2->isPlaying()) << "the faded-out player is stopped";
  EXPECT_FLOAT_EQ(player1->volume, 1);
}

// The single voice at the end matters as much as its id. A change that took effect would have two
// voices sounding one second into the cross-fade.
TEST_F(MusicTest, TheMusicAlreadyPlayingIsNotRestarted) {
  music->Change("Musics/loop", 0);
  RunFor(6);
  const auto before = backend->PlayingVoices();
  music->Change("Musics/loop", 0);
  RunFor(1);
  const auto after = backend->PlayingVoices();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].id, before[0].id) << "same voice: no fade, no restart";
  EXPECT_EQ(music->current(), player2);
}

TEST_F(MusicTest, MissingMusicChangesNothing) {
  music->Change("Musics/loop", 0);
  RunFor(6);
  // No clip was written under this name. The second run afterwards gives the load time to fail,
  // since a change does not take effect inside the call.
  music->Change("Musics/nothing", 0);
  RunFor(1);
  EXPECT_EQ(music->current(), player2);
  EXPECT_EQ(*music->currentClip(), "Musics/loop");
}

TEST_F(MusicTest, InterludePlaysOnceThenTheLoopComesBackFromItsBeginning) {
  music->Change("Musics/loop", 0);
  RunFor(6);
  // Six seconds after the first change only the loop is sounding, so the front voice is the
  // loop's. Its id is kept to recognise a restart later.
  const Platform::VoiceId firstLoop = backend->PlayingVoices().front().id;
  music->Change("Musics/interlude", 1);
  app.Step();
  EXPECT_EQ(music->current(), player1);
  EXPECT_FALSE(player1->loop);
  RunFor(5);
  EXPECT_FALSE(player2->isPlaying()) << "the loop faded out over the cross-fade";

  Quillmark::Nrbf::Hashtable saved;
  music->SaveData(saved);
  EXPECT_EQ(saved.Find("AudioClip")->AsString(), "Musics/loop") << "an interlude leaves the saved loop";

  // 5 + 5.5 s make 10.5 s since the interlude began, so the loop has been back for about half a
  // second. A tenth of its 5 s fade is done, which puts the volume near 0.1 and under the limit of
  // 0.2 below.
  RunFor(5.5);  // the interlude's 10 s are over
  EXPECT_EQ(music->current(), player2);
  ASSERT_TRUE(player2->isPlaying());
  const auto voices = backend->PlayingVoices();
  ASSERT_FALSE(voices.empty());
  EXPECT_EQ(voices.back().clip, "Musics/loop");
  EXPECT_NE(voices.back().id, firstLoop) << "the loop restarts from its beginning";
  EXPECT_LT(player2->volume, 0.2f) << "the loop fades in again";
  RunFor(5);
  EXPECT_FLOAT_EQ(player2->volume, 1);
}

// The interlude would have ended 8 s after this change. Running 20 s goes well beyond that, so a
// return to the old loop that was still pending would show up as the wrong clip or as a second
// voice.
TEST_F(MusicTest, AChangeDuringAnInterludeReplacesItForGood) {
  music->Change("Musics/loop", 0);
  RunFor(6);
  music->Change("Musics/interlude", 1);
  RunFor(2);
  music->Change("Musics/other", 0);
  RunFor(20);
  EXPECT_EQ(music->current(), player2);
  const auto voices = backend->PlayingVoices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].clip, "Musics/other") << "the old loop is not restored";
}

// Loading differs from Change: the loop sounds on player 1 as soon as the call returns, with no
// frame in between. The two loads after it have no clip to offer, one lacking the entry and the
// other naming a clip that does not exist, and both must leave the music running.
TEST_F(MusicTest, ResumedGameStartsItsSavedLoop) {
  Quillmark::Nrbf::Hashtable saved;
  saved.Set("AudioClip", Quillmark::Nrbf::Value::String("Musics/loop"));
  music->LoadData(saved);
  EXPECT_TRUE(player1->isPlaying());
  EXPECT_TRUE(player1->loop);
  EXPECT_EQ(*music->currentClip(), "Musics/loop");

  Quillmark::Nrbf::Hashtable withoutMusic;
  music->LoadData(withoutMusic);
  EXPECT_TRUE(player1->isPlaying()) << "a save without music keeps whatever plays";
  EXPECT_EQ(*music->currentClip(), "Musics/loop");

  Quillmark::Nrbf::Hashtable missing;
  missing.Set("AudioClip", Quillmark::Nrbf::Value::String("Musics/gone"));
  music->LoadData(missing);
  EXPECT_TRUE(player1->isPlaying());
}

class SoundTest : public SceneryTest::SceneryFixture {
 protected:
  SoundTest() {
    // The folder is put in front of the names given to Play, so "ding" finds the clip written as
    // Sounds/ding.
    SetSetting("Sounds Folder", "Sounds/");
    WriteClip("Sounds/ding", 1);
    auto& object = Platform::GameObject::Create("FX");
    object.AddComponent<Platform::AudioSource>();
    fx = &object.AddComponent<Quillmark::FXManager>();
    app.Step();
  }
  Quillmark::FXManager* fx = nullptr;
};

// The clip lasts a second and the second call comes three frames after the first, so the two
// overlap. Each call needs a voice of its own; reusing one would cut the first sound short and
// leave the count at 1.
TEST_F(SoundTest, OverlappingSoundsAreBothHeard) {
  fx->Play("ding");
  app.Step(3);
  fx->Play("ding");
  EXPECT_EQ(backend->PlayingVoices().size(), 2u);
  fx->Play("missing");
  EXPECT_EQ(backend->PlayingVoices().size(), 2u);
  app.Step(10);
  EXPECT_TRUE(backend->PlayingVoices().empty()) << "sounds play once";
}

// The action is given a clip but no manager, so it relies on the one the fixture has already
// created.
TEST_F(SoundTest, ControlSoundPlaysThroughTheSoundManager) {
  auto& control = Platform::GameObject::Create("Control");
  control.AddComponent<Platform::Button>();
  auto& action = control.AddComponent<Quillmark::PlaySoundAction>();
  action.Execute();
  EXPECT_TRUE(backend->PlayingVoices().empty()) << "no clip, no sound";
  // Loaded by its full path, because the action holds the clip itself and the folder setting
  // applies only to names.
  action.clip = Platform::Resources::Load<Platform::AudioClip>("Sounds/ding");
  action.Execute();
  EXPECT_EQ(backend->PlayingVoices().size(), 1u);
}

}  // namespace
