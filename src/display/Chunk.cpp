/*
 * Keeps conversation entries in a slot array and a box of matching height, trading live views for
 * stored entries as the box crosses the screen's edges. Record fills the slot at m_current while
 * the height grows by the entry and its margins. UpdateVisible drives the exchange: on entering,
 * entries are loaded if needed and stacked again from height zero; on leaving, views are given up
 * and entries not yet final are written. Awake must run before the box is used, and Initialize
 * before an entry is recorded, because it sizes the slots and sets the id that names the file.
 */
#include "display/Chunk.h"

#include <cmath>
#include <stdexcept>

#include "display/MessagesCreator.h"
#include "platform/Log.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/Resources.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/Text.h"

namespace Quillmark {

using Template::Classic::Message;
using Template::Classic::MessagesContainer;

void Chunk::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  // Height, placement and visibility dereference m_rectTransform without a check, so a box is
  // added when the object has none.
  if (!m_rectTransform) m_rectTransform = &gameObject().AddComponent<Platform::RectTransform>();
  // Optional: without a message factory (or pool) messages are recorded but not displayed, as the
  // display manager does; the flow that takes chunks declares the pool.
  m_creator = Platform::FindObjectOfType<MessagesCreator>(true);
  m_pool = Platform::FindObjectOfType<Platform::ObjectPool>(true);
}

// `length` must not be negative, since it becomes the slot count. Chunks in use need distinct ids:
// id 7 writes to 7.bin, and a second chunk 7 would overwrite it.
void Chunk::Initialize(int32_t length, int32_t id) {
  m_current = 0;
  m_size = length;
  m_container.emplace(static_cast<size_t>(length));
  m_visible = false;
  m_fullSaveCreated = false;
  m_estimated = false;
  m_id = id;
  gameObject().name = "Chunk_" + std::to_string(id);
}

std::filesystem::path Chunk::Folder() {
  return std::filesystem::path(Platform::TemporaryFolder::instance().path()) / "chunks";
}

std::filesystem::path Chunk::FilePath() const { return Folder() / (std::to_string(m_id) + ".bin"); }

float Chunk::Height() const { return m_rectTransform->rect().height; }

void Chunk::SetHeight(float height) { m_rectTransform->SetHeight(height); }

float Chunk::AddObject(Platform::RectTransform& obj, const Margin& margin, const std::vector<std::string>& infos) {
  // Must come before the view is placed: entering the screen sets the height to zero and rebuilds
  // the recorded entries, so a view already recorded would be built a second time.
  UpdateVisible();
  return InternalAddObject(obj, margin, true, &infos);
}

float Chunk::SimulateAddObject(float height, const Margin& margin, const std::vector<std::string>& infos) {
  const float growth = RestoreObject(height, margin, infos, false);
  // Here a failed write throws to the caller, whereas OnExitScreen catches and logs it.
  if (IsFull()) SaveMessagesIntoFile();
  return growth;
}

float Chunk::RestoreObject(float height, const Margin& margin, const std::vector<std::string>& infos, bool estimated) {
  const float growth = margin.top + height + margin.bottom;
  SetHeight(Height() + growth);
  // `infos` is ordered type, skin, content but Message takes type, content, skin, hence index 2
  // before 1: {"Message", "blue", "Hi"} is stored with content "Hi" and skin "blue". Missing
  // trailing items stay absent.
  Record(Message(infos.empty() ? std::nullopt : std::optional(infos[0]),
                 infos.size() > 2 ? std::optional(infos[2]) : std::nullopt,
                 infos.size() > 1 ? std::optional(infos[1]) : std::nullopt));
  // One estimated entry marks the whole chunk until MeasureEntries or OnEnterScreen clears the
  // flag.
  m_estimated = m_estimated || estimated;
  return growth;
}

float Chunk::MeasureEntries() {
  m_estimated = false;
  if (!m_container) LoadMessagesFromFile();
  Platform::ObjectPool* pool = m_pool.Get();
  MessagesCreator* creator = m_creator.Get();
  if (!pool || !creator || !m_container || !m_container->messages) return 0;
  const int32_t width = static_cast<int32_t>(m_rectTransform->rect().width);
  // A single pooled view, fetched at the first text entry, measures all of them in turn and goes
  // back after the loop.
  Platform::GameObject* view = nullptr;
  float height = 0;
  for (const std::optional<Message>& slot : *m_container->messages) {
    if (!slot || !slot->type) continue;
    const std::string content = slot->content.value_or("");
    const std::string skin = slot->skin.value_or("");
    Margin margin;
    float entry = 0;
    if (*slot->type == "Message") {
      if (!view) view = pool->Instantiate("Message");
      if (!view) continue;
      entry = creator->LightCreate(*view, content, skin, width, margin);
    } else if (*slot->type == "Picture") {
      // As when its view is rebuilt, a picture whose sprite is gone takes no room.
      auto sprite = Platform::Resources::Load<Platform::Sprite>(content);
      if (!sprite) continue;
      entry = creator->LightCreate(*sprite, skin, width, margin);
    } else {
      continue;
    }
    height += margin.top + entry + margin.bottom;
  }
  if (view) pool->Destroy(view);
  // The measured sum replaces the old height, so only the difference is returned: a box of 200
  // measured at 260 gives 60.
  const float growth = height - Height();
  SetHeight(height);
  return growth;
}

void Chunk::Record(Message message) {
  // Entries that went to the file come back first, so the new one joins them.
  if (!m_container) LoadMessagesFromFile();
  // No file exists yet either, so recording starts on empty slots.
  if (!m_container) m_container.emplace(static_cast<size_t>(m_size));
  // m_current is both the count and the next free slot, so slots fill from 0 without gaps. An
  // entry beyond the last slot is counted but not stored.
  if (m_current < static_cast<int32_t>(m_container->messages->size()))
    (*m_container->messages)[static_cast<size_t>(m_current)] = std::move(message);
  ++m_current;
}

float Chunk::InternalAddObject(Platform::RectTransform& obj, const Margin& margin, bool updateMessagesArray,
                               const std::vector<std::string>* infos) {
  const float before = Height();
  // Anchors and pivot go to the top edge, so the view's offset is counted down from the top of the
  // box and stays right when later entries make the box taller.
  obj.SetAnchors({obj.anchorMin().x, 1}, {obj.anchorMax().x, 1});
  obj.SetPivot({obj.pivot().x, 1});
  obj.SetParent(m_rectTransform, false);
  obj.SetLocalScale({1, 1, 1});
  obj.SetAnchoredPosition3D({0, 0, 0});
  float x = 0;
  // The side margin pushes inward from the edge the pivot lies on: left for a pivot of 1, right
  // for 0. With another pivot x stays 0.
  if (obj.pivot().x == 1) x = -margin.side;
  if (obj.pivot().x == 0) x = margin.side;
  obj.SetAnchoredPosition({x, -(before + margin.top)});
  // With a box of 100, margins of 8 and 2 and a view 30 high, the view sits at y -108, the box
  // becomes 140 and 40 is returned.
  const float after = before + margin.top + obj.rect().height + margin.bottom;
  SetHeight(after);
  if (updateMessagesArray && infos && !infos->empty()) {
    std::string content;
    if ((*infos)[0] == "Message") {
      // Text is read back from the view, so the stored content is what it shows at this moment; a
      // picture's content is taken from `infos`.
      if (auto* text = obj.gameObject().GetComponentInChildren<Platform::Text>(true)) content = text->text();
    } else if ((*infos)[0] == "Picture" && infos->size() > 2) {
      content = (*infos)[2];
    }
    Record(Message((*infos)[0], std::move(content), infos->size() > 1 ? std::optional((*infos)[1]) : std::nullopt));
  }
  return after - before;
}

namespace {

// The result's y is the top edge and its height runs downward, so the bottom is y - height. A 200
// by 50 box at (10, 300) with scale 2 gives {10, 300, 400, 100}, its bottom at 200.
Platform::Rect RectOf(const Platform::RectTransform& box, const Platform::Transform2D& world) {
  const Platform::Vector2 corner = world.Apply({0, 0});
  const Platform::Vector2 scale = world.Scale();
  const Platform::Vector2 size = box.rect().size();
  const Platform::Vector2 far = corner + Platform::Vector2::Scale(size, scale);
  return {corner.x, corner.y, std::abs(far.x - corner.x), std::abs(far.y - corner.y)};
}

}  // namespace

Platform::Rect Chunk::ScreenRect(const Platform::RectTransform& box) {
  // One walk up the tree for the pivot and the scale.
  return RectOf(box, box.LocalToWorld());
}

Platform::Rect Chunk::ScreenRect(const Platform::RectTransform& box, const Platform::Transform2D& parentWorld,
                                 const Platform::Rect& parentRect) {
  return RectOf(box, box.LocalToWorld(parentWorld, parentRect));
}

// Tests the top edge: with a margin of 20, -25 is below the screen and -20 still counts as
// visible.
bool Chunk::IsBelowScreen(const Platform::Rect& rect) { return rect.y < -static_cast<float>(m_safetyMargin); }

bool Chunk::IsAboveScreen(const Platform::Rect& rect) {
  const float screenHeight = static_cast<float>(Platform::Screen::height());
  // Tests the bottom edge: on a screen 800 high it must be over 820.
  return rect.y - rect.height > screenHeight + static_cast<float>(m_safetyMargin);
}

bool Chunk::IsVisible() const {
  const Platform::Rect rect = ScreenRect(*m_rectTransform);
  return !IsBelowScreen(rect) && !IsAboveScreen(rect);
}

void Chunk::UpdateVisible() {
  const bool now = IsVisible();
  // Off screen a chunk rests inactive, so the frame loop passes over it and its box: a long
  // conversation costs what its chunks on screen cost. It is active again before its views are
  // rebuilt, and inactive only once they went back to the pool.
  if (now && !gameObject().activeSelf()) gameObject().SetActive(true);
  if (now && !m_visible) {
    // The flag changes before the handler runs, so a listener that calls UpdateVisible again does
    // not enter a second time.
    m_visible = now;
    OnEnterScreen();
  } else if (!now && m_visible) {
    m_visible = now;
    OnExitScreen();
  }
  m_visible = now;
  if (!now && gameObject().activeSelf()) gameObject().SetActive(false);
}

void Chunk::OnEnterScreen() {
  try {
    // Entries in memory are the newest: the file, when there is one, holds the same or fewer.
    if (!m_container) LoadMessagesFromFile();
  } catch (const std::exception& e) {
    // The layout keeps the measured height; only the views of this chunk are missing.
    Platform::Log::Error(e.what(), gameObject().name);
    return;
  }
  m_estimated = false;
  // InternalAddObject stacks from the current height, so without this reset the views would start
  // below the old content.
  SetHeight(0);
  if (m_container && m_container->messages)
    for (const std::optional<Message>& slot : *m_container->messages)
      if (slot) Rebuild(*slot);
  onEnterScreen.Invoke();
}

void Chunk::Rebuild(const Message& entry) {
  Platform::ObjectPool* pool = m_pool.Get();
  MessagesCreator* creator = m_creator.Get();
  if (!pool || !creator || !entry.type) return;
  // The same whole-number width as in MeasureEntries, so that measured and rebuilt entries wrap
  // alike.
  const int32_t width = static_cast<int32_t>(m_rectTransform->rect().width);
  const std::string content = entry.content.value_or("");
  const std::string skin = entry.skin.value_or("");
  Margin margin;
  Platform::RectTransform* box = nullptr;
  if (*entry.type == "Message") {
    Platform::GameObject* view = pool->Instantiate("Message");
    if (!view) return;
    box = creator->Create(*view, content, skin, width, margin, false);
    if (!box) return pool->Destroy(view);
  } else if (*entry.type == "Picture") {
    // Pictures are recorded only once shown, so a sprite missing now was removed since: skipped.
    auto sprite = Platform::Resources::Load<Platform::Sprite>(content);
    if (!sprite) return;
    Platform::GameObject* view = pool->Instantiate("Picture");
    if (!view) return;
    box = creator->Create(*view, sprite, skin, width, margin, false);
    if (!box) return pool->Destroy(view);
  } else {
    return;
  }
  // The entry already has its slot. Recording it again would raise m_current and write to the
  // slots OnEnterScreen is looping over.
  InternalAddObject(*box, margin, false, nullptr);
}

void Chunk::OnExitScreen() {
  Platform::GameObject& self = gameObject();
  // Backwards, because a child that leaves the parent shifts the ones after it; the indices still
  // to visit stay valid.
  for (size_t i = self.childCount(); i-- > 0;) {
    Platform::GameObject& child = self.GetChild(i);
    if (Platform::ObjectPool* pool = m_pool.Get())
      pool->Destroy(&child);
    else
      Platform::Object::Destroy(&child);
  }
  try {
    SaveMessagesIntoFile();
  } catch (const std::exception& e) {
    // The entries stay in memory: nothing is lost when the file cannot be written.
    Platform::Log::Error(e.what(), gameObject().name);
  }
}

void Chunk::SaveMessagesIntoFile() {
  // Once the full save is made the file is final, so entries loaded later are neither written nor
  // dropped.
  if (m_fullSaveCreated || !m_container) return;
  std::filesystem::create_directories(Folder());
  ChunkSerializer::Shared().Write(FilePath(), *m_container);
  // Dropped only after Write returned; if it throws, the entries are still in memory.
  m_container.reset();
  // With 6 of 10 entries the flag stays false, so the next Record reloads them and a later save
  // replaces the file; at 10 it turns true.
  m_fullSaveCreated = m_current >= m_size;
}

void Chunk::LoadMessagesFromFile() {
  const std::filesystem::path file = FilePath();
  if (!std::filesystem::exists(file)) return;
  // Read into a local first, so a throw leaves m_container as it was.
  MessagesContainer read = ChunkSerializer::Shared().Read(file);
  if (!read.messages) read.messages.emplace();
  // The file holds no empty slots: 3 entries of a 10-slot chunk come back as 3, and the resize
  // restores the free slots Record writes to.
  if (static_cast<int32_t>(read.messages->size()) != m_size) read.messages->resize(static_cast<size_t>(m_size));
  m_container = std::move(read);
}

std::string Chunk::ToString() const {
  const Platform::Rect rect = ScreenRect(*m_rectTransform);
  auto number = [](float v) {
    std::string s = std::to_string(v);
    // std::to_string gives six decimals, so the trimming stops at the point at the latest:
    // 12.500000 becomes 12.5 and 40.000000 becomes 40.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return std::string("Visible : ") + (m_visible ? "True" : "False") + "\nTop Position : " + number(rect.y) +
         "\nBottom Position : " + number(rect.y - rect.height) + "\nRect Height : " + number(rect.height);
}

}  // namespace Quillmark
