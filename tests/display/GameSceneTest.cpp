#include <gtest/gtest.h>

#include "DisplayScene.h"
#include "display/FictionButton.h"
#include "engine/GameSystemFixture.h"
#include "engine/StoryTestSupport.h"
#include "engine/presentation/EventNames.h"
#include "engine/system/GameSystem.h"
#include "platform/Hash.h"

namespace DisplayTest {
namespace {

std::unique_ptr<IFictionObject> Said(const std::string& text, std::vector<int32_t> children, bool start = false) {
  auto line = std::make_unique<CustomPunchline>();
  line->SetText(text);
  line->SetChildren(std::move(children));
  line->skin = "Narrator";
  line->recipient = 0;
  if (start) line->SetHashedTags({{QuillmarkTest::H("Start"), false}});
  return line;
}

std::unique_ptr<IFictionObject> Choice(const std::string& text, std::vector<int32_t> children) {
  auto line = std::make_unique<CustomPunchline>();
  line->SetText(text);
  line->SetChildren(std::move(children));
  line->SetIsPlayerInput(true);
  line->skin = "Alice";
  line->recipient = 0;
  return line;
}

// A whole game scene in the frame loop: the game system plays a looping story, the player taps one
// of the two buttons each turn, and the display is looked at after every turn.
class GameSceneTest : public DisplayScene {
 protected:
  void SetUp() override {
    source.Add("demo", 1, [] {
      return QuillmarkTest::Objects(
          Said("Good evening. The train is late again.", {1, 2}, true),
          Choice("Again? That is the third time this week, and I have a meeting at nine.", {3}),
          Choice("I will walk.", {3}),
          Said("Then we wait together, as always, and count the lights of the platform.", {1, 2}));
    });
    Build();
    veto = &GameObject::Create("Referee").AddComponent<QuillmarkTest::Participant>();
    system = &GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
    system->Start("demo", 0, 4);
  }

  // Runs the queue (tapping to continue) until the buttons show; false when they never do.
  bool UntilButtons() {
    for (int i = 0; i < 3000; ++i) {
      if (buttons->visible() && queue->queue().empty()) return true;
      if (queue->mode() == QueueMode::Input && !queue->queue().empty()) queue->PressInput();
      app.Step();
    }
    return false;
  }

  QuillmarkTest::ScopedPersistentRoot persistent;
  QuillmarkTest::MemoryStorySource source;
  GameSystem* system = nullptr;
  QuillmarkTest::Participant* veto = nullptr;
};

TEST_F(GameSceneTest, ACancelledSelectionShowsNoMessage) {
  ASSERT_TRUE(UntilButtons());
  const int before = Chunks().at(0)->count();
  veto->vetoText = "refused";
  veto->vetoesLeft = 1;
  ASSERT_TRUE(buttons->Tap(*buttons->ShownLines().at(0).line));
  for (int i = 0; i < 120; ++i) {
    for (const QueueObject& evt : queue->queue())
      ASSERT_NE(evt.hash, Platform::StringToHash(EventName::AddPlayerMessage)) << "posted after a veto";
    app.Step();
  }
  EXPECT_EQ(veto->cancelled.size(), 1u);
  EXPECT_EQ(Chunks().at(0)->count(), before);
}

TEST_F(GameSceneTest, TurnByTurnTheColumnOnlyGrowsAndTheMarginCountsWhileButtonsShow) {
  float lastFlow = 0, lastColumn = 0;
  size_t lastEntries = 0;
  for (int turn = 0; turn < 12; ++turn) {
    ASSERT_TRUE(UntilButtons()) << "turn " << turn;
    app.Step(40);  // the buttons' animation ends and the height check runs
    const auto shown = buttons->ShownLines();
    ASSERT_EQ(shown.size(), 2u) << "turn " << turn;
    EXPECT_FLOAT_EQ(display->GetHeight(),
                    flow->GetHeight() + buttons->GetHeight() + 24 + static_cast<float>(feedbacks->GetHeight()));
    EXPECT_FLOAT_EQ(flow->rectTransform().anchoredPosition().y, display->GetHeight());

    size_t entries = 0;
    for (Chunk* chunk : Chunks()) entries += static_cast<size_t>(chunk->count());
    EXPECT_GT(entries, lastEntries) << "turn " << turn;
    EXPECT_GE(flow->GetHeight(), lastFlow) << "turn " << turn;
    EXPECT_GE(display->rectTransform().rect().height, lastColumn) << "turn " << turn;
    lastEntries = entries;
    lastFlow = flow->GetHeight();
    lastColumn = display->rectTransform().rect().height;

    ASSERT_TRUE(buttons->Tap(*shown[turn % 2].line));
    app.Step(40);
    EXPECT_FALSE(buttons->visible());
    EXPECT_FLOAT_EQ(display->GetHeight(), flow->GetHeight() + static_cast<float>(feedbacks->GetHeight()))
        << "no margin while the buttons are hidden";
  }
  // 12 turns: the opening line, then a choice and a reply per turn, the last reply still pending.
  const auto chunks = Chunks();
  ASSERT_GE(chunks.size(), 3u);
  for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i]->count(), 7);
  // The player's lines took the local side's skin, the narrator's its own.
  bool sawAlice = false;
  for (Chunk* chunk : chunks)
    if (chunk->container())
      for (const auto& slot : *chunk->container()->messages)
        if (slot && slot->skin == "Alice1") sawAlice = true;
  EXPECT_TRUE(sawAlice);
  // Chunks far above the screen hold no views.
  for (Chunk* chunk : chunks) {
    if (!chunk->visible()) {
      EXPECT_EQ(chunk->gameObject().childCount(), 0u) << chunk->ToString();
    }
  }
}

}  // namespace
}  // namespace DisplayTest
