#pragma once

#include <cstdint>
#include <vector>

#include "display/Flow.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
class CanvasFade;
class RequirementList;
class OnOffEvent;
class ScrollRect;
}  // namespace Platform

namespace Quillmark {

class Chunk;
class MobileFlowData;

// The flow of the game scene: entries go into chunks of seven taken from the pool, stacked top to
// bottom; chunks that rebuild their views on entering the screen are re-stacked. In
// display-only-last mode the history is hidden and the newest entry shows in the "Container"
// overlay until the next one arrives; scrolling up shows the history.
class MobileFlow : public Flow {
 public:
  static constexpr float m_epsilon = 0.000001f;
  static constexpr int32_t s_chunkCapacity = 7;

  // The object pool its chunks come from: without one no message can be shown.
  static void Requires(Platform::RequirementList& requirements);

  using Flow::Initialize;
  void Initialize(const FlowData& data) override;

  using IFlow::AddObject;
  void AddObject(Platform::RectTransform& obj, const Margin& margin, const Infos& infos) override;
  void SimulateAddObject(float height, const Margin& margin, const Infos& infos) override;
  void RestoreObject(float height, const Margin& margin, const Infos& infos, bool estimated) override;
  void SmoothMoveTo(Platform::Vector2 position) override;

  // Puts every chunk directly under the one before it and sets the flow's height to their total.
  void ReplaceChunks();
  // value.y: the scroll view's vertical position, 0 at the bottom, 1 at the top.
  void OnScrollRectValueChanged(Platform::Vector2 value);

  // The chunks, top to bottom; owned by their scene objects.
  const std::vector<Platform::Ref<Chunk>>& chunks() const { return m_chunks; }
  Chunk* current() const { return m_current.Get(); }
  bool lastVisibleOnly() const { return m_lastVisibleOnly; }
  Platform::CanvasFade* fade() const { return m_fade.Get(); }
  Platform::RectTransform* container() const { return m_container.Get(); }
  Platform::RectTransform* last() const { return m_last.Get(); }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  Chunk& GetChunk();
  // The current chunk for an entry measured without a view.
  Chunk& GetChunkWithoutViews();
  // Lets the chunks that may have entered or left the screen build or drop their views.
  void UpdateChunksVisibility();
  // Measures the restored chunks with estimated heights, the lowest first, as they come within a
  // screen of the top of the screen. A chunk grows upward: the flow moves up by the growth, so
  // what lies under it stays where the reader sees it.
  void MeasureApproachingChunks();
  void StopListening();
  void SetHeight(float height);
  void ReturnLastToChunk();

  Platform::Ref<Chunk> m_current;
  std::vector<Platform::Ref<Chunk>> m_chunks;
  // The run of chunks found on screen at the last frame: [begin, end).
  size_t m_visibleBegin = 0;
  size_t m_visibleEnd = 0;
  // The chunks before this one may hold estimated heights; those from it on are measured.
  size_t m_estimatedEnd = 0;
  int32_t m_id = 0;
  bool m_lastVisibleOnly = false;
  Platform::Ref<Platform::CanvasFade> m_fade;
  Platform::Ref<Platform::RectTransform> m_container;
  Platform::Ref<Platform::RectTransform> m_last;
  // Where the overlay's entry sits in its chunk, so it goes back to exactly that place.
  Platform::Ref<Chunk> m_lastChunk;
  Platform::Vector2 m_lastSlot;
  float m_lastValue = 0;
  Platform::Ref<Platform::OnOffEvent> m_onOff;
  Platform::Ref<Platform::ScrollRect> m_scroll;
  Platform::ListenerId m_onListener = 0;
  Platform::ListenerId m_offListener = 0;
  Platform::ListenerId m_scrollListener = 0;
};

}  // namespace Quillmark
