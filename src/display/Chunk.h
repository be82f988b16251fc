#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/ChunkFile.h"
#include "display/Skins.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Geometry.h"
#include "platform/ui/EventList.h"

namespace Platform {
class ObjectPool;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

class MessagesCreator;

// Up to `size` entries of the flow, stacked top to bottom in one box whose pivot is on its top edge.
// It always knows its height and its entries; it holds live views only while it is on screen (with
// a 20-pixel margin). Leaving the screen, its views go back to the pool and its entries to its
// chunk file; entering, it reads them back and rebuilds the views without animation. A full chunk
// is written once: its file never changes afterwards and its entries then stay in memory, read
// from the file at most once. A chunk of a restored conversation keeps its entries in memory until
// it first leaves the screen; its height may be estimated until the flow has it measured.
class Chunk final : public Platform::Component {
 public:
  Chunk() { SkipFrameHooks(); }
  static constexpr int32_t m_safetyMargin = 20;

  // Raised after the chunk rebuilt its views on entering the screen.
  Platform::EventList<> onEnterScreen;

  void Initialize(int32_t length, int32_t id);
  bool IsFull() const { return m_current >= m_size; }
  // Checks visibility, then places the live view and records its entry; returns the growth.
  float AddObject(Platform::RectTransform& obj, const Margin& margin, const std::vector<std::string>& infos);
  // Grows by a measured entry without a view; a chunk that fills is written to its file at once.
  float SimulateAddObject(float height, const Margin& margin, const std::vector<std::string>& infos);
  // Grows by an entry of a restored conversation without a view and without writing the file. The
  // height is exact, or when `estimated` a lower bound: the chunk is then measured again
  // (MeasureEntries) before it comes on screen.
  float RestoreObject(float height, const Margin& margin, const std::vector<std::string>& infos, bool estimated);
  // Measures every entry as its view will be built and takes that height; returns the growth.
  float MeasureEntries();
  // The height holds estimated entries.
  bool estimated() const { return m_estimated; }
  void UpdateVisible();
  // The box's rectangle in screen pixels: its corner at the pivot (the top edge).
  static Platform::Rect ScreenRect(const Platform::RectTransform& box);
  // The same, from its parent's world transform and rectangle (a flow places many chunks at once).
  static Platform::Rect ScreenRect(const Platform::RectTransform& box, const Platform::Transform2D& parentWorld,
                                   const Platform::Rect& parentRect);
  // Where a chunk's screen rectangle lies against the screen and its margin.
  static bool IsAboveScreen(const Platform::Rect& rect);
  static bool IsBelowScreen(const Platform::Rect& rect);
  std::string ToString() const;

  Platform::RectTransform& rectTransform() const { return *m_rectTransform; }
  bool visible() const { return m_visible; }
  int32_t id() const { return m_id; }
  int32_t count() const { return m_current; }
  // Entries in memory; none while they live only in the file.
  const std::optional<Template::Classic::MessagesContainer>& container() const { return m_container; }
  bool fullSaveCreated() const { return m_fullSaveCreated; }
  std::filesystem::path FilePath() const;
  // The folder of the chunk files under the temporary folder.
  static std::filesystem::path Folder();

 protected:
  void Awake() override;

 private:
  bool IsVisible() const;
  void OnEnterScreen();
  void OnExitScreen();
  float InternalAddObject(Platform::RectTransform& obj, const Margin& margin, bool updateMessagesArray,
                          const std::vector<std::string>* infos);
  void Record(Template::Classic::Message message);
  void SaveMessagesIntoFile();
  void LoadMessagesFromFile();
  void Rebuild(const Template::Classic::Message& entry);
  float Height() const;
  void SetHeight(float height);

  Platform::Ref<MessagesCreator> m_creator;
  Platform::Ref<Platform::ObjectPool> m_pool;
  std::optional<Template::Classic::MessagesContainer> m_container;
  int32_t m_current = 0;
  int32_t m_id = 0;
  int32_t m_size = 0;
  bool m_fullSaveCreated = false;
  bool m_visible = false;
  bool m_estimated = false;
  Platform::RectTransform* m_rectTransform = nullptr;
};

}  // namespace Quillmark
