#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/presentation/QueueParameter.h"
#include "engine/story/MessageData.h"

namespace Quillmark {

class IFictionObject;

// What the presentation events drive. The conversation display, the scenery, the music and sound
// managers, the cutscene loader, the background panels and the choice buttons implement these; an
// event finds its target in the scene when the queue starts and does nothing when there is none.

// The conversation display.
class IMessageDisplay {
 public:
  virtual ~IMessageDisplay() = default;
  virtual void AddMessage(const MessageData& message) = 0;
  virtual void AddPicture(const MessageData& message) = 0;
  virtual void ShowButtons() = 0;
};

// A scenery layer changed by resource path: the objects "Background" and "Character" carry one.
class ISceneryItem {
 public:
  virtual ~ISceneryItem() = default;
  virtual void Change(const std::string& path) = 0;
};

class IMusicManager {
 public:
  virtual ~IMusicManager() = default;
  // mode: 0 loops, 1 plays once as an interlude.
  virtual void Change(const std::string& path, int32_t mode) = 0;
};

class ISoundManager {
 public:
  virtual ~ISoundManager() = default;
  virtual void Play(const std::string& name) = 0;
};

// Plays a cutscene; it pauses the queue until the cutscene is unloaded.
class ICutsceneLoader {
 public:
  virtual ~ICutsceneLoader() = default;
  virtual void Load(const std::string& path) = 0;
};

class IBackgroundPanels {
 public:
  virtual ~IBackgroundPanels() = default;
  virtual void EnablePanel(int32_t id) = 0;
};

// The choice buttons: replayed selections tap them, and text frontends list and tap them.
class IChoiceButtons {
 public:
  virtual ~IChoiceButtons() = default;
  // Taps the shown button whose line is obj, as the player would; false when none shows it.
  virtual bool Tap(const IFictionObject& obj) = 0;
  // The lines on the buttons shown now, top to bottom, with the text each button shows; empty while
  // no button is shown. Valid until the buttons change.
  struct ShownLine {
    const IFictionObject* line;
    std::string text;
  };
  virtual std::vector<ShownLine> ShownLines() const = 0;
};

// A skin animation that holds the queue until it is rewound, posted as the parameter of
// "FlowAnimation".
class IRewindable : public QueueParameterObject {
 public:
  virtual void Rewind() = 0;
};

}  // namespace Quillmark
