/*
 * Checks how presentation events travel through the queue: an event becomes a hash and a list of
 * positional parameters, and reading turns that list back into the event. FromParameters and
 * FromQueueObject give an empty result when the list or the hash does not fit, while Read also
 * logs an error. The tests share no state; the last one captures the log to count its entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/presentation/PresentationEvents.h"
#include "platform/Log.h"

namespace {

using namespace Quillmark;

// The positional form of each event as logs and transcripts print it: the order of the fields is
// the order of the parameters, which the queue's readers and the transcripts rely on.
TEST(PresentationEvents, EachRecordBecomesItsParametersInOrderAndBack) {
  const Events::ChangeMusic music{"Musics/rain", QueueEnum{1, "Interlude"}};
  const QueueObject posted = Events::ToQueueObject(music);
  EXPECT_EQ(posted.hash, Platform::StringToHash("ChangeMusic"));
  // A QueueEnum prints as its name, Interlude here, and not as its number 1.
  EXPECT_EQ(posted.ToString(), std::to_string(posted.hash) + "\n - Musics/rain\n - Interlude");
  const auto read = Events::FromQueueObject<Events::ChangeMusic>(posted);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->path, "Musics/rain");
  EXPECT_EQ(read->mode.value, 1);

  const auto zone = Events::FromQueueObject<Events::MapSetZoomActive>(
      Events::ToQueueObject(Events::MapSetZoomActive{"harbour", true}));
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->id, "harbour");
  EXPECT_TRUE(zone->active);

  const MessageData line(PunchlineText("Hello", "Demo/Night", 3, PunchlineText::EffectTextType), "Cop", true);
  const auto message =
      Events::FromQueueObject<Events::AddPlayerMessage>(Events::ToQueueObject(Events::AddPlayerMessage{line}));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->message, line);

  EXPECT_TRUE(Events::ToParameters(Events::ShowButtons{}).empty());
  // An event without fields must still be told apart from a failed read, so an empty list gives a
  // result that holds an event.
  EXPECT_TRUE(Events::FromParameters<Events::ShowButtons>({}));
}

TEST(PresentationEvents, ParametersOfAnotherShapeOrEventReadAsNothing) {
  struct Case {
    const char* what;
    QueueParameters parameters;
  };
  const Case cases[] = {
      {"none", {}},
      {"one too few", {std::string("Musics/rain")}},
      {"one too many", {std::string("Musics/rain"), QueueEnum{0, "Loop"}, 3}},
      {"a number for the path", {7, QueueEnum{0, "Loop"}}},
      {"swapped", {QueueEnum{0, "Loop"}, std::string("Musics/rain")}},
  };
  for (const Case& c : cases) EXPECT_FALSE(Events::FromParameters<Events::ChangeMusic>(c.parameters)) << c.what;
  // Both events carry one string, so the parameters alone would fit; the hash in the queue object
  // is what tells them apart.
  const QueueObject sound = Events::ToQueueObject(Events::PlaySound{"thunder"});
  EXPECT_FALSE(Events::FromQueueObject<Events::ChangeBackground>(sound)) << "another event with the same shape";
}

TEST(PresentationEvents, AMalformedPostIsLoggedOnceWithTheEventsName) {
  Platform::LogCapture capture;
  EXPECT_FALSE(Events::Read<Events::MapSetLayer>({std::string("two")}));
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_TRUE(capture.Contains("MapSetLayer", Platform::LogLevel::Error));
  EXPECT_TRUE(capture.Contains("two"));

  // Without the clear, the entry of the failed read would still be there and the emptiness check
  // below would fail.
  capture.Clear();
  EXPECT_TRUE(Events::Read<Events::MapSetLayer>({2}));
  EXPECT_TRUE(capture.Entries().empty());
}

}  // namespace
