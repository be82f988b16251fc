#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "StoryTestSupport.h"
#include "engine/settings/QuillmarkLogger.h"
#include "engine/system/FictionStateObject.h"
#include "engine/system/GameSystem.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"

namespace QuillmarkTest {

// A participant that records what the game system tells it, and can hold or veto selections.
class Participant : public FictionStateObject {
 public:
  struct Offer {
    std::vector<IFictionObject*> objects;
    bool isThisPlayerTurn = false;
    bool autoSelect = false;
  };

  int32_t priority = 0;
  std::vector<std::string>* foundOrder = nullptr;
  // Vetoes the next selections with this text while vetoesLeft > 0.
  std::string vetoText;
  int vetoesLeft = 0;
  // Keeps every selection waiting until Release().
  bool hold = false;

  std::vector<Offer> offers;
  std::vector<std::string> events;
  std::vector<IFictionObject*> selected;
  std::vector<IFictionObject*> cancelled;
  std::optional<bool> deadEnd;

  void Release() {
    if (vetoesLeft > 0) {
      --vetoesLeft;
      m_cancel = true;
      m_error = vetoText;
    }
    async().MarkAsCompleted();
  }
  Story* story() const { return m_story; }

  void OnFoundByGameSystem() override {
    if (foundOrder) foundOrder->push_back(gameObject().name);
  }
  void OnStartLoading() override { events.push_back("StartLoading"); }
  void OnStopLoading() override { events.push_back("StopLoading"); }
  void OnSelect(IFictionObject* obj) override {
    FictionStateObject::OnSelect(obj);
    selected.push_back(obj);
    events.push_back("Select");
    if (hold) {
      async().Start();
      return;
    }
    Release();
  }
  void OnCancelSelect(IFictionObject* obj) override {
    cancelled.push_back(obj);
    events.push_back("Cancel");
  }
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override {
    offers.push_back({objects, isThisPlayerTurn, autoSelect});
    events.push_back("MoveNext");
  }
  void OnDeadEnd(bool ending) override {
    deadEnd = ending;
    events.push_back("DeadEnd");
  }
  int32_t GetPriority() const override { return priority; }
};

inline std::unique_ptr<IFictionObject> MakeBotLine(std::string text, uint8_t botPriority, int32_t mask) {
  auto line = std::make_unique<CustomPunchline>();
  line->SetText(std::move(text));
  line->SetIsPlayerInput(true);
  line->mask().SetValue(mask);
  // Stored 1-based in files; 0 (no recipient) becomes -1 on loading.
  line->recipient = 0;
  line->botPriority = botPriority;
  return line;
}

// A story in memory, a scene with the game system and participants added by the test.
class GameSystemFixture : public StoryFixture {
 protected:
  GameSystemFixture() : system(Platform::GameObject::Create("Game System").AddComponent<GameSystem>()) {
    system.SetFileSource(source);
  }

  Participant& AddParticipant(const std::string& name, int32_t priority = 0) {
    auto& participant = Platform::GameObject::Create(name).AddComponent<Participant>();
    participant.priority = priority;
    return participant;
  }

  // The index of obj in the story's current file.
  int32_t Index(const IFictionObject* obj) const { return system.IndexOf(obj); }
  IFictionObject* Object(int32_t index) const { return system.story()->fictionObjects().at(index).get(); }
  std::vector<int32_t> Indices(const std::vector<IFictionObject*>& objects) const {
    std::vector<int32_t> indices;
    for (auto* obj : objects) indices.push_back(Index(obj));
    return indices;
  }

  GameSystem& system;
};

// Turns the engine logger on for one test and captures what it writes.
class VerboseLog {
 public:
  VerboseLog() : m_previous(QuillmarkLogger::instance().verbose()) { QuillmarkLogger::instance().SetVerbose(true); }
  ~VerboseLog() { QuillmarkLogger::instance().SetVerbose(m_previous); }
  Platform::LogCapture capture;

 private:
  bool m_previous;
};

}  // namespace QuillmarkTest
