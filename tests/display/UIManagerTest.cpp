/*
 * Plays a conversation through a built scene and checks three things: the events the display
 * posts, the messages it shows and records in chunks, and the table it writes on saving and reads
 * on loading. Several tests pause the event queue before they act, so that what was posted can be
 * looked at, and then resume it and run it to let the events take effect. Saved entries are
 * decoded back into messages, or compared byte for byte with a list written in one go. Small
 * helpers make the story lines and messages, and the fixture builds the scene before each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "DisplayScene.h"
#include "display/FictionButton.h"
#include "display/MessageDataNrbf.h"
#include "engine/presentation/EventNames.h"
#include "engine/story/CustomPunchline.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Reader.h"
#include "formats/nrbf/Writer.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/input/PointerHandlers.h"

namespace DisplayTest {
namespace {

int32_t H(std::string_view name) { return Platform::StringToHash(name); }

// The default mask of -1 has every bit set. The display is handed the raw pointer only, so the
// caller has to hold the returned line for as long as the display may use it.
std::unique_ptr<CustomPunchline> Line(const std::string& text, bool player, int32_t mask = -1, bool appears = true) {
  auto line = std::make_unique<CustomPunchline>();
  line->SetText(text);
  line->SetIsPlayerInput(player);
  line->mask().SetValue(mask);
  line->appears = appears;
  line->recipient = -1;
  line->skin = "Alice";
  return line;
}

// The line gets an empty file name and the id -1. A text message is saved by these two and not by
// its words, so after a save its text is empty and the tests tell such entries apart by skin or by
// count.
MessageData Said(const std::string& text, const std::string& skin = "Narrator", std::string type = "Text") {
  return MessageData(PunchlineText(text, "", -1, std::move(type)), skin);
}

class UIManagerTest : public DisplayScene {
 protected:
  void SetUp() override { Build(); }

  // Gives names in queue order, by comparing hashes with the five events listed here. An event of
  // another kind is left out, so an empty result does not prove that the queue itself is empty.
  std::vector<std::string> Pending() const {
    std::vector<std::string> names;
    for (const QueueObject& evt : queue->queue()) {
      for (std::string_view n : {EventName::AddSystemMessage, EventName::AddPlayerMessage, EventName::ShowButtons,
                                 EventName::None, EventName::AddPicture})
        if (evt.hash == H(n)) names.emplace_back(n);
    }
    return names;
  }
  // A table without the entry gives an empty list, so a save that wrote nothing shows up as a
  // wrong count instead of a null pointer being followed.
  std::vector<MessageData> Saved(const Nrbf::Hashtable& table) const {
    const Nrbf::Value* value = table.Find("Messages");
    return value ? MessageDataNrbf::ToMessages(*value) : std::vector<MessageData>{};
  }
};

// A line is posted as the player's own only when it is the player's input and this player's turn;
// the same input on the other's turn comes as a system message. A line whose mask is 1 << 3, or
// one that does not appear, still posts one event, "None", so each case ends with exactly one
// pending event.
TEST_F(UIManagerTest, AutoSelectedTurnsPostTheRightEvent) {
  struct Case {
    bool player;
    bool thisPlayerTurn;
    int32_t mask;
    bool appears;
    const char* expected;
  };
  for (const Case& c :
       {Case{true, true, -1, true, "AddPlayerMessage"}, Case{true, false, 1 << 1, true, "AddSystemMessage"},
        Case{false, true, -1, true, "AddSystemMessage"}, Case{false, true, 1 << 3, true, "None"},
        Case{true, true, -1, false, "None"}}) {
    // Paused before the move, so the event stays in the queue to be examined. The loop ends by
    // resuming and running the queue: an event left over would make the next case count two.
    queue->SetPause(true);
    auto line = Line("Hello", c.player, c.mask, c.appears);
    display->MoveNext({line.get()}, c.thisPlayerTurn, true);
    ASSERT_EQ(Pending().size(), 1u);
    EXPECT_EQ(Pending()[0], c.expected) << c.player << c.thisPlayerTurn << c.mask << c.appears;
    EXPECT_EQ(display->playerTurn(), c.player);
    // A reference into the event at the front of the queue, so it is read before the queue runs.
    // The check for an empty list matters because an event without parameters has no message to
    // ask for its skin.
    const auto& parameters = queue->queue().front().parameters;
    if (!parameters.empty()) {
      EXPECT_EQ(parameters[0].Get<MessageData>()->skin, "Alice");
    }
    queue->SetPause(false);
    RunQueue();
  }
}

// Filling and showing are two steps. The move itself puts the lines on the buttons, while
// visibility waits for the posted event, so with the queue paused the first button already holds
// its line and yet nothing is visible.
TEST_F(UIManagerTest, ThePlayersTurnFillsTheButtonsAtOnceAndShowsThemWithTheEvent) {
  queue->SetPause(true);
  auto a = Line("Yes", true), b = Line("No", true);
  display->MoveNext({a.get(), b.get()}, true, false);
  EXPECT_EQ(Pending(), std::vector<std::string>{"ShowButtons"});
  const auto shown = buttons->buttons();
  EXPECT_EQ(shown[0]->current(), a.get());
  EXPECT_FALSE(buttons->visible());
  queue->SetPause(false);
  RunQueue();
  EXPECT_TRUE(buttons->visible());

  // The same two lines with the turn given to the other player: neither the buttons nor a message
  // may be announced here.
  queue->SetPause(true);
  display->MoveNext({a.get(), b.get()}, false, false);
  EXPECT_TRUE(Pending().empty()) << "the other player is choosing";
}

// "Alice" exists only as a pair, so the side decides: "Alice1" for this player, "Alice2"
// otherwise. The first message leaves its side unset and is treated like the second, which sets it
// to false. "Narrator" is found under its own name and gets no suffix. The slots follow the order
// in which the messages were added.
TEST_F(UIManagerTest, SkinsWithoutTheirOwnNameTakeTheSideSuffix) {
  display->AddMessage(Said("Mine", "Alice"));
  MessageData theirs = Said("Theirs", "Alice");
  theirs.thisPlayer = false;
  display->AddMessage(theirs);
  MessageData mine = Said("Mine", "Alice");
  mine.thisPlayer = true;
  display->AddMessage(mine);
  display->AddMessage(Said("Told", "Narrator"));
  const auto& slots = *Chunks().at(0)->container()->messages;
  EXPECT_EQ(slots[0]->skin, "Alice2");
  EXPECT_EQ(slots[1]->skin, "Alice2");
  EXPECT_EQ(slots[2]->skin, "Alice1");
  EXPECT_EQ(slots[3]->skin, "Narrator");
}

// The warning has to carry the name without a suffix, since a search for "Sailor2" in the story
// would find nothing.
TEST_F(UIManagerTest, ASkinInNeitherFormIsLoggedAsTheStoryWroteIt) {
  Platform::LogCapture log;
  display->AddMessage(Said("Ahoy", "Sailor"));
  EXPECT_TRUE(log.Contains("There is no skin named Sailor.", Platform::LogLevel::Warning));
  EXPECT_FALSE(log.Contains("Sailor2", Platform::LogLevel::Warning));
}

// A save also takes in messages that still wait in the queue, except the last one. It remembers
// how many it took, here 2, so that they are not recorded again when they are shown later.
TEST_F(UIManagerTest, SavingWithThreePendingMessagesRecordsTwoAndNeverTwice) {
  display->AddMessage(Said("Shown before"));
  queue->SetPause(true);
  for (const char* text : {"One", "Two", "Three"}) queue->Add(H(EventName::AddSystemMessage), {Said(text)});
  Nrbf::Hashtable table;
  display->SaveData(table);
  auto saved = Saved(table);
  ASSERT_EQ(saved.size(), 3u) << "the one shown and the first two pending";
  for (const MessageData& m : saved) EXPECT_TRUE(m.data.text.empty()) << "text lines are stored by file and id";
  EXPECT_EQ(display->countBeforeMessagesListUpdate(), 2);

  // Saving again before they are shown records nothing new.
  display->SaveData(table);
  EXPECT_EQ(Saved(table).size(), 3u);

  // Showing "One" and "Two" brings the count from 2 down to 0 without recording them. "Three"
  // comes after that and is recorded as new, so the next save grows the list from three entries to
  // four.
  queue->SetPause(false);
  RunQueue();
  EXPECT_EQ(display->countBeforeMessagesListUpdate(), 0);
  ASSERT_EQ(display->messagesSinceLastSave().size(), 1u);
  EXPECT_EQ(display->messagesSinceLastSave()[0].data.text, "Three");
  display->SaveData(table);
  EXPECT_EQ(Saved(table).size(), 4u);
  EXPECT_EQ(Chunks().at(0)->count(), 4) << "every message was shown once";
}

// Each save extends the list of the one before; the bytes are those of the whole conversation
// written at once, whether the list before was this manager's or read from a save file (where a
// null item of an older save is dropped, as when it is read).
TEST_F(UIManagerTest, EachSaveExtendsTheLastListAndWritesTheWholeConversation) {
  // Texts are empty because a saved text line does not keep its words. The skins are the ones the
  // story gave: "Alice" is expected in the save, although the chunk shows the message as "Alice2".
  const auto lines = [](std::initializer_list<const char*> skins) {
    std::vector<MessageData> said;
    for (const char* skin : skins) said.push_back(Said("", skin));
    return said;
  };
  // Comparing bytes also catches differences that decoding would hide, such as a null item or
  // another layout of the list.
  const auto bytes = [](const Nrbf::Value& list) { return Nrbf::Write(list); };
  struct Case {
    const char* what;
    std::function<Nrbf::Value(const Nrbf::Value&)> between;  // what the table holds when saving again
  };
  const std::vector<Case> cases = {
      {"the manager's own list", [](const Nrbf::Value& list) { return list; }},
      {"the list read back from its bytes", [](const Nrbf::Value& list) { return Nrbf::Read(Nrbf::Write(list)); }},
      {"an older list with a null item",
       [](const Nrbf::Value& list) {
         // Turns the saved Narrator, Alice into Narrator, null, Alice, and passes it through bytes
         // as a save file would. The next save must come out as if the null had never been there.
         std::vector<Nrbf::Value> items = Nrbf::ListItems(list);
         items.insert(items.begin() + 1, Nrbf::Value());
         return Nrbf::Read(Nrbf::Write(MessageDataNrbf::MakeMessageList(std::move(items))));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Saving moves what was recorded so far into a throwaway table, which lives until the end of
    // this statement. Without it, the messages of the previous case would be counted in this one.
    display->SaveData(*std::make_unique<Nrbf::Hashtable>());  // nothing left from the case before
    Nrbf::Hashtable table;
    display->AddMessage(Said("One", "Narrator"));
    display->AddMessage(Said("Two", "Alice"));
    display->SaveData(table);
    // Replaces the list between two saves, so the second save has to extend what the table holds
    // now. The new value is complete before it is stored, so the old list can be read while making
    // it.
    table.Set("Messages", c.between(*table.Find("Messages")));
    display->AddMessage(Said("Three", "Narrator"));
    display->SaveData(table);
    EXPECT_EQ(bytes(*table.Find("Messages")),
              bytes(MessageDataNrbf::FromMessages(lines({"Narrator", "Alice", "Narrator"}))));
    display->AddMessage(Said("Four", "Alice"));
    display->SaveData(table);
    EXPECT_EQ(bytes(*table.Find("Messages")),
              bytes(MessageDataNrbf::FromMessages(lines({"Narrator", "Alice", "Narrator", "Alice"}))));
    // One item for each of the four messages. The null item of the third case has none, otherwise
    // values and messages would no longer match by position.
    EXPECT_EQ(Nrbf::ListItems(*table.Find("MessagePlaceholders")).size(), 4u);
  }
}

// A picture's text is the path of its image, so unlike the words of a text line it has to be in
// the save.
TEST_F(UIManagerTest, PicturesKeepTheirPathWhenSaved) {
  queue->SetPause(true);
  queue->Add(H(EventName::AddPicture), {Said("Pictures/cat", "Photo", "Picture")});
  // The last pending message is left out of a save. This one takes that place, so that the picture
  // before it is recorded and the list has one entry.
  queue->Add(H(EventName::AddSystemMessage), {Said("Last")});
  Nrbf::Hashtable table;
  display->SaveData(table);
  const auto saved = Saved(table);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].data.text, "Pictures/cat");
}

// Seventeen entries are saved and sixteen can be shown. Two of these end up in the third chunk, so
// the first two chunks hold the other fourteen.
TEST_F(UIManagerTest, LoadingMeasuresTheConversationWithoutViewsAndTheNextSelectionIsShown) {
  std::vector<MessageData> messages;
  for (int i = 0; i < 16; ++i) messages.push_back(Said("Saved line " + std::to_string(i)));
  messages.push_back(Said("", "Narrator", "Unknown"));
  Nrbf::Hashtable table;
  table.Set("Messages", MessageDataNrbf::FromMessages(messages));
  const size_t freeViews = pool->FreeCount("Message");
  display->LoadData(table);
  EXPECT_EQ(pool->FreeCount("Message"), freeViews) << "the borrowed view went back";
  const auto chunks = Chunks();
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[2]->count(), 2) << "the unknown entry is skipped";
  for (Chunk* chunk : chunks) EXPECT_EQ(chunk->gameObject().childCount(), 0u) << "measured only";
  EXPECT_FLOAT_EQ(flow->rectTransform().anchoredPosition().y, display->GetHeight());
  EXPECT_FLOAT_EQ(display->lastHeight(), flow->GetHeight());
  EXPECT_TRUE(display->justRecovered());

  // The first selection after a load is added directly, taking the last chunk from 2 entries to 3,
  // and clears the recovered flag. Nothing may go through the queue for it.
  auto line = Line("Chosen before the save", true);
  display->OnSelect(line.get());
  EXPECT_FALSE(display->justRecovered());
  EXPECT_EQ(chunks[2]->count(), 3) << "displayed at once, without an event";
  EXPECT_TRUE(queue->queue().empty());
}

// The placeholder values a message was shown with travel beside "Messages", one item per message,
// and come back with it; a table written before them loads as it did.
TEST_F(UIManagerTest, PlaceholderValuesAreSavedBesideTheirMessages) {
  // The table starts with a message but no placeholder list. The save has to add an empty item for
  // it, so that one old and two new messages give three items and each index means the same
  // message in both lists.
  Nrbf::Hashtable table;
  table.Set("Messages", MessageDataNrbf::FromMessages({Said("Older, without values")}));
  MessageData counted = Said("I count 2 clues");
  counted.data.resolved = {{"123 clues", "2"}, {"456 1", "Benedict"}};
  display->AddMessage(counted);
  display->AddMessage(Said("No placeholder"));
  display->SaveData(table);
  ASSERT_EQ(Saved(table).size(), 3u);
  ASSERT_NE(table.Find("MessagePlaceholders"), nullptr);
  EXPECT_EQ(Nrbf::ListItems(*table.Find("MessagePlaceholders")).size(), 3u);

  display->LoadData(table);
  const auto& restored = display->restoredConversation();
  ASSERT_EQ(restored.size(), 3u);
  EXPECT_TRUE(restored[0].data.resolved.empty());
  EXPECT_EQ(restored[1].data.resolved, counted.data.resolved);
  EXPECT_TRUE(restored[2].data.resolved.empty());

  // One item for three messages, and in it a lone string where the saved values come in pairs. The
  // error has to name this entry, in quotes, so that it cannot be mistaken for "Messages".
  table.Set("MessagePlaceholders",
            Nrbf::MakeList(Nrbf::ElementType::Object(),
                           {Nrbf::MakeList(Nrbf::ElementType::String(), {Nrbf::Value::String("odd")})}));
  try {
    display->LoadData(table);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"MessagePlaceholders\""), std::string::npos) << e.what();
  }
}

// A chunk file that cannot be written keeps its entries in memory: the restore goes on.
TEST_F(UIManagerTest, ARestoreWritesNoChunkFileAndKeepsEveryEntry) {
  // With a plain file standing at the folder's path, no chunk file can be created below it. The
  // inner block closes the stream, so the file is on disk before the load begins.
  std::filesystem::remove_all(Chunk::Folder());
  { std::ofstream(Chunk::Folder()) << "a file where the chunk folder goes"; }
  std::vector<MessageData> messages;
  for (int i = 0; i < 16; ++i) messages.push_back(Said("Saved line " + std::to_string(i)));
  Nrbf::Hashtable table;
  table.Set("Messages", MessageDataNrbf::FromMessages(messages));
  Platform::LogCapture log;
  EXPECT_NO_THROW(display->LoadData(table));
  EXPECT_TRUE(std::filesystem::is_regular_file(Chunk::Folder())) << "nothing was written";
  // The file is removed once it has been checked, because the chunk folder cannot be created while
  // it is there.
  std::filesystem::remove(Chunk::Folder());
  EXPECT_TRUE(display->justRecovered());
  EXPECT_EQ(display->restoredConversation().size(), 16u);
  int recorded = 0;
  for (Chunk* chunk : Chunks()) {
    recorded += chunk->count();
    EXPECT_TRUE(chunk->container()) << "the entries of a restored chunk stay in memory";
  }
  EXPECT_EQ(recorded, 16) << "every entry is kept";
  // A write that failed and was only logged would show up here.
  EXPECT_TRUE(log.Entries().empty());
}

// A long conversation comes back with only its last two screens measured; the reader scrolls back
// to its first message, the wheel's way, one step a frame.
TEST_F(UIManagerTest, ScrollingBackThroughALongRestoredConversationShowsEveryMessageWithoutJumps) {
  std::vector<MessageData> messages;
  for (int i = 0; i < 400; ++i) {
    // Every third line wraps over several lines, so its least height is short of its height.
    std::string text = "Saved line " + std::to_string(i);
    // Thirty times nine characters add 270 to the line, which makes it wrap.
    if (i % 3 == 0)
      for (int words = 0; words < 30; ++words) text += " and more";
    messages.push_back(Said(text, i % 2 ? "Alice" : "Narrator"));
  }
  Nrbf::Hashtable table;
  table.Set("Messages", MessageDataNrbf::FromMessages(messages));
  display->LoadData(table);
  app.Step(3);
  const auto estimated = [&] {
    size_t count = 0;
    for (Chunk* chunk : Chunks()) count += chunk->estimated() ? 1 : 0;
    return count;
  };
  // Guards the test itself: if most chunks were already measured, scrolling would hardly meet an
  // estimate being replaced by a real height, which is where a jump could happen.
  ASSERT_GT(estimated(), Chunks().size() / 2) << "most of the conversation is not measured yet";

  RectTransform& content = *scroll->content.Get();
  // Position 1 is the top. The limit of 5000 steps ends the loop if the view stops advancing, and
  // the check after it then reports that the top was not reached.
  for (int step = 0; step < 5000 && scroll->verticalNormalizedPosition() < 1; ++step) {
    // The lowest chunk on screen, which the reader is looking at while the view moves up.
    Chunk* watched = nullptr;
    for (Chunk* chunk : Chunks())
      if (chunk->visible()) watched = chunk;
    ASSERT_NE(watched, nullptr);
    // When a chunk above is measured, its height changes, and the view has to make up for that.
    // The watched chunk may therefore move only as far as the content does: from 300, with the
    // content moved by -40, it must be at 260.
    const float top = Chunk::ScreenRect(watched->rectTransform()).y;
    const float before = content.anchoredPosition().y;
    Platform::PointerEventData wheel;
    wheel.scroll = 1;
    scroll->OnScroll(wheel);
    app.Step();
    const float moved = content.anchoredPosition().y - before;
    ASSERT_FLOAT_EQ(Chunk::ScreenRect(watched->rectTransform()).y, top + moved)
        << "what the reader sees moves with the wheel only, step " << step;
    for (Chunk* chunk : Chunks())
      ASSERT_FALSE(chunk->visible() && chunk->estimated()) << "a chunk is measured before it shows";
  }
  ASSERT_GE(scroll->verticalNormalizedPosition(), 1.0f) << "the top was reached";

  Chunk& first = *Chunks().front();
  ASSERT_TRUE(first.visible());
  ASSERT_GT(first.gameObject().childCount(), 0u);
  auto* text = first.gameObject().GetChild(0).GetComponentInChildren<Platform::Text>(true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text().rfind("Saved line 0 ", 0), 0u) << text->text();
  EXPECT_FLOAT_EQ(Chunk::ScreenRect(first.rectTransform()).y, static_cast<float>(Platform::Screen::height()))
      << "the first message sits at the top of the view, without a gap above it";

  // Every chunk now has the height its entries measure, and they are stacked without gaps.
  float offset = 0;
  // Each chunk starts where the one before ends, going down from 0: heights of 300 and 250 give
  // positions 0 and -300 and a flow height of 550. Measuring again must report 0, meaning that no
  // height was still out of date.
  for (Chunk* chunk : Chunks()) {
    EXPECT_FALSE(chunk->estimated());
    EXPECT_FLOAT_EQ(chunk->rectTransform().anchoredPosition().y, offset);
    const float height = chunk->rectTransform().rect().height;
    EXPECT_FLOAT_EQ(chunk->MeasureEntries(), 0) << "chunk " << chunk->id();
    offset -= height;
  }
  EXPECT_FLOAT_EQ(flow->GetHeight(), -offset);
}

// The entry is a string where a list is expected. Loading must fail with an error naming the
// entry, and the display must still be enabled afterwards.
TEST_F(UIManagerTest, ACorruptMessagesEntryIsAClearError) {
  Nrbf::Hashtable table;
  table.Set("Messages", Nrbf::Value::String("not a list"));
  try {
    display->LoadData(table);
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"Messages\""), std::string::npos) << e.what();
  }
  EXPECT_TRUE(display->enabled());
}

TEST_F(UIManagerTest, WithoutAMessageFactoryTextsAreRecordedAndPicturesAreNot) {
  // Destruction takes effect with the next frame, hence the step. Disabling and enabling the
  // display then lets it start again with the factory gone.
  Platform::Object::Destroy(&creator->gameObject());
  app.Step();
  display->SetEnabled(false);
  display->SetEnabled(true);
  display->AddMessage(Said("Unseen"));
  display->AddPicture(Said("Pictures/cat", "Photo", "Picture"));
  EXPECT_EQ(display->messagesSinceLastSave().size(), 1u);
  EXPECT_TRUE(Chunks().empty());
}

// The height is that of the flow, plus the buttons and a margin of 24 while they show: a flow of
// 200 and buttons of 100 give 324. The thirty frames give showing and hiding time to finish before
// the height is read.
TEST_F(UIManagerTest, HeightGrowsWithTheConversationAndTheMarginCountsOnlyWhileButtonsShow) {
  auto a = Line("A choice", true);
  for (int i = 0; i < 3; ++i) display->AddMessage(Said("Line " + std::to_string(i)));
  app.Step(3);
  const float withoutButtons = display->GetHeight();
  EXPECT_FLOAT_EQ(withoutButtons, flow->GetHeight());
  buttons->SetButtons({a.get()});
  buttons->Show(true);
  app.Step(30);
  EXPECT_FLOAT_EQ(display->GetHeight(), withoutButtons + buttons->GetHeight() + 24);
  buttons->Show(false);
  app.Step(30);
  EXPECT_FLOAT_EQ(display->GetHeight(), withoutButtons);
  EXPECT_FLOAT_EQ(flow->rectTransform().anchoredPosition().y, withoutButtons) << "the flow follows the height";
}

// A template that cannot be found is logged as an error and adds nothing, so the count stays at
// the one feedback present from the start.
TEST_F(UIManagerTest, MissingFeedbackTemplatesAreLoggedWithTheirPath) {
  Platform::LogCapture log;
  display->AddFeedback("Test/Nowhere");
  EXPECT_TRUE(log.Contains("Test/Nowhere", Platform::LogLevel::Error));
  EXPECT_EQ(feedbacks->count(), 1u) << "only the input-required mark of the settings";
}

}  // namespace
}  // namespace DisplayTest
