// What the terminal says of an online game's waits: each change once, who is choosing only once
// the conversation is idle, the connection lost and back, a move on its way only when it lasts, and
// a refused move. Without interface texts loaded each text shows as its key.
#include <gtest/gtest.h>

#include "app/TerminalRoomStatus.h"
#include "platform/core/Application.h"

namespace {

using Quillmark::RoomStatus;
using Quillmark::App::TerminalRoomStatus;
using Lines = std::vector<std::string>;

class TerminalRoomStatusTest : public ::testing::Test {
 protected:
  RoomStatus& status() { return RoomStatus::instance(); }

  Platform::Application m_app;
  TerminalRoomStatus m_terminal;
};

TEST_F(TerminalRoomStatusTest, NothingIsSaidOfAnOfflineGame) { EXPECT_EQ(m_terminal.Take(true), Lines{}); }

TEST_F(TerminalRoomStatusTest, ThePartnerChoosingIsSaidOnceTheConversationIsIdle) {
  status().SetPartner("Ada");
  status().SetWait(RoomStatus::Wait::PartnerChoosing);
  EXPECT_EQ(m_terminal.Take(false), Lines{}) << "lines are still being shown";
  EXPECT_EQ(m_terminal.Take(true), Lines{"Partner choosing"});
  EXPECT_EQ(m_terminal.Take(true), Lines{}) << "once";
  // Lost, then back: both are said, and the partner is still choosing.
  status().SetWait(RoomStatus::Wait::ConnectionLost);
  EXPECT_EQ(m_terminal.Take(true), Lines{"Connection lost"});
  status().SetWait(RoomStatus::Wait::PartnerChoosing);
  EXPECT_EQ(m_terminal.Take(true), Lines{"Partner choosing"});
  status().SetWait(RoomStatus::Wait::None);
  EXPECT_EQ(m_terminal.Take(true), Lines{});
}

TEST_F(TerminalRoomStatusTest, AMoveOnItsWayIsSaidWhenItLastsAndARefusalAlways) {
  status().SetSending(true);
  EXPECT_EQ(m_terminal.Take(true), Lines{}) << "a quick upload says nothing";
  status().SetSending(false);
  EXPECT_EQ(m_terminal.Take(true), Lines{});

  status().SetSending(true);
  m_app.Step(static_cast<int>(TerminalRoomStatus::s_sendingShownAfter * 60) + 2);
  EXPECT_EQ(m_terminal.Take(true), Lines{"Move sending"});
  status().SetSending(false);
  EXPECT_EQ(m_terminal.Take(true), Lines{"Move sent"});

  status().SetSending(true);
  status().Refused("HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(m_terminal.Take(true), Lines{"Move refused"});
  EXPECT_EQ(m_terminal.Take(true), Lines{}) << "once";
}

}  // namespace
