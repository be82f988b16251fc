/*
 * Checks how the message flow groups its entries into chunks of seven, stacks them and moves them
 * between memory, screen and disk. Entries are added either as measured sizes without a view or as
 * live views from the pool. Moving the flow and then calling UpdateVisible on a chunk makes it
 * build its views or give them back, and that is when partly filled chunks are saved and read
 * again. The last test covers the file format alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DisplayScene.h"
#include "display/Chunk.h"
#include "display/ChunkFile.h"
#include "platform/Log.h"

namespace DisplayTest {
namespace {

using Template::Classic::Message;
using Template::Classic::MessagesContainer;

// Each test starts with an empty flow, and the two helpers below are the ways to fill it.
class ChunkTest : public DisplayScene {
 protected:
  void SetUp() override { Build(); }

  // A measured text entry, as a replayed save adds it.
  void Measure(int n) {
    // An entry is 40 high with a margin of 10, so it takes 50 in the flow. The number in its text
    // runs on across calls, which lets a test tell which entry landed where.
    for (int i = 0; i < n; ++i)
      flow->SimulateAddObject(40, Margin{0, 10, 0}, {"Message", "Narrator", "Line " + std::to_string(count++)});
  }
  // A live text entry, as a displayed message adds it.
  void Display(const std::string& text) {
    GameObject* view = pool->Instantiate("Message");
    Margin margin;
    // Create fills and sizes the view for a width of 720 and sets the margin, so it has to run
    // before the entry is added.
    RectTransform* box = creator->Create(*view, text, "Narrator", 720, margin, false);
    flow->AddObject(*box, margin, {"Message", "Narrator"});
  }

  int count = 0;
};

// A chunk takes seven entries, so eight give 7 + 1. The second chunk's top is the first one's top
// less its height, with no gap between them.
TEST_F(ChunkTest, TheEighthEntryStartsChunkOneDirectlyUnderChunkZero) {
  for (int i = 0; i < 8; ++i) Display("Entry " + std::to_string(i));
  const auto chunks = Chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0]->gameObject().name, "Chunk_0");
  EXPECT_EQ(chunks[1]->gameObject().name, "Chunk_1");
  EXPECT_EQ(chunks[1]->id(), 1);
  EXPECT_EQ(chunks[0]->count(), 7);
  EXPECT_EQ(chunks[1]->count(), 1);
  const float top0 = chunks[0]->rectTransform().anchoredPosition().y;
  EXPECT_FLOAT_EQ(chunks[1]->rectTransform().anchoredPosition().y, top0 - chunks[0]->rectTransform().rect().height);
  EXPECT_FLOAT_EQ(flow->GetHeight(),
                  chunks[0]->rectTransform().rect().height + chunks[1]->rectTransform().rect().height);
}

TEST_F(ChunkTest, EntriesStackUnderTheChunkTopWithTheirMargins) {
  Display("First");
  Display("Second");
  Chunk& chunk = *Chunks().at(0);
  ASSERT_EQ(chunk.rectTransform().gameObject().childCount(), 2u);
  RectTransform& first = Box(chunk.gameObject().GetChild(0));
  RectTransform& second = Box(chunk.gameObject().GetChild(1));
  EXPECT_EQ(first.pivot().y, 1);
  EXPECT_EQ(first.anchorMin().y, 1);
  EXPECT_FLOAT_EQ(first.anchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(second.anchoredPosition().y, -(first.rect().height + 10));
  // Each entry is followed by a margin of 10, the last one included: two heights plus 20.
  EXPECT_FLOAT_EQ(chunk.rectTransform().rect().height, first.rect().height + second.rect().height + 20);
  ASSERT_TRUE(chunk.container());
  // Live entries are recorded in the container as well as shown, in the same order.
  EXPECT_EQ((*chunk.container()->messages)[1], (Message{"Message", "Second", "Narrator"}));
}

// The margin of 16 is applied inward from the side the skin is anchored to: negative from the
// right, positive from the left. The narrator is centred and gets none.
TEST_F(ChunkTest, SideMarginFollowsThePivot) {
  for (const char* skin : {"Alice1", "Alice2", "Narrator"}) {
    GameObject* view = pool->Instantiate("Message");
    Margin margin;
    RectTransform* box = creator->Create(*view, "Hi", skin, 720, margin, false);
    flow->AddObject(*box, margin, {"Message", skin});
  }
  Chunk& chunk = *Chunks().at(0);
  EXPECT_FLOAT_EQ(Box(chunk.gameObject().GetChild(0)).anchoredPosition().x, -16) << "right side";
  EXPECT_FLOAT_EQ(Box(chunk.gameObject().GetChild(1)).anchoredPosition().x, 16) << "left side";
  EXPECT_FLOAT_EQ(Box(chunk.gameObject().GetChild(2)).anchoredPosition().x, 0) << "centre";
}

TEST_F(ChunkTest, TwentyReplayedEntriesWriteChunksZeroAndOneAndKeepChunkTwoInMemory) {
  // Twenty entries split into 7 + 7 + 6. The two full chunks go to their files and leave memory,
  // while the unfinished third stays in memory without a file.
  Measure(20);
  const auto chunks = Chunks();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(chunks[0]->FilePath()));
  EXPECT_TRUE(std::filesystem::exists(chunks[1]->FilePath()));
  EXPECT_FALSE(std::filesystem::exists(chunks[2]->FilePath()));
  EXPECT_FALSE(chunks[0]->container());
  EXPECT_TRUE(chunks[0]->fullSaveCreated());
  ASSERT_TRUE(chunks[2]->container());
  EXPECT_EQ(chunks[2]->count(), 6);
  EXPECT_EQ(chunks[0]->FilePath().filename(), "0.bin");
  EXPECT_EQ(chunks[0]->FilePath().parent_path().filename(), "chunks");
  // The height does not depend on entries being in memory: 20 entries of 50 make 1000.
  EXPECT_FLOAT_EQ(flow->GetHeight(), 20 * 50);

  const MessagesContainer file = ChunkSerializer::Shared().Read(chunks[1]->FilePath());
  ASSERT_EQ(file.messages->size(), 7u);
  EXPECT_EQ((*file.messages)[0], (Message{"Message", "Line 7", "Narrator"}));
}

TEST_F(ChunkTest, AChunkFileOfThreeEntriesWidensToSevenAndTheNextEntryTakesSlotThree) {
  Measure(3);
  Chunk& chunk = *Chunks().at(0);
  chunk.UpdateVisible();  // on screen: views built from the measured entries
  ASSERT_TRUE(chunk.visible());
  // Off screen: its views go back to the pool and its three entries to its file.
  flow->MoveTo({0, 5000});
  chunk.UpdateVisible();
  ASSERT_FALSE(chunk.visible());
  EXPECT_EQ(chunk.gameObject().childCount(), 0u);
  EXPECT_FALSE(chunk.container());
  // A file of three entries is not the final save, so the chunk can be written again after it
  // grows.
  EXPECT_FALSE(chunk.fullSaveCreated());
  EXPECT_EQ(ChunkSerializer::Shared().Read(chunk.FilePath()).messages->size(), 3u);

  flow->MoveTo({0, 0});
  chunk.UpdateVisible();
  ASSERT_TRUE(chunk.container());
  // The file holds just the three used entries. After reading, the container is widened to seven
  // again, with slots 3 to 6 empty, or a fourth entry would have no place to go.
  ASSERT_EQ(chunk.container()->messages->size(), 7u);
  EXPECT_FALSE((*chunk.container()->messages)[3]);
  EXPECT_EQ(chunk.gameObject().childCount(), 3u);
  Display("Fourth");
  EXPECT_EQ((*chunk.container()->messages)[3], (Message{"Message", "Fourth", "Narrator"}));
}

// A chunk with seven entries cannot change any more, so one save is enough. The file is removed
// while the chunk is visible, which would make a second save show up as a new file.
TEST_F(ChunkTest, AFullChunkFileIsWrittenOnceAndItsEntriesThenStayInMemory) {
  Measure(7);
  Chunk& chunk = *Chunks().at(0);
  ASSERT_TRUE(chunk.fullSaveCreated());
  chunk.UpdateVisible();
  ASSERT_TRUE(chunk.visible());
  ASSERT_TRUE(chunk.container());
  std::filesystem::remove(chunk.FilePath());
  flow->MoveTo({0, 5000});
  chunk.UpdateVisible();
  EXPECT_FALSE(std::filesystem::exists(chunk.FilePath())) << "never written again";
  EXPECT_TRUE(chunk.container()) << "the entries stay in memory";
}

TEST_F(ChunkTest, VisibilityKeepsATwentyPixelMargin) {
  // The comma operator makes sure the entry is added before the chunk is looked up.
  Chunk& chunk = (Measure(1), *Chunks().at(0));
  RectTransform& box = chunk.rectTransform();
  struct Case {
    float topAboveBottom;  // screen y of the chunk's top
    bool visible;
  };
  // Around the bottom edge: a top at -19 is inside the margin of 20, and one at -21 is outside.
  for (const Case& c : {Case{-19, true}, Case{-21, false}, Case{100, true}}) {
    flow->MoveTo({0, 0});
    // The flow stands at zero here, so the distance from the current top to the wanted one is also
    // the position to move to.
    const float offset = c.topAboveBottom - Chunk::ScreenRect(box).y;
    flow->MoveTo({0, offset});
    chunk.UpdateVisible();
    EXPECT_EQ(chunk.visible(), c.visible) << c.topAboveBottom << "\n" << chunk.ToString();
  }
  const float height = box.rect().height;
  flow->MoveTo({0, 0});
  // Around the top edge the chunk's lower side counts. With a height of 50, its top may be at 1349
  // but not at 1351, as 1280 + 20 + 50 = 1350 is the limit.
  for (const Case& c : {Case{1280 + 20 + height - 1, true}, Case{1280 + 20 + height + 1, false}}) {
    flow->MoveTo({0, 0});
    flow->MoveTo({0, c.topAboveBottom - Chunk::ScreenRect(box).y});
    chunk.UpdateVisible();
    EXPECT_EQ(chunk.visible(), c.visible) << chunk.ToString();
  }
}

TEST_F(ChunkTest, ToStringGivesVisibilityAndPlace) {
  Measure(1);
  Chunk& chunk = *Chunks().at(0);
  chunk.UpdateVisible();
  const Platform::Rect rect = Chunk::ScreenRect(chunk.rectTransform());
  // A result of 0 from rfind with start 0 means that the text begins with this prefix.
  EXPECT_EQ(chunk.ToString().rfind("Visible : True\nTop Position : ", 0), 0u);
  EXPECT_NE(chunk.ToString().find("\nRect Height : " + std::to_string(static_cast<int>(rect.height))),
            std::string::npos);
}

// Three entries leave memory when the chunk goes off screen, so coming back has to read the file.
// A full chunk read before would keep its entries and never notice the damage.
TEST_F(ChunkTest, ACorruptChunkFileIsReportedWithItsNameAndLosesNothingElse) {
  Measure(3);
  Chunk& chunk = *Chunks().at(0);
  chunk.UpdateVisible();
  flow->MoveTo({0, 5000});
  chunk.UpdateVisible();
  ASSERT_TRUE(std::filesystem::exists(chunk.FilePath()));
  const float height = flow->GetHeight();
  // Replaces the saved entries with bytes that cannot be decoded.
  std::ofstream(chunk.FilePath(), std::ios::binary | std::ios::trunc) << "\x0a\xff\xff\xff";
  Platform::LogCapture log;
  flow->MoveTo({0, 0});
  chunk.UpdateVisible();
  EXPECT_TRUE(log.Contains(chunk.FilePath().string(), Platform::LogLevel::Error));
  // A failed read must not shift the other chunks, so the chunk becomes an empty area of its old
  // height.
  EXPECT_FLOAT_EQ(flow->GetHeight(), height) << "the layout keeps its height";
  EXPECT_EQ(chunk.gameObject().childCount(), 0u);
}

TEST_F(ChunkTest, StartingANewFlowRemovesEveryChunkFile) {
  Measure(8);
  ASSERT_TRUE(std::filesystem::exists(Chunk::Folder() / "0.bin"));
  MobileFlowData data;
  // Initializing again is what starts a new flow: it drops the chunks in memory and removes their
  // folder, so entries of an earlier game cannot be read back.
  flow->Initialize(data);
  EXPECT_FALSE(std::filesystem::exists(Chunk::Folder()));
  EXPECT_TRUE(flow->chunks().empty());
  EXPECT_FLOAT_EQ(flow->GetHeight(), 0);
}

TEST(ChunkFileTest, AbsentFieldsAndEmptySlotsAreNotWritten) {
  MessagesContainer container(4);
  (*container.messages)[0] = Message("Message", std::nullopt, "Alice1");
  (*container.messages)[2] = Message("Picture", "Pictures/cat", std::nullopt);
  const ChunkSerializer& serializer = ChunkSerializer::Shared();
  // In the expected bytes below, the literal is split before "Alice1" because a hex escape takes
  // in every hex digit that follows, and "A" is one.
  const std::string bytes = serializer.Encode(container);
  // Field 1 (length-delimited) per entry, each with its own fields 1, 2, 3 in order.
  EXPECT_EQ(bytes, std::string("\x0a\x11\x0a\x07Message\x1a\x06"
                               "Alice1",
                               19) +
                       std::string("\x0a\x17\x0a\x07Picture\x12\x0cPictures/cat", 25));
  MessagesContainer read;
  ASSERT_TRUE(serializer.Decode(bytes, read));
  // Slots 1 and 3 are empty and leave no trace, so four slots come back as two entries and the
  // picture moves from index 2 to index 1.
  ASSERT_EQ(read.messages->size(), 2u);
  EXPECT_EQ((*read.messages)[0], (Message("Message", std::nullopt, "Alice1")));
  EXPECT_EQ((*read.messages)[1], (Message("Picture", "Pictures/cat", std::nullopt)));
  // Input that cannot be decoded is reported by the return value.
  EXPECT_FALSE(serializer.Decode("\x0a\x05\x0a", read));
}

}  // namespace
}  // namespace DisplayTest
