/*
 * Checks how the event queue paces story events: which run at once, which wait on a timer and
 * which wait for the player's tap. A handler chosen by a setting decides the pacing, so a test
 * names its handler first, posts events, steps simulated frames and compares the recorded order
 * and times. The fixture listens to the queue's Executed and WaitForInput signals and notes
 * whether an event ran inside a tap. Further tests cover events inserted at the head, pausing,
 * running without delay, bad parameters, the continue control and the handlers' names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/presentation/EventNames.h"
#include "flow/QueueTestSupport.h"
#include "flow/queue/EventsHandlers.h"
#include "flow/queue/PlayerInputButton.h"
#include "flow/queue/Queue.h"
#include "flow/queue/QueueCallback.h"
#include "platform/Hash.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace {

using Quillmark::Queue;
using Quillmark::QueueMode;
using Quillmark::QueueParameters;
namespace EventName = Quillmark::EventName;

// Events are queued by the hash of their name, and EventNameOf turns the hash back into a name for
// the log.
int32_t H(std::string_view name) { return Platform::StringToHash(name); }

struct Executed {
  std::string name;
  double time;    // simulated time of the frame it ran in
  bool afterTap;  // the player's tap made it run
};

class QueueTest : public ::testing::Test {
 protected:
  // The setting is written before the queue exists, because the queue reads it when it starts.
  // Until the step at the end has run there is no handler, so a test calls Make before it posts.
  void Make(const std::string& handler) {
    QuillmarkTest::SetEventsHandlerSetting(handler);
    auto& object = Platform::GameObject::Create("Queue");
    queue = &object.AddComponent<Queue>();
    queue->Executed.Add([this](const Quillmark::QueueObject& evt) {
      // The listener is called while the event runs. `tapping` is therefore true only for events
      // run inside PressInput, and false for those run by a later frame.
      log.push_back({Quillmark::EventNameOf(evt.hash), Platform::Time::time(), tapping});
    });
    queue->WaitForInput.Add([this](bool waiting) { waits.push_back(waiting); });
    app.Step();  // Start: the events and the handler exist from here on
  }

  void Post(std::string_view name, QueueParameters parameters = {}) { queue->Add(H(name), std::move(parameters)); }

  void Tap() {
    tapping = true;
    queue->PressInput();
    tapping = false;
  }

  // Steps frames until the queue waits for a tap or is empty (bounded).
  void RunUntilIdleOrInput() {
    // 600 frames are 10 simulated seconds, far longer than the 0.7 s waits, so a stuck queue ends
    // in a failed check and not in an endless loop.
    for (int i = 0; i < 600 && !queue->queue().empty() && queue->mode() != QueueMode::Input; ++i) app.Step();
  }

  Platform::Application app;
  Queue* queue = nullptr;
  std::vector<Executed> log;
  std::vector<bool> waits;
  bool tapping = false;
};

// One simulated frame. A timed event runs on the first frame at or after it is due, so a wait of
// 0.7 s is measured as anything from 0.7 s to about 0.717 s.
constexpr double s_frame = 1.0 / 60.0;

// Posts eight events at once and follows them through two taps. The log grows from 1 to 4 to 8
// entries, stopping where the default handler wants the player.
TEST_F(QueueTest, DefaultPolicyPacesAScriptedSequence) {
  Make("DefaultEventsHandler");
  app.Step(30);  // idle for half a second
  const double posted = Platform::Time::time();
  for (auto name : {EventName::AddSystemMessage, EventName::AddSystemMessage, EventName::AddPlayerMessage,
                    EventName::ChangeBackground, EventName::AfterChangeBackground, EventName::ChangeMusic,
                    EventName::PlayKinematic, EventName::ShowButtons})
    Post(name);

  RunUntilIdleOrInput();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "AddSystemMessage");
  EXPECT_NEAR(log[0].time, posted + s_frame, 1e-9) << "the first event after a pause runs on the next frame";
  EXPECT_EQ(queue->mode(), QueueMode::Input) << "a second partner line waits for the tap";
  app.Step(100);
  EXPECT_EQ(log.size(), 1u) << "time alone never passes a tap";

  Tap();
  RunUntilIdleOrInput();
  // Then: the player's own line 0.7 s after the tap, the background 0.7 s after it, a tap for its
  // marker, then music, cutscene and buttons 0.7 s apart (the music never counts as the last event).
  struct Expect {
    const char* name;
    bool afterTap;
    double delay;  // after the previous event
  };
  // The first row only keeps the indices in line with the log, since the loop starts at 1. Delays
  // are compared only for rows that did not run by tap.
  const Expect expected[] = {
      {"AddSystemMessage", false, 0},
      {"AddSystemMessage", true, 0},
      {"AddPlayerMessage", false, 0.7},
      {"ChangeBackground", false, 0.7},
  };
  ASSERT_EQ(log.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].name, expected[i].name);
    EXPECT_EQ(log[i].afterTap, expected[i].afterTap);
    if (!expected[i].afterTap) {
      EXPECT_GE(log[i].time - log[i - 1].time, expected[i].delay - 1e-6);
      EXPECT_LT(log[i].time - log[i - 1].time, expected[i].delay + s_frame + 1e-6);
    }
  }
  EXPECT_EQ(queue->mode(), QueueMode::Input) << "after a background change the player taps";

  Tap();
  RunUntilIdleOrInput();
  ASSERT_EQ(log.size(), 8u);
  const char* tail[] = {"AfterChangeBackground", "ChangeMusic", "PlayKinematic", "ShowButtons"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(log[4 + i].name, tail[i]);
  // Entry 4 ran with the second tap, so spacing by timer is checked from entry 5, measured against
  // the one before it.
  for (size_t i = 5; i < 8; ++i) {
    SCOPED_TRACE(log[i].name);
    EXPECT_GE(log[i].time - log[i - 1].time, 0.7 - 1e-6);
    EXPECT_LT(log[i].time - log[i - 1].time, 0.7 + s_frame + 1e-6);
  }
  // One true and false pair for each tap: the second partner line, then the marker after the
  // background change.
  EXPECT_EQ(waits, (std::vector<bool>{true, false, true, false}));
}

// The music itself waits on the timer, but it does not become the event that the next wait is
// judged by. The second message is therefore treated as following the first one directly, which
// calls for a tap.
TEST_F(QueueTest, EventsThatNeverCountLeaveTheRhythmAlone) {
  Make("DefaultEventsHandler");
  app.Step(30);
  Post(EventName::AddSystemMessage);
  RunUntilIdleOrInput();
  Post(EventName::ChangeMusic);
  Post(EventName::AddSystemMessage);
  // Music after a partner line waits like anything else would...
  EXPECT_EQ(queue->mode(), QueueMode::Time);
  RunUntilIdleOrInput();
  // ...but the message after it still waits for the tap, as if the music had not been there.
  EXPECT_EQ(log.back().name, "ChangeMusic");
  EXPECT_EQ(queue->mode(), QueueMode::Input);
}

TEST_F(QueueTest, DebugPolicyDropsCutscenesAndSpacesEverythingElse) {
  Make("DebugEventsHandler");
  app.Step(30);
  for (auto name :
       {EventName::AddSystemMessage, EventName::PlayKinematic, EventName::AddSystemMessage, EventName::ShowButtons})
    Post(name);
  // Checked before any frame has run, so the cutscene was turned away when it was posted and not
  // skipped later.
  EXPECT_EQ(queue->queue().size(), 3u) << "the cutscene never enters the queue";
  RunUntilIdleOrInput();
  ASSERT_EQ(log.size(), 3u);
  for (size_t i = 1; i < log.size(); ++i) {
    EXPECT_EQ(log[i].name == "PlayKinematic", false);
    EXPECT_GE(log[i].time - log[i - 1].time, 0.1 - 1e-6);
    EXPECT_LT(log[i].time - log[i - 1].time, 0.1 + s_frame + 1e-6);
  }
}

TEST_F(QueueTest, UnknownPolicyFallsBackToTheDefaultWithAnError) {
  // The capture has to exist before Make, because the error is logged while the queue starts.
  Platform::LogCapture capture;
  Make("NoSuchHandler");
  EXPECT_TRUE(capture.Contains("NoSuchHandler", Platform::LogLevel::Error));
  EXPECT_NE(dynamic_cast<Quillmark::DefaultEventsHandler*>(queue->handler()), nullptr);
}

// A tap counts only when the queue is running and in Input mode. One made while it is paused or
// while the head waits on time runs nothing.
TEST_F(QueueTest, TapsDoNothingWhilePausedOrWaitingOnTime) {
  Make("DefaultEventsHandler");
  app.Step(30);
  Post(EventName::AddSystemMessage);
  Post(EventName::AddSystemMessage);
  RunUntilIdleOrInput();
  queue->SetPause(true);
  Tap();
  EXPECT_EQ(log.size(), 1u) << "paused";
  queue->SetPause(false);
  Tap();
  EXPECT_EQ(log.size(), 2u);

  // The last event was a partner line run by the tap, and a player's line after it is timed, so
  // the mode turns to Time without any input.
  Post(EventName::AddPlayerMessage);  // the local player's line waits 0.7 s
  Post(EventName::AddPlayerMessage);
  EXPECT_EQ(queue->mode(), QueueMode::Time);
  Tap();
  EXPECT_EQ(log.size(), 2u) << "a head waiting on time ignores the tap";
}

TEST_F(QueueTest, InsertRunsAheadUnderTheTimerInForce) {
  Make("DefaultEventsHandler");
  app.Step(30);
  Post(EventName::AddPlayerMessage);
  RunUntilIdleOrInput();
  Post(EventName::AddPlayerMessage);  // 0.7 s after the previous one
  // Five frames use up about 0.083 s of the 0.7 s wait. The inserted event goes ahead of the
  // waiting line but still has to sit out the timer that is already running.
  app.Step(5);
  queue->Insert(H(EventName::ShowFeedback));
  RunUntilIdleOrInput();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].name, "ShowFeedback");
  EXPECT_GE(log[1].time - log[0].time, 0.7 - 1e-6) << "the inserted event waited for the head's timer";
  EXPECT_EQ(log[2].name, "AddPlayerMessage");
}

// No frame is stepped after posting, so Post and Insert must themselves run the events before they
// return.
TEST_F(QueueTest, NoDelayRunsEverythingAtOnce) {
  Make("DefaultEventsHandler");
  queue->SetNoDelay(true);
  Post(EventName::AddSystemMessage);
  Post(EventName::AddSystemMessage);
  queue->Insert(H(EventName::ShowButtons));
  EXPECT_TRUE(queue->queue().empty());
  EXPECT_EQ(log.size(), 3u);
}

// A listener inserts an event at the front while the head is still running. If the queue took off
// its front entry after the call, it would remove the newcomer and run the old head again.
TEST_F(QueueTest, AnEventInsertedWhileTheHeadRunsIsNotLostInItsPlace) {
  Make("DefaultEventsHandler");
  // Lets the listener insert once only, so a repeated message could not keep adding events.
  bool inserted = false;
  queue->Executed.Add([&](const Quillmark::QueueObject& evt) {
    if (!inserted && evt.hash == H(EventName::AddSystemMessage)) {
      inserted = true;
      queue->Insert(H(EventName::FlowAnimation));
    }
  });
  app.Step(30);
  Post(EventName::AddSystemMessage);
  Post(EventName::ShowButtons);
  RunUntilIdleOrInput();
  ASSERT_GE(log.size(), 1u);
  // Both events are still queued, the inserted one ahead of ShowButtons, and only the finished
  // message is gone.
  ASSERT_EQ(queue->queue().size(), 2u);
  EXPECT_EQ(Quillmark::EventNameOf(queue->queue()[0].hash), "FlowAnimation");
  EXPECT_EQ(Quillmark::EventNameOf(queue->queue()[1].hash), "ShowButtons");
}

// Each event finds what it acts on in its first parameter: ShowFeedback activates the given object
// and LaunchEnding calls the given callback. No delay is set, so both have happened when Post
// returns.
TEST_F(QueueTest, EndingAndFeedbackEventsActOnTheirParameters) {
  Make("DebugEventsHandler");
  auto& feedback = Platform::GameObject::Create("Feedback");
  feedback.SetActive(false);
  int endings = 0;
  queue->SetNoDelay(true);
  Post(EventName::ShowFeedback, {feedback});
  Post(EventName::LaunchEnding, {std::shared_ptr<Quillmark::QueueParameterObject>(
                                    std::make_shared<Quillmark::QueueCallback>("Ending", [&] { ++endings; }))});
  EXPECT_TRUE(feedback.activeSelf());
  EXPECT_EQ(endings, 1);
}

// A string stands where ShowFeedback needs a game object. The event is logged as one error and
// changes nothing, and the queue still accepts a correct event afterwards.
TEST_F(QueueTest, AMalformedPostIsLoggedOnceWithItsNameAndDoesNothing) {
  Make("DebugEventsHandler");
  auto& feedback = Platform::GameObject::Create("Feedback");
  feedback.SetActive(false);
  queue->SetNoDelay(true);
  Platform::LogCapture capture;
  Post(EventName::ShowFeedback, {std::string("Feedback")});
  EXPECT_FALSE(feedback.activeSelf());
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_TRUE(capture.Contains("ShowFeedback", Platform::LogLevel::Error));
  // The typed event carries the object itself, so it activates the feedback and the log stays at
  // one entry.
  queue->Post(Quillmark::Events::ShowFeedback{feedback});
  EXPECT_TRUE(feedback.activeSelf());
  EXPECT_EQ(capture.Entries().size(), 1u);
}

TEST(QueueObjectText, ListsTheHashAndEachParameter) {
  Quillmark::QueueObject evt{42, {}};
  evt.parameters.emplace_back(std::string("path/to"));
  evt.parameters.emplace_back(int32_t(3));
  evt.parameters.emplace_back(true);
  evt.parameters.emplace_back(Quillmark::MessageData({"Hello", "f", 1, "Text"}, "Cop"));
  // The hash comes first, then one line for each parameter. The boolean is written "True", and the
  // message appears as its speaker, a tab and its text, leaving out the other fields.
  EXPECT_EQ(evt.ToString(), "42\n - path/to\n - 3\n - True\n - Cop\tHello");
}

}  // namespace

namespace {

TEST_F(QueueTest, ContinueControlShowsWhileTheQueueWaitsForATap) {
  Make("DefaultEventsHandler");
  auto& control = Platform::GameObject::Create("Continue");
  auto& button = control.AddComponent<Platform::Button>();
  control.AddComponent<Quillmark::PlayerInputButton>();
  app.Step();
  // The control switches its own object off, yet has to come back when the queue waits. Its link
  // to the queue must therefore keep working while the object is inactive.
  EXPECT_FALSE(control.activeSelf()) << "hidden until the queue waits";

  app.Step(30);
  Post(EventName::AddSystemMessage);
  Post(EventName::AddSystemMessage);
  RunUntilIdleOrInput();
  EXPECT_TRUE(control.activeSelf());
  // Goes through the button's own click and not the fixture's Tap, so the second event can only
  // have run because the control passed the click on.
  button.onClick.Invoke();
  EXPECT_EQ(log.size(), 2u) << "the tap went to the queue";
  EXPECT_FALSE(control.activeSelf());
}

}  // namespace

namespace {

// A handler's name may stand alone or after "Quillmark.". Another prefix, an empty name, or the
// prefix with nothing behind it gives null, the case in which the queue has to fall back to its
// default.
TEST(EventsHandlerNames, PoliciesAreNamedWithOrWithoutTheirNamespace) {
  const struct {
    const char* name;
    bool known;
  } cases[] = {{"DefaultEventsHandler", true},
               {"Quillmark.DebugEventsHandler", true},
               {"Quillmark.VerdaneCustomEventsHandler", true},
               {"NoWaitingAfterChangeBackgroundHandler", true},
               {"Other.DefaultEventsHandler", false},
               {"Quillmark.", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(Quillmark::EventsHandler::Create(c.name) != nullptr, c.known) << c.name;
}

}  // namespace
