#pragma once
// A game process's request layer against a real server: an application with a simulated clock,
// stepped frame by frame until what the test waits for has happened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LiveServer.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "platform/Log.h"
#include "platform/core/Application.h"

namespace Quillmark::Testing {

// What a request's callback received.
struct Outcome {
  int calls = 0;
  std::string error;
  ServerResponse response;
};

class OnlineTest : public ::testing::Test {
 protected:
  // A bound so a broken build fails instead of hanging; far above any wait of these tests.
  static constexpr auto s_patience = std::chrono::seconds(90);

  void SetUp() override {
    if (!LiveServer::Available()) GTEST_SKIP() << "this build has no game server";
    m_server = std::make_unique<LiveServer>(ServerFlags());
    network().SetServers({{"test", m_server->url(), LiveServer::s_secret}});
  }

  virtual std::vector<std::string> ServerFlags() const { return {}; }

  AsyncNetwork& network() { return AsyncNetwork::instance(); }
  NetworkData& data() { return NetworkData::instance(); }
  LiveServer& server() { return *m_server; }

  // Frames until the predicate holds (true) or patience runs out (false).
  bool StepUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + s_patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      m_app.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }

  // Sends one request and waits for its callback.
  Outcome Call(const std::string& type, std::vector<std::string> values = {}) {
    auto outcome = std::make_shared<Outcome>();
    network().MakeRequest(type, Recorder(outcome), std::move(values));
    EXPECT_TRUE(StepUntil([&] { return outcome->calls > 0; })) << type << " never called back";
    return *outcome;
  }

  static RequestCallback Recorder(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const std::string& error, const ServerResponse& response) {
      ++outcome->calls;
      outcome->error = error;
      outcome->response = response;
    };
  }

  // A new account, signed in: its token is the one requests send.
  void Register(const std::string& name, const std::string& password = "password1") {
    const Outcome created = Call("Create", {name, name + "@example.org", password});
    ASSERT_EQ(created.error, "") << name;
  }

  Platform::Application m_app;
  Platform::LogCapture m_log;

 private:
  std::unique_ptr<LiveServer> m_server;
};

}  // namespace Quillmark::Testing
