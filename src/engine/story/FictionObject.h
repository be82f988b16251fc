#pragma once

#include "engine/story/IFictionObject.h"
#include "engine/story/ObjectArrays.h"

namespace Quillmark {

// Common state and behaviour of the three kinds of story objects.
class FictionObject : public IFictionObject {
 public:
  using PersistentData = Quillmark::PersistentData;

  std::span<const int32_t> children() const override { return m_arrays.children(); }
  void SetChildren(const std::vector<int32_t>& children) override;
  std::span<const Tag> hashedTags() const override { return m_arrays.tags(); }
  void SetHashedTags(const std::vector<Tag>& tags) override;
  std::span<const Counter> counters() const override { return m_arrays.counters(); }
  void SetCounters(const std::vector<Counter>& counters) override;
  std::span<const ObjectArrays::EffectPtr> effects() const override { return m_arrays.effects(); }
  void SetEffects(const EffectList& effects) override;
  // All four arrays at once, as a file's decoding builds them.
  void SetArrays(ObjectArrays arrays) { m_arrays = std::move(arrays); }
  bool isPlayerInput() const override { return m_isPlayerInput; }
  void SetIsPlayerInput(bool value) override { m_isPlayerInput = value; }
  uint8_t priority() const override { return m_priority; }
  void SetPriority(uint8_t value) override { m_priority = value; }
  bool onlyOnce() const override { return m_onlyOnce; }
  void SetOnlyOnce(bool value) override { m_onlyOnce = value; }
  const PlayersMask& mask() const override { return m_mask; }
  PlayersMask& mask() override { return m_mask; }
  bool containsText() const override { return ContainsText(); }
  bool used() const override { return m_used; }

  // Stores the story, then binds each effect to (story, this object, language) in order.
  void Initialize(IStory* story, int32_t language) override;
  void Select() override;
  bool IsTaged(int32_t tag) const override;
  int32_t GetIdx() const override;
  // Merely a hint: GetIdx checks that this object stands at the index, so a stale value costs a
  // search and not a wrong answer.
  void BindIndex(int32_t index) override { m_index = index; }
  bool HasPriorityOver(const IFictionObject& other) const override;
  PersistentData GetPersistentData() const override { return PersistentData{m_used}; }
  // Overwrites the flag in both directions: restoring a record with used false makes a used object
  // available again.
  void SetPersistentData(const PersistentData& data) override { m_used = data.used; }

  // The owning story; not owned, set by Initialize.
  IStory* story() const { return m_story; }

 protected:
  FictionObject() = default;
  virtual bool ContainsText() const = 0;

 private:
  // Ordered by size so that no padding separates them: a story holds many objects.
  IStory* m_story = nullptr;
  ObjectArrays m_arrays;
  int32_t m_index = -1;  // where the story loaded it; checked before it is trusted
  PlayersMask m_mask;
  bool m_used = false;
  bool m_isPlayerInput = false;
  uint8_t m_priority = 0;
  bool m_onlyOnce = false;
};

}  // namespace Quillmark
