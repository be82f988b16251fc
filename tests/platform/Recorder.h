#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace PlatformTest {

// Every lifecycle hook appends "<label>.<Hook>" to a shared journal, so a test can pin the order.
class Recorder : public Platform::Component {
 public:
  Recorder(std::vector<std::string>& journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

  bool recordUpdates = true;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    if (recordUpdates) Note("Update");
  }
  void LateUpdate() override {
    if (recordUpdates) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { m_journal.push_back(m_label + "." + hook); }

  std::vector<std::string>& m_journal;
  std::string m_label;
};

}  // namespace PlatformTest
