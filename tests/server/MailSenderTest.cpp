// The background delivery of the outbox: retries until the mail server takes a message, gives up
// on messages whose link has expired, and never loses one at a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "MailSender.h"
#include "TestServer.h"

namespace Quillmark::Server {
namespace {

namespace fs = std::filesystem;

// Looks at the folder itself and not below it, so messages moved to a subfolder are not counted. A
// folder that does not exist yet counts as 0, because the error code makes the iteration empty.
size_t Messages(const fs::path& folder) {
  size_t n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".eml") ++n;
  return n;
}

// Waits (bounded) until `done` holds.
template <class F>
bool Eventually(F done) {
  // The steady clock keeps the limit of 20 seconds independent of changes to the system time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class MailSenderTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(m_dir); }
  // Declared before m_outbox, which is built from it.
  const fs::path m_dir = Testing::TempDir("qm-mail");
  const fs::path m_outbox = m_dir / "outbox";
};

TEST_F(MailSenderTest, AFailedDeliveryIsTriedAgainUntilTheServerTakesIt) {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> delivered;
  // Counts attempts, not just failures: attempts 0 and 1 throw, the third delivers, and the count
  // ends at 3.
  int failures = 0;
  MailSender sender(m_outbox.string(),
                    [&](const std::string& to, const std::string& message, const std::atomic<bool>&) {
                      std::lock_guard lock(mutex);
                      if (failures++ < 2) throw std::runtime_error("mail server busy");
                      delivered.emplace_back(to, message);
                    },
                    {std::chrono::milliseconds(10), std::chrono::seconds(3600)});
  // The callback wakes the sender when a message is sent; the sender is declared first, so it
  // outlives the mailer that refers to it.
  OutboxMailer outbox(m_outbox.string(), "noreply@example.org", [&] { sender.Wake(); });
  outbox.Send({"alice@example.org", "Your password", "the link"});
  ASSERT_TRUE(Eventually([&] { return Messages(m_outbox) == 0; }));
  // The sender is still alive and its callback writes these variables under the same mutex.
  std::lock_guard lock(mutex);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(failures, 3);
  EXPECT_EQ(delivered[0].first, "alice@example.org");
  EXPECT_NE(delivered[0].second.find("From: noreply@example.org\r\n"), std::string::npos);
  EXPECT_NE(delivered[0].second.find("Subject: Your password\r\n"), std::string::npos);
  EXPECT_NE(delivered[0].second.find("the link"), std::string::npos);
}

TEST_F(MailSenderTest, AMessageOlderThanItsLinkIsSetAsideUndelivered) {
  // Stored before the sender exists. With an age limit of 0 seconds the message has already
  // expired when the sender looks at it.
  OutboxMailer(m_outbox.string()).Send({"bob@example.org", "Old", "expired link"});
  bool tried = false;
  MailSender sender(m_outbox.string(),
                    [&](const std::string&, const std::string&, const std::atomic<bool>&) { tried = true; },
                    {std::chrono::milliseconds(10), std::chrono::seconds(0)});
  // The message is moved to a subfolder, not deleted, so it can still be found.
  ASSERT_TRUE(Eventually([&] { return Messages(m_outbox / "undeliverable") == 1; }));
  EXPECT_EQ(Messages(m_outbox), 0u);
  EXPECT_FALSE(tried);
}

TEST_F(MailSenderTest, AStopCancelsADeliveryInProgressAndKeepsTheMessage) {
  OutboxMailer(m_outbox.string()).Send({"carol@example.org", "Hi", "text"});
  // Atomic because the delivery callback sets it while the test waits for it.
  std::atomic<bool> started{false};
  {
    // Leaving this block destroys the sender in the middle of a delivery; the loop ends only
    // because that sets cancel.
    MailSender sender(m_outbox.string(), [&](const std::string&, const std::string&, const std::atomic<bool>& cancel) {
      started = true;
      // A mail server that never answers: only the cancel ends the wait.
      while (!cancel) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // Throwing reports the delivery as failed. A normal return would count as delivered, and the
      // message would leave the outbox.
      throw std::runtime_error("cancelled");
    });
    ASSERT_TRUE(Eventually([&] { return started.load(); }));
  }
  EXPECT_EQ(Messages(m_outbox), 1u);
}

}  // namespace
}  // namespace Quillmark::Server
