#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace Quillmark {
class IStory;
class IFictionObject;
}  // namespace Quillmark

namespace Quillmark::Effects {

// Base of every effect of the catalogue. An effect runs when its object is selected, or, when
// `delayed` is not 0, waits in the story's queue for that many later player-input selections.
// Effects are held by shared_ptr: the queue shares them with their owning object and may keep
// them after the object's file is left.
class Effect : public std::enable_shared_from_this<Effect> {
 public:
  virtual ~Effect() = default;

  // A copy of the same class with the same saved fields.
  virtual std::unique_ptr<Effect> Clone() const = 0;
  // Binds the effect; obj is null for effects restored from a save.
  virtual void Initialize(IStory* story, IFictionObject* obj, int32_t language);
  // Runs now (delay 0 or ignoreDelay) or hands the effect to the story's queue.
  void Play(bool ignoreDelay = false);

  // The class name, as log lines and saved records show it.
  virtual std::string_view TypeName() const = 0;

  uint8_t delayed = 0;
  // Not owned; never saved.
  IStory* story = nullptr;
  IFictionObject* fictionObj = nullptr;

 protected:
  Effect() = default;
  Effect(const Effect&) = default;
  Effect& operator=(const Effect&) = default;

  virtual void Execute() = 0;
};

}  // namespace Quillmark::Effects
