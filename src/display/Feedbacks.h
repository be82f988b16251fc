#pragma once

#include <cstdint>
#include <vector>

#include "engine/system/FictionStateObject.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class AudioSource;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

class Queue;

// A mark between the conversation and the buttons.
class IFeedback {
 public:
  virtual ~IFeedback() = default;
  virtual Platform::RectTransform& rectTransform() const = 0;
  // Whether the mark's height counts in the column's height.
  virtual bool AffectFlow() const = 0;

 protected:
  IFeedback() = default;
};

// Holds the marks: those that affect the flow are stacked from its origin up, in the order they
// were added, each on the whole pixels of the ones below; the others stay at its origin.
class FeedbacksContainer : public Platform::Component {
 public:
  // Parents the mark's box under the container at its origin, with the container's width.
  void Add(IFeedback& feedback);
  // Sum of the heights, truncated to whole pixels, of the active marks that affect the flow.
  int32_t GetHeight() const;
  // Puts each active mark that affects the flow on top of the one before it.
  void Stack();
  size_t count() const { return m_feedbacks.size(); }
  Platform::RectTransform& rectTransform() const { return *m_rectTransform; }

 protected:
  void Awake() override;

 private:
  struct Entry {
    Platform::Ref<Platform::Component> owner;
    IFeedback* feedback;
  };
  std::vector<Entry> m_feedbacks;
  Platform::RectTransform* m_rectTransform = nullptr;
};

class GraphicFeedback : public Platform::Component, public IFeedback {
 public:
  static void Fields(Platform::FieldList<GraphicFeedback>& fields);

  bool affectFlow = true;

  Platform::RectTransform& rectTransform() const override { return *m_rectTransform; }
  bool AffectFlow() const override { return affectFlow; }
  void SetActive(bool value);

 protected:
  void Awake() override;

  Platform::RectTransform* m_rectTransform = nullptr;
};

// The input-required mark: shown exactly while the queue waits for the player's tap.
class PlayerInputFeedback : public GraphicFeedback {
 public:
  static void Fields(Platform::FieldList<PlayerInputFeedback>& fields);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Platform::Ref<Queue> m_queue;
  Platform::ListenerId m_listener = 0;
};

// Base of the marks that follow the game loop.
class StateFeedback : public FictionStateObject, public IFeedback {
 public:
  bool affectFlow = true;

  Platform::RectTransform& rectTransform() const override { return *m_rectTransform; }
  bool AffectFlow() const override { return affectFlow; }

 protected:
  void Awake() override;

  Platform::RectTransform* m_rectTransform = nullptr;
};

// Shown, in turn with the conversation, while the other player is choosing (online).
class OtherPlayerTurnFeedback : public StateFeedback {
 public:
  static void Fields(Platform::FieldList<OtherPlayerTurnFeedback>& fields);

  void OnFoundByGameSystem() override;
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnSelect(IFictionObject* obj) override;
  bool visible() const { return m_visible; }

 protected:
  void LateUpdate() override;

 private:
  bool m_visible = true;
};

// Shown while a selection is being validated.
class WaitingValidationFeedback : public StateFeedback {
 public:
  static void Fields(Platform::FieldList<WaitingValidationFeedback>& fields);

  void OnSelect(IFictionObject* obj) override;
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnDeadEnd(bool ending) override;
};

// Rings when the other player's line arrives (online); never counts in the column's height.
class ReceivedMessageFeedback : public StateFeedback {
 public:
  ReceivedMessageFeedback() { affectFlow = false; }

  bool AffectFlow() const override { return false; }
  void MoveNext(const std::vector<IFictionObject*>& objects, bool isThisPlayerTurn, bool autoSelect) override;
  void OnSelect(IFictionObject* obj) override;
  bool waiting() const { return m_waiting; }

 protected:
  void Awake() override;

 private:
  Platform::AudioSource* m_action = nullptr;
  bool m_waiting = false;
};

}  // namespace Quillmark
