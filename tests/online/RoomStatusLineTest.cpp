// The game's status line for an online game, on a simulated clock (60 frames a second): hidden
// offline and when nothing is awaited, the partner choosing and the connection lost as they change,
// a move on its way only once it lasts, then through for a moment, and a refusal until the next
// move goes. Without interface texts loaded each text shows as its key.
#include <gtest/gtest.h>

#include "online/room/RoomStatus.h"
#include "online/room/RoomStatusLine.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {
namespace {

class RoomStatusLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::GameObject& root = Platform::GameObject::Create("Room Status");
    root.AddComponent<Platform::RectTransform>();
    Platform::GameObject& line = Platform::GameObject::Create("Line", &root);
    line.AddComponent<Platform::RectTransform>();
    m_text = &line.AddComponent<Platform::Text>();
    m_line = &root.AddComponent<RoomStatusLine>();
    m_line->line = Platform::Ref<Platform::GameObject>(&line);
    m_line->text = Platform::Ref<Platform::Text>(m_text);
    m_app.Step();
  }

  void StepSeconds(double seconds) { m_app.Step(static_cast<int>(seconds * 60) + 1); }
  RoomStatus& status() { return RoomStatus::instance(); }
  // What the line shows: nothing while it is hidden.
  std::string shown() const { return m_line->line->activeSelf() ? m_text->text() : "<hidden>"; }

  Platform::Application m_app;
  RoomStatusLine* m_line = nullptr;
  Platform::Text* m_text = nullptr;
};

TEST_F(RoomStatusLineTest, AnOfflineGameShowsNoLine) {
  StepSeconds(1);
  EXPECT_EQ(shown(), "<hidden>");
}

TEST_F(RoomStatusLineTest, ThePartnerChoosingAndALostConnectionAreShownWhileTheyLast) {
  status().SetPartner("Ada");
  status().SetWait(RoomStatus::Wait::PartnerChoosing);
  m_app.Step();
  EXPECT_EQ(shown(), "Partner choosing");
  status().SetWait(RoomStatus::Wait::ConnectionLost);
  m_app.Step();
  EXPECT_EQ(shown(), "Connection lost");
  status().SetWait(RoomStatus::Wait::PartnerChoosing);
  m_app.Step();
  EXPECT_EQ(shown(), "Partner choosing") << "back from the lost connection, the partner is still choosing";
  status().SetWait(RoomStatus::Wait::None);
  m_app.Step();
  EXPECT_EQ(shown(), "<hidden>");
}

TEST_F(RoomStatusLineTest, AMoveOnItsWayIsShownOnceItLastsThenThroughForAMoment) {
  status().SetSending(true);
  m_app.Step();
  EXPECT_EQ(shown(), "<hidden>") << "a quick upload shows nothing";
  status().SetSending(false);
  StepSeconds(RoomStatusLine::s_throughShownFor);
  EXPECT_EQ(shown(), "<hidden>") << "nor is it said to be through";

  status().SetSending(true);
  StepSeconds(RoomStatusLine::s_sendingShownAfter);
  EXPECT_EQ(shown(), "Move sending");
  status().SetSending(false);
  m_app.Step();
  EXPECT_EQ(shown(), "Move sent");
  // The partner's turn comes with it: the move's news is given first, then who is choosing.
  status().SetPartner("Ada");
  status().SetWait(RoomStatus::Wait::PartnerChoosing);
  StepSeconds(RoomStatusLine::s_throughShownFor);
  EXPECT_EQ(shown(), "Partner choosing");
}

TEST_F(RoomStatusLineTest, AMoveTheServerDoesNotAnswerShowsTheLostConnectionUntilItIsThrough) {
  status().SetSending(true);
  StepSeconds(RoomStatusLine::s_sendingShownAfter);
  EXPECT_EQ(shown(), "Move sending");
  status().SetWait(RoomStatus::Wait::ConnectionLost);
  StepSeconds(10);
  EXPECT_EQ(shown(), "Connection lost") << "the move is still on its way, and not refused";
  status().SetWait(RoomStatus::Wait::None);
  status().SetSending(false);
  m_app.Step();
  EXPECT_EQ(shown(), "Move sent");
}

TEST_F(RoomStatusLineTest, ARefusedMoveIsShownUntilTheNextMoveGoes) {
  status().SetSending(true);
  status().Refused("HTTP/1.1 500 Internal Server Error");
  m_app.Step();
  EXPECT_EQ(shown(), "Move refused");
  StepSeconds(10);
  EXPECT_EQ(shown(), "Move refused") << "the choices offered again are answered by it";
  status().SetSending(true);
  m_app.Step();
  EXPECT_EQ(shown(), "<hidden>");
}

}  // namespace
}  // namespace Quillmark::Testing
