#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

namespace {

// Records its hooks; a box-like component asks the frame loop to pass over it once started.
class Box final : public Platform::Component {
 public:
  explicit Box(std::vector<std::string>* log) : m_log(log) { SkipFrameHooks(); }

 protected:
  void Awake() override { m_log->push_back("Awake"); }
  void OnEnable() override { m_log->push_back("OnEnable"); }
  void Start() override { m_log->push_back("Start"); }
  void Update() override { m_log->push_back("Update"); }
  void LateUpdate() override { m_log->push_back("LateUpdate"); }
  void OnDisable() override { m_log->push_back("OnDisable"); }

 private:
  std::vector<std::string>* m_log;
};

TEST(FrameHooks, ASkippingComponentStillStartsAndActivatesButIsNotUpdated) {
  std::vector<std::string> log;  // outlives the application, whose end disables the box
  Platform::Application app;
  auto& object = Platform::GameObject::Create("Box");
  object.AddComponent<Box>(&log);
  app.Step(3);
  object.SetActive(false);
  object.SetActive(true);
  app.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "OnDisable", "OnEnable"}));
}

}  // namespace
