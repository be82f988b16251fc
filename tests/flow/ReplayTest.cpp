// The replay player: a recorded "history" played through the choice buttons, seeded from "seed".
#include "engine/StoryTestSupport.h"
#include "engine/presentation/EventNames.h"
#include "engine/settings/FictionRandom.h"
#include "engine/system/GameSystem.h"
#include "flow/QueueTestSupport.h"
#include "flow/SaveTestSupport.h"
#include "flow/queue/PresentationTargets.h"
#include "flow/queue/Queue.h"
#include "flow/replay/SavePlayer.h"
#include "platform/core/GameObject.h"
#include "platform/system/DataFolders.h"
#include "platform/ui/Text.h"

namespace QuillmarkTest {
namespace {

// Choice buttons that show what the game system offers and select a line when it is tapped; a
// selection of an input line can be refused a number of times, as a failed save would.
class TestButtons : public FictionStateObject, public IChoiceButtons {
 public:
  // Must be set before the first tap, because Tap calls Select on it directly.
  GameSystem* system = nullptr;
  std::vector<IFictionObject*> shown;
  std::vector<int32_t> selected;
  // Counts down by one for each refused input selection, so a value of 1 refuses the first attempt
  // and accepts the second.
  int refusals = 0;

  // Compares addresses, so an object can be tapped only while it is on offer; false means nothing
  // was selected.
  bool Tap(const IFictionObject& obj) override {
    for (IFictionObject* candidate : shown) {
      if (candidate != &obj) continue;
      // The list is emptied before Select, so choices offered as a result of the selection are not
      // wiped afterwards. Clearing also ends the validity of the loop's iterators, which is why
      // the method returns right after; candidate is a copy of the pointer and stays usable.
      shown.clear();
      system->Select(candidate);
      return true;
    }
    return false;
  }
  std::vector<ShownLine> ShownLines() const override {
    std::vector<ShownLine> lines;
    for (const IFictionObject* obj : shown) lines.push_back({obj, {}});
    return lines;
  }
  // A turn that the game system selects itself shows no buttons, so it cannot also be tapped.
  void MoveNext(const std::vector<IFictionObject*>& objects, bool, bool autoSelect) override {
    shown = autoSelect ? std::vector<IFictionObject*>{} : objects;
  }
  void OnSelect(IFictionObject* obj) override {
    FictionStateObject::OnSelect(obj);
    // Only player input can be refused or recorded; other objects pass through with the base
    // behaviour alone.
    if (!obj->isPlayerInput()) return;
    if (refusals > 0) {
      --refusals;
      // The refusal is reported through the two base class fields, and the early return keeps the
      // index out of selected, which therefore lists accepted inputs only.
      m_cancel = true;
      m_error = "refused";
      return;
    }
    selected.push_back(obj->GetIdx());
  }
};

// One player: 0 node (start) -> 1 "Ask" | 2 "Leave" (input) -> 3 node -> 1 | 2 ...
class ReplayTest : public StoryFixture {
 protected:
  ReplayTest() {
    Platform::DataFolders::SetPersistentPath(folder.path());
    // The last node leads back to both lines, so the story keeps offering choices however long a
    // history is.
    source.Add("loop", 1, [] {
      return Objects(MakeNode().Start().Children({1, 2}), MakeLine("Ask").Player().Children({3}),
                     MakeLine("Leave").Player().Children({3}), MakeNode().Children({1, 2}));
    });
  }
  // The path is shared by the whole process, so it is cleared to keep later tests from using this
  // test's folder.
  ~ReplayTest() override { Platform::DataFolders::SetPersistentPath({}); }

  // Call it before Open: the tests read remaining() as soon as Open returns, so the history has to
  // be on disk by then.
  void Write(std::string_view file, const std::string& text) {
    WriteBytes(folder / std::string(file), std::vector<uint8_t>(text.begin(), text.end()));
  }

  // The scene: buttons and the queue (which finds them when it starts), the replay player with its
  // count, the game system. Online unless told otherwise.
  void Open(bool online = true) {
    system = &Platform::GameObject::Create("Game System").AddComponent<GameSystem>();
    system->SetFileSource(source);
    buttons = &Platform::GameObject::Create("Buttons").AddComponent<TestButtons>();
    buttons->system = system;
    SetEventsHandlerSetting("DebugEventsHandler");
    Queue* queue = &Platform::GameObject::Create("Queue").AddComponent<Queue>();
    // Collects the index of each posted automatic selection, including ones the buttons then
    // refuse; comparing posted with selected shows retries and skipped posts.
    queue->Executed.Add([this](const QueueObject& evt) {
      if (evt.hash == Platform::StringToHash(EventName::AutoSelection))
        posted.push_back(*evt.parameters[0].Get<int32_t>());
    });
    count = &Platform::GameObject::Create("Count").AddComponent<Platform::Text>();
    replay = &Platform::GameObject::Create("Replay").AddComponent<SavePlayer>();
    replay->countText = count;
    // One frame lets the new components start before the queue's delays are switched off and the
    // game goes online.
    app.Step();
    queue->SetNoDelay(true);
    if (online) system->ActivateOnline();
  }
  void Play(int frames = 12) {
    system->Start("loop", 0, 4);
    app.Step(frames);
  }
  bool CountShown() const { return count->gameObject().activeSelf(); }

  ScopedFolder folder;
  GameSystem* system = nullptr;
  TestButtons* buttons = nullptr;
  SavePlayer* replay = nullptr;
  Platform::Text* count = nullptr;
  std::vector<int32_t> posted;
};

TEST_F(ReplayTest, TheHistoryIsPlayedThroughTheButtonsAndTheCountShrinks) {
  Write(SavePlayer::s_historyFileName, "2-1");
  Open();
  EXPECT_EQ(replay->remaining(), 2u);
  EXPECT_EQ(count->text(), "2");

  system->Start("loop", 0, 4);
  // Two frames are enough for the first index but not for the second, which catches the count
  // halfway.
  app.Step(2);
  EXPECT_EQ(buttons->selected, std::vector<int32_t>{2});
  EXPECT_EQ(count->text(), "1");
  EXPECT_TRUE(CountShown());

  app.Step(10);
  EXPECT_EQ(buttons->selected, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(posted, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(replay->remaining(), 0u);
  EXPECT_FALSE(CountShown());
  EXPECT_EQ(buttons->shown.size(), 2u) << "the player chooses from here on";
}

TEST_F(ReplayTest, ARefusedReplayedSelectionIsPostedOnceMore) {
  Write(SavePlayer::s_historyFileName, "2-1");
  Open();
  buttons->refusals = 1;
  Platform::LogCapture log;
  Play();

  // The first 2 is refused and therefore missing from selected, so the player posts it again
  // before moving on to 1.
  EXPECT_EQ(posted, (std::vector<int32_t>{2, 2, 1}));
  EXPECT_EQ(buttons->selected, (std::vector<int32_t>{2, 1}));
  EXPECT_TRUE(log.Contains("refused", Platform::LogLevel::Error));
}

TEST_F(ReplayTest, AnInputTurnTheGameSystemSelectsItselfUsesUpOneIndexWithoutPosting) {
  Write(SavePlayer::s_historyFileName, "1-2");
  Open();
  const int32_t queued[] = {1};
  // The game system makes the first choice from its own queue. The history entry 1 is used up by
  // that turn, and the next post is 2, so both sequences stay in step.
  system->AddToQueue(queued);
  Play();

  EXPECT_EQ(posted, std::vector<int32_t>{2});
  EXPECT_EQ(buttons->selected, (std::vector<int32_t>{1, 2}));
}

TEST_F(ReplayTest, AnOfflineGameIsNotReplayed) {
  Write(SavePlayer::s_historyFileName, "2-1");
  Open(false);
  Play();

  EXPECT_TRUE(posted.empty());
  // Nothing is consumed offline: both entries are still waiting after twelve frames.
  EXPECT_EQ(replay->remaining(), 2u);
}

TEST_F(ReplayTest, TheSeedFileSeedsTheStoryStreamOverTheLoaders) {
  Write(SavePlayer::s_seedFileName, "12345\n");
  FictionRandom::InitState(12345);
  const FictionRandom::State seeded = FictionRandom::state();
  // Moves the stream away from the expected state, so the match below can come only from the seed
  // in the file.
  FictionRandom::InitState(7);
  Open();

  system->Start("loop", 0, 4);
  // Compared without stepping a frame, so the stream is still at its seeded state.
  EXPECT_EQ(FictionRandom::state(), seeded);
}

TEST_F(ReplayTest, AMalformedHistoryReplaysNothing) {
  Write(SavePlayer::s_historyFileName, "2-x-1");
  Platform::LogCapture log;
  Open();

  // One bad entry discards the whole history; the valid 2 in front of it is not replayed either.
  EXPECT_EQ(replay->remaining(), 0u);
  EXPECT_TRUE(log.Contains("\"x\" is not a decimal 32-bit integer"));
  EXPECT_FALSE(CountShown());
}

struct HistoryCase {
  const char* text;
  // An empty list differs from no value: it stands for a readable file with no entries.
  std::optional<std::vector<int32_t>> ids;  // nothing: refused
};

class ReplayHistoryTest : public ::testing::TestWithParam<HistoryCase> {
 protected:
  ScopedFolder folder;
};

TEST_P(ReplayHistoryTest, ReadsIndicesSeparatedByDashes) {
  const std::string text = GetParam().text;
  WriteBytes(folder / "history", std::vector<uint8_t>(text.begin(), text.end()));
  if (GetParam().ids) {
    EXPECT_EQ(SavePlayer::ReadHistory(folder / "history"), GetParam().ids);
  } else {
    EXPECT_THROW(SavePlayer::ReadHistory(folder / "history"), std::runtime_error);
  }
}

// A trailing line break is accepted, while an empty entry, inner spaces and a number above
// 2147483647 are refused.
INSTANTIATE_TEST_SUITE_P(Texts, ReplayHistoryTest,
                         ::testing::Values(HistoryCase{"3-1", std::vector<int32_t>{3, 1}},
                                           HistoryCase{"12", std::vector<int32_t>{12}},
                                           HistoryCase{"3-1\r\n", std::vector<int32_t>{3, 1}},
                                           HistoryCase{"", std::vector<int32_t>{}}, HistoryCase{"3--1", std::nullopt},
                                           HistoryCase{"3-", std::nullopt}, HistoryCase{"3 - 1", std::nullopt},
                                           HistoryCase{"99999999999", std::nullopt}));

TEST(ReplayFiles, MissingFilesMeanNothingToReplay) {
  ScopedFolder folder;
  // A missing file gives no value, unlike an empty file, which gives an empty list.
  EXPECT_EQ(SavePlayer::ReadHistory(folder / "history"), std::nullopt);
  EXPECT_EQ(SavePlayer::ReadSeed(folder / "seed"), std::nullopt);
}

}  // namespace
}  // namespace QuillmarkTest
