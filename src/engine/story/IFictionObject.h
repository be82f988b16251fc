#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/story/Counter.h"
#include "engine/story/PersistentData.h"
#include "engine/story/PlayersMask.h"
#include "engine/story/Tag.h"

namespace Quillmark {

namespace Effects {
class Effect;
}

class IStory;

// A story object as the traversal sees it. Objects live in their story's object array; an
// empty array stands for an absent one (no children, no conditions, no effects). The arrays are
// views of the object's own storage, valid until the object or that array is changed.
class IFictionObject {
 public:
  using EffectList = std::vector<std::shared_ptr<Effects::Effect>>;

  virtual ~IFictionObject() = default;

  virtual std::span<const int32_t> children() const = 0;
  virtual void SetChildren(const std::vector<int32_t>& children) = 0;
  virtual std::span<const Tag> hashedTags() const = 0;
  virtual void SetHashedTags(const std::vector<Tag>& tags) = 0;
  virtual std::span<const Counter> counters() const = 0;
  virtual void SetCounters(const std::vector<Counter>& counters) = 0;
  // Effects are shared with the story's queue of delayed effects, which may outlive the object.
  virtual std::span<const std::shared_ptr<Effects::Effect>> effects() const = 0;
  virtual void SetEffects(const EffectList& effects) = 0;
  virtual bool isPlayerInput() const = 0;
  virtual void SetIsPlayerInput(bool value) = 0;
  virtual uint8_t priority() const = 0;
  virtual void SetPriority(uint8_t value) = 0;
  virtual bool onlyOnce() const = 0;
  virtual void SetOnlyOnce(bool value) = 0;
  virtual const PlayersMask& mask() const = 0;
  virtual PlayersMask& mask() = 0;
  virtual bool containsText() const = 0;
  virtual bool used() const = 0;

  // Binds the object and its effects to the story; called once per loaded object.
  virtual void Initialize(IStory* story, int32_t languageID) = 0;
  virtual void Select() = 0;
  virtual bool IsTaged(int32_t tag) const = 0;
  // Index in the story's current object array, -1 when the object is not in it.
  virtual int32_t GetIdx() const = 0;
  // Tells the object where the story loaded it, so GetIdx need not search the array.
  virtual void BindIndex(int32_t index) = 0;
  virtual bool HasPriorityOver(const IFictionObject& other) const = 0;
  virtual PersistentData GetPersistentData() const = 0;
  virtual void SetPersistentData(const PersistentData& data) = 0;

  // The class name, as log lines and saved records show it ("Node", "Punchline", ...).
  virtual std::string_view TypeName() const = 0;

 protected:
  IFictionObject() = default;
  IFictionObject(const IFictionObject&) = default;
  IFictionObject& operator=(const IFictionObject&) = default;
};

}  // namespace Quillmark
