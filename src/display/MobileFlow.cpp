/*
 * Stacks messages top to bottom in chunks taken from an object pool and keeps the flow's height
 * equal to what the chunks add up to. Messages arrive as live views, as measured heights or as
 * restored heights that may be estimates; GetChunk supplies the chunk for all three. Each frame
 * Update first measures estimated chunks coming near the screen, then updates the chunks that are,
 * or just were, on it. In the display-only-last mode the history is transparent and the newest
 * view sits in an overlay until the next one arrives. Initialize must come before messages are
 * added and may be called again.
 */
#include "display/MobileFlow.h"

#include <algorithm>

#include <filesystem>
#include <system_error>

#include "display/AnimationBase.h"
#include "display/Chunk.h"
#include "display/DisplaySettings.h"
#include "display/MessageFadeOut.h"
#include "platform/Log.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/animation/CanvasFade.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/OnOffEvent.h"
#include "platform/ui/ScrollRect.h"

namespace Quillmark {

namespace {

Platform::AnimationSettings FadeSettings(float target) {
  Platform::AnimationSettings settings;
  settings.Set("Duration", 0.2f).Set("Curve", Platform::AnimationCurve::Linear(0, 0, 1, 1)).Set("Target", target);
  return settings;
}

// Reuses an existing group, so configuring the flow again does not add a second one. The group
// never blocks raycasts, even while visible.
Platform::CanvasGroup& QuietGroup(Platform::GameObject& object, float alpha, bool ignoreParents) {
  auto* group = object.GetComponent<Platform::CanvasGroup>();
  if (!group) group = &object.AddComponent<Platform::CanvasGroup>();
  group->blocksRaycasts = false;
  group->alpha = alpha;
  group->ignoreParentGroups = ignoreParents;
  return *group;
}

}  // namespace

void MobileFlow::Initialize(const FlowData& data) {
  Flow::Initialize(data);
  std::error_code error;
  // Runs on each Initialize, so chunk files from before do not survive it. The error code keeps a
  // failed deletion from throwing; the flow goes on after a warning.
  std::filesystem::remove_all(Chunk::Folder(), error);
  if (error) Platform::Log::Warning("Cannot delete " + Chunk::Folder().string() + ": " + error.message(), name());

  // Plain FlowData gives a null pointer here, which means no style and no display-only-last mode.
  const auto* mobile = dynamic_cast<const MobileFlowData*>(&data);
  const std::string style = mobile ? mobile->style : std::string();
  if (style == "BottomToTop") {
    m_rectTransform->SetPivot({0.5f, 1});
  } else if (style == "TopToBottom") {
    m_rectTransform->SetPivot({0.5f, 1});
    m_rectTransform->SetAnchors({0, 1}, {1, 1});
  }
  SetHeight(0);
  m_rectTransform->SetAnchoredPosition3D({0, 0, 0});
  m_chunks.clear();
  m_current.Reset();
  // These are positions in m_chunks, so they must be reset together with the list.
  m_visibleBegin = m_visibleEnd = m_estimatedEnd = 0;

  m_lastVisibleOnly = mobile && mobile->displayOnlyLast;
  if (!m_lastVisibleOnly) {
    // Configured again without the mode: the history it hid shows again.
    if (m_fade.IsAlive())
      if (auto* group = GetComponent<Platform::CanvasGroup>()) group->alpha = 1;
    StopListening();
    m_fade.Reset();
    m_container.Reset();
    return;
  }
  QuietGroup(gameObject(), 0, false);
  // Set up again (a second configuration), the flow keeps its fade and overlay and listens once.
  auto* fade = GetComponent<Platform::CanvasFade>();
  if (!fade) fade = &gameObject().AddComponent<Platform::CanvasFade>();
  // The two fades work in opposite directions: this one brings the hidden history to alpha 1, the
  // overlay's takes the last message to 0.
  fade->Initialize(FadeSettings(1));
  m_fade = fade;

  Platform::GameObject* overlay = gameObject().FindChild("Container");
  if (!overlay) overlay = &Platform::GameObject::Create("Container", &gameObject());
  auto* overlayBox = overlay->GetComponent<Platform::RectTransform>();
  Platform::RectTransform& box = overlayBox ? *overlayBox : overlay->AddComponent<Platform::RectTransform>();
  box.SetAnchoredPosition3D({0, 0, 0});
  box.SetLocalScale({1, 1, 1});
  box.SetAnchors({0, 0}, {1, 1});
  // Stretched over the flow, so it always has the flow's width and height.
  box.SetSizeDelta({0, 0});
  QuietGroup(*overlay, 1, true);
  auto* overlayFade = overlay->GetComponent<Platform::CanvasFade>();
  if (!overlayFade) overlayFade = &overlay->AddComponent<Platform::CanvasFade>();
  overlayFade->Initialize(FadeSettings(0));
  m_container = box;

  // Must come before the new listeners are added, because their handles overwrite the ones needed
  // to remove the old.
  StopListening();
  // Searching from the parent also finds an OnOffEvent on a sibling of the flow.
  Platform::GameObject* scope = gameObject().parent() ? gameObject().parent() : &gameObject();
  if (auto* onOff = scope->GetComponentInChildren<Platform::OnOffEvent>(true)) {
    Platform::Ref<Platform::CanvasFade> target(*overlayFade);
    m_onOff = onOff;
    m_onListener = onOff->onOn.Add([target] {
      if (auto* f = target.Get()) f->Rewind();
    });
    m_offListener = onOff->onOff.Add([target] {
      if (auto* f = target.Get()) f->Play();
    });
  }
  if (auto* scroll = GetComponentInParent<Platform::ScrollRect>(true)) {
    Platform::Ref<MobileFlow> self(*this);
    m_scroll = scroll;
    m_scrollListener = scroll->onValueChanged.Add([self](Platform::Vector2 value) {
      if (auto* flow = self.Get()) flow->OnScrollRectValueChanged(value);
    });
  }
}

// Can be called at any time: the handles are used only while their source is still referenced, and
// the references are cleared at the end, so a second call does nothing.
void MobileFlow::StopListening() {
  if (Platform::OnOffEvent* onOff = m_onOff.Get()) {
    onOff->onOn.Remove(m_onListener);
    onOff->onOff.Remove(m_offListener);
  }
  if (Platform::ScrollRect* scroll = m_scroll.Get()) scroll->onValueChanged.Remove(m_scrollListener);
  m_onOff.Reset();
  m_scroll.Reset();
}

void MobileFlow::OnDestroy() { StopListening(); }

void MobileFlow::SetHeight(float height) { m_rectTransform->SetHeight(height); }

void MobileFlow::Requires(Platform::RequirementList& requirements) {
  requirements.Need<Platform::ObjectPool>("object pool (ObjectPool)");
}

Chunk& MobileFlow::GetChunk() {
  if (Chunk* chunk = m_current.Get(); chunk && !chunk->IsFull()) return *chunk;
  auto* pool = Platform::FindObjectOfType<Platform::ObjectPool>(true);
  Platform::GameObject* object = pool ? pool->Instantiate("Chunk") : nullptr;
  // Callers get a reference and do not check for failure, so a missing pool or template ends in an
  // exception.
  if (!object) throw std::runtime_error("The flow " + name() + " cannot take a \"Chunk\" from the object pool");
  auto* chunk = object->GetComponent<Chunk>();
  if (!chunk) chunk = &object->AddComponent<Chunk>();
  Platform::RectTransform& box = chunk->rectTransform();
  box.SetParent(m_rectTransform, false);
  box.SetAnchoredPosition3D({0, 0, 0});
  box.SetLocalScale({1, 1, 1});
  box.SetHeight(0);
  box.SetWidth(m_rectTransform->rect().width);
  // The flow's height is the sum of the chunks so far, so a flow 1200 high places the new chunk at
  // y -1200, right under the last one.
  box.SetAnchoredPosition({0, -GetHeight()});
  m_current = chunk;
  chunk->Initialize(s_chunkCapacity, m_id++);
  Platform::Ref<MobileFlow> self(*this);
  // A chunk entering the screen may have changed height, so the whole stack is laid out again.
  chunk->onEnterScreen.Add([self] {
    if (auto* flow = self.Get()) flow->ReplaceChunks();
  });
  m_chunks.push_back(Platform::Ref<Chunk>(chunk));
  return *chunk;
}

void MobileFlow::ReturnLastToChunk() {
  Platform::RectTransform* last = m_last.Get();
  Chunk* chunk = m_lastChunk.Get();
  // Cleared before the checks, so a view is handed back at most once even if it or its chunk is
  // gone.
  m_last.Reset();
  m_lastChunk.Reset();
  if (!last || !chunk) return;
  // Vertical anchors go back to the chunk's top edge, which the saved slot is measured from.
  last->SetAnchors({last->anchorMin().x, 1}, {last->anchorMax().x, 1});
  last->SetParent(&chunk->rectTransform(), false);
  last->SetAnchoredPosition(m_lastSlot);
  last->gameObject().AddComponent<MessageFadeOut>();
}

void MobileFlow::AddObject(Platform::RectTransform& obj, const Margin& margin, const Infos& infos) {
  // The previous last message leaves the overlay first, since m_last, m_lastSlot and m_lastChunk
  // hold only one view.
  ReturnLastToChunk();
  Chunk& chunk = GetChunk();
  const float added = chunk.AddObject(obj, margin, infos);
  SetHeight(GetHeight() + added);
  if (!m_lastVisibleOnly || !m_container) return;
  // Saved while the view is still where the chunk placed it; the new anchors and parent below
  // change its position.
  m_lastSlot = obj.anchoredPosition();
  m_lastChunk = chunk;
  obj.SetAnchors({obj.anchorMin().x, 0}, {obj.anchorMax().x, 0});
  obj.SetParent(m_container.Get(), true);
  m_last = obj;
}

Chunk& MobileFlow::GetChunkWithoutViews() {
  // Read before GetChunk, which replaces m_current when the chunk is full.
  Chunk* previous = m_current.Get();
  Chunk& chunk = GetChunk();
  // A measured chunk holds no views; once full it rests inactive until it comes on screen.
  if (previous && previous != &chunk && !previous->visible()) previous->gameObject().SetActive(false);
  return chunk;
}

void MobileFlow::SimulateAddObject(float height, const Margin& margin, const Infos& infos) {
  const float added = GetChunkWithoutViews().SimulateAddObject(height, margin, infos);
  SetHeight(GetHeight() + added);
}

void MobileFlow::RestoreObject(float height, const Margin& margin, const Infos& infos, bool estimated) {
  const float added = GetChunkWithoutViews().RestoreObject(height, margin, infos, estimated);
  SetHeight(GetHeight() + added);
  // One past the last chunk that may hold estimates; the chunk just filled is the last in the
  // list.
  if (estimated) m_estimatedEnd = m_chunks.size();
}

void MobileFlow::SmoothMoveTo(Platform::Vector2 position) {
  if (animation)
    animation->Play({position});
  else
    MoveTo(position);
}

void MobileFlow::Update() {
  // Measuring moves chunks and the flow itself, so it has to come before the search for what is on
  // screen.
  MeasureApproachingChunks();
  UpdateChunksVisibility();
}

void MobileFlow::MeasureApproachingChunks() {
  const float reach = 2.0f * static_cast<float>(Platform::Screen::height()) + Chunk::m_safetyMargin;
  // Works upward from the last estimated chunk and can measure several in one frame. The upper
  // limit of the index is the list's current size.
  while (m_estimatedEnd > 0 && !m_chunks.empty()) {
    const size_t index = std::min(m_estimatedEnd, m_chunks.size()) - 1;
    Chunk* chunk = m_chunks[index].Get();
    if (chunk && chunk->estimated()) {
      // y is the chunk's top in screen pixels, the bottom of the screen at 0.
      const Platform::Rect rect = Chunk::ScreenRect(chunk->rectTransform());
      // Compares the chunk's bottom edge. On a screen 1000 high, a chunk ending more than 2000
      // plus the safety margin above the screen's bottom can wait, and those above it are farther
      // still.
      if (rect.y - rect.height > reach) return;
      const float growth = chunk->MeasureEntries();
      if (growth != 0) {
        for (size_t i = index + 1; i < m_chunks.size(); ++i)
          if (Chunk* below = m_chunks[i].Get()) {
            Platform::RectTransform& box = below->rectTransform();
            box.SetAnchoredPosition({box.anchoredPosition().x, box.anchoredPosition().y - growth});
          }
        SetHeight(GetHeight() + growth);
        const Platform::Vector2 position = m_rectTransform->anchoredPosition();
        // Keeps what is being read in place. With a growth of 40, a chunk below goes from -600 to
        // -640 while the flow rises from 100 to 140, so their sum stays -500.
        MoveTo({position.x, position.y + growth});
      }
    }
    // Lowered for a missing or already measured chunk too, so the loop always advances.
    m_estimatedEnd = index;
  }
}

// The chunks are stacked top to bottom, so those on screen are one run of the list: the chunks
// above it are above the screen, those after it below. When the run's edges still hold (nothing
// scrolled), four chunks are asked; otherwise bisection finds the run. Only the chunks of this run
// and of the last frame's are updated, so a frame costs the same for a conversation of a hundred
// messages or of ten thousand.
void MobileFlow::UpdateChunksVisibility() {
  const size_t count = m_chunks.size();
  const Platform::Transform2D flowWorld = m_rectTransform->LocalToWorld();
  const Platform::Rect flowRect = m_rectTransform->rect();
  // Whether the chunk at i is on the given side of the screen; a destroyed chunk counts as not
  // being there.
  const auto on = [&](size_t i, auto onSide) {
    Chunk* chunk = m_chunks[i].Get();
    return chunk && onSide(Chunk::ScreenRect(chunk->rectTransform(), flowWorld, flowRect));
  };
  const auto above = [](const Platform::Rect& r) { return Chunk::IsAboveScreen(r); };
  const auto notBelow = [](const Platform::Rect& r) { return !Chunk::IsBelowScreen(r); };
  // True when `edge` is the first index from `from` whose chunk is not on the side.
  const auto isEdge = [&](size_t from, size_t edge, auto onSide) {
    // The range test comes first: it rejects an edge left over from a longer list before any chunk
    // is looked up with it.
    return from <= edge && edge <= count && (edge == from || on(edge - 1, onSide)) &&
           (edge == count || !on(edge, onSide));
  };
  // With 8 chunks, the first 3 on the side, it tests 4, 2 and 3 and returns 3, the first index not
  // on the side.
  const auto partition = [&](size_t from, auto onSide) {
    size_t lo = from, hi = count;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (on(mid, onSide))
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  };
  const size_t begin = isEdge(0, m_visibleBegin, above) ? m_visibleBegin : partition(0, above);
  // Searched from `begin`, so the end can never fall before it, and an empty run is possible.
  const size_t end = isEdge(begin, m_visibleEnd, notBelow) ? m_visibleEnd : partition(begin, notBelow);

  const auto update = [this](size_t from, size_t to) {
    for (size_t i = from; i < to && i < m_chunks.size(); ++i)
      if (Chunk* chunk = m_chunks[i].Get()) chunk->UpdateVisible();
  };
  // Chunks that left the run are updated before those in it, none of them twice. If the run was 3
  // to 6 and is now 5 to 8, this call takes 3 and 4, the next takes nothing and the last takes 5
  // to 8.
  update(m_visibleBegin, std::min(m_visibleEnd, begin));
  update(std::max(m_visibleBegin, end), m_visibleEnd);
  update(begin, end);
  m_visibleBegin = begin;
  m_visibleEnd = end;
}

// Restacks from the top using the real heights: chunks of 300 and 200 go to y 0 and -300, and the
// flow becomes 500 high. Destroyed chunks leave no gap.
void MobileFlow::ReplaceChunks() {
  float offset = 0;
  for (const Platform::Ref<Chunk>& ref : m_chunks) {
    Chunk* chunk = ref.Get();
    if (!chunk) continue;
    Platform::RectTransform& box = chunk->rectTransform();
    box.SetAnchoredPosition({box.anchoredPosition().x, offset});
    offset -= box.rect().height;
  }
  SetHeight(-offset);
}

void MobileFlow::OnScrollRectValueChanged(Platform::Vector2 value) {
  const float flowHeight = GetHeight();
  const float screenHeight = static_cast<float>(Platform::Screen::height());
  // A flow shorter than the screen keeps its fade as it is, and m_lastValue is not updated either.
  if (flowHeight < screenHeight) return;
  float threshold = 0;
  // While the value falls or holds, the history's fade rewinds a little before 0: a tenth of a
  // screen, so 0.02 for a screen of 1000 and a flow of 5000. While it rises there is no such
  // allowance, and the history starts to show as soon as the value passes m_epsilon.
  if (m_lastValue - value.y >= 0) threshold = screenHeight / flowHeight * 0.1f;
  if (Platform::CanvasFade* fade = m_fade.Get()) {
    if (value.y - threshold <= m_epsilon)
      fade->Rewind();
    else
      fade->Play();
  }
  m_lastValue = value.y;
}

}  // namespace Quillmark
