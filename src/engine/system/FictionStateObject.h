#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"

namespace Quillmark {

class IFictionObject;
class Story;

// A participant of the turn loop: a scene component that the game system finds at the start of
// a game, tells what each turn offers and asks before every selection. Subclasses override the
// hooks they need; every hook of this base does nothing but what its comment says.
//
// Vetoing: an OnSelect override that needs time calls async().Start(), and when its work ends
// sets m_cancel/m_error (to refuse) and calls async().MarkAsCompleted().
class FictionStateObject : public Platform::Component {
 public:
  FictionStateObject() = default;
  ~FictionStateObject() override = default;

  int32_t player() const { return m_player; }
  bool online() const { return m_online; }
  // The game system's story; null until the game system has found this participant.
  Story* story() const { return m_story; }
  bool cancel() const { return m_cancel; }
  const std::string& error() const { return m_error; }
  // The participant's pending work for the selection in progress; lives as long as this component.
  Platform::AsyncOperation& async();

  // Stores the three values; story is the game system's and lives as long as it does.
  virtual void SetGameData(int32_t player, bool online, Story* story);
  virtual void OnFoundByGameSystem() {}
  // Moves from the selection queue are about to be replayed.
  virtual void OnStartLoading() {}
  // The selection queue has been worked off.
  virtual void OnStopLoading() {}
  // Clears the veto and completes async(): by default a participant agrees at once.
  virtual void OnSelect(IFictionObject* obj);
  virtual void OnCancelSelect(IFictionObject* /*obj*/) {}
  // A turn that is not a system turn. The objects stay valid until the next selection.
  virtual void MoveNext(const std::vector<IFictionObject*>& /*objects*/, bool /*isThisPlayerTurn*/,
                        bool /*autoSelect*/) {}
  // The story offers nothing more; ending tells whether an ending effect ran.
  virtual void OnDeadEnd(bool /*ending*/) {}
  // Participants are called lowest priority first.
  virtual int32_t GetPriority() const { return 0; }

 protected:
  int32_t m_player = 0;
  bool m_online = false;
  Story* m_story = nullptr;  // not owned
  bool m_cancel = false;
  std::string m_error;

 private:
  std::unique_ptr<Platform::AsyncOperation> m_async;
};

}  // namespace Quillmark
