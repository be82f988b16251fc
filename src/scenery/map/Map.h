#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/effects/SceneServices.h"
#include "engine/system/IGameDataHolder.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class ShowHideAnimation;
}  // namespace Platform

namespace Quillmark::Map {

class District;
class ZoomedDisctrict;

// The story map: districts with layers of places, zoomed views, the player's cursor. The story
// opens and closes it, chooses the layer shown in every district, opens zoomed views and enables
// districts and places; that logical state is saved whole, and the pictures follow it with their
// animations. Items are named "district" or "district/place".
class Map : public Platform::Component, public Effects::IStoryMap, public IGameDataHolder {
 public:
  static void Fields(Platform::FieldList<Map>& fields);  // authored fields of templates

  bool startActive = false;
  Platform::EventList<> onActivation;
  Platform::EventList<> onDeactivation;

  void Activate() override;
  void Deactivate() override;
  void SetLayer(int layer) override;
  // true: opens the enabled zoomed views of that id; false: closes every open one, whatever the id.
  void SetZoomActive(const std::string& id, bool value) override;
  // A district's own enabling shows or hides it only at the next opening or closing of the map.
  void SetActiveItem(const std::string& name, bool value) override;
  void SetActiveZoomedItem(const std::string& name, bool value) override;
  void MovePlayerCursor(const std::string& district) override;

  // Entries a save lacks keep the map's current values.
  void LoadData(const Nrbf::Hashtable& data) override;
  void SaveData(Nrbf::Hashtable& data) override;

  bool active() const { return m_active; }
  bool zoomActive() const { return m_zoomActive; }
  const std::string& zoomId() const { return m_zoomId; }
  int32_t activeLayer() const { return m_activeLayer; }
  const std::vector<std::string>& activeItems() const { return m_activeItems; }
  const std::vector<std::string>& activeZoomItems() const { return m_activeZoomItems; }
  const std::string& playerCursor() const { return m_playerCursor; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void OnActivate();
  void Find();

  Platform::Ref<Platform::GameObject> m_content;
  Platform::Ref<Platform::ShowHideAnimation> m_animation;
  std::vector<Platform::Ref<District>> m_districts;
  std::vector<Platform::Ref<ZoomedDisctrict>> m_zoomedDistricts;
  bool m_active = false;
  bool m_zoomActive = false;
  std::string m_zoomId;
  int32_t m_activeLayer = 0;
  std::vector<std::string> m_activeItems;
  std::vector<std::string> m_activeZoomItems;
  std::string m_playerCursor;
  bool m_found = false;
  bool m_loaded = false;  // restored before its first frame: Start leaves the restored state alone
};

}  // namespace Quillmark::Map
