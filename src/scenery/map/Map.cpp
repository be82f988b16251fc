/*
 * Keeps the logical state of the story map and passes it on to districts and zoomed views. Each
 * public operation first calls Find, which collects and prepares the children once, then records
 * the new state and applies it to them. Activate and Deactivate also drive the content object and
 * its optional animation. SaveData writes the recorded state, and LoadData replays it through the
 * same setters, enabling items before choosing the layer and opening the map last.
 */
#include "scenery/map/Map.h"

#include <algorithm>

#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/Log.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Fields.h"
#include "scenery/map/District.h"
#include "scenery/map/ZoomedDisctrict.h"

namespace Quillmark::Map {

namespace {

struct ItemName {
  std::string district;
  std::string place;  // empty for a district's own name
  bool hasPlace = false;
};

// Cuts at the first slash: "Harbor/Pier" gives district "Harbor" and place "Pier", while "Harbor"
// alone gives a district and hasPlace false. Further slashes stay in the place name.
ItemName Split(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return {name, {}, false};
  return {name.substr(0, slash), name.substr(slash + 1), true};
}

// Keeps the list free of duplicates: enabling a name twice stores it once, and disabling an absent
// name changes nothing.
void Remember(std::vector<std::string>& list, const std::string& name, bool value) {
  const auto found = std::find(list.begin(), list.end(), name);
  if (value && found == list.end()) list.push_back(name);
  if (!value && found != list.end()) list.erase(found);
}

// A key stored with a null value counts as missing, so LoadData keeps the current value for it.
const Nrbf::Value* Entry(const Nrbf::Hashtable& data, std::string_view key) {
  const Nrbf::Value* value = data.Find(key);
  return value && !value->IsNull() ? value : nullptr;
}

// The texts of a saved list; false (with a warning naming the key) when the entry is no list of texts.
bool ReadList(const Nrbf::Value& value, std::string_view key, std::vector<std::string>& out) {
  try {
    const std::vector<Nrbf::Value> items = value.IsArray() ? value.AsArray().items : Nrbf::ListItems(value);
    std::vector<std::string> texts;
    for (const Nrbf::Value& item : items) {
      if (!item.IsString()) throw Nrbf::Error("an item is " + item.Describe());
      texts.push_back(item.AsString());
    }
    // Replaced only after every item has passed, so a list of one text and one number leaves the
    // caller's list as it was.
    out = std::move(texts);
    return true;
  } catch (const Nrbf::Error& e) {
    Platform::Log::Warning("The saved map entry " + std::string(key) + " is not a list of texts (" + e.what() +
                           "); it is ignored");
    return false;
  }
}

Nrbf::Value WriteList(const std::vector<std::string>& list) {
  std::vector<Nrbf::Value> items;
  for (const std::string& text : list) items.push_back(Nrbf::Value::String(text));
  return Nrbf::MakeList(Nrbf::ElementType::String(), std::move(items));
}

}  // namespace

void Map::Fields(Platform::FieldList<Map>& fields) {
  fields.Add("content", &Map::m_content);
  QM_FIELD(fields, startActive);
}

void Map::Awake() { Find(); }

void Map::Find() {
  if (m_found) return;
  // Find runs from Awake or from the first operation, whichever comes first; the flag keeps the
  // children from being collected twice.
  m_found = true;
  for (District* district : GetComponentsInChildren<District>(true)) {
    district->Prepare();
    m_districts.emplace_back(district);
  }
  for (ZoomedDisctrict* zoomed : GetComponentsInChildren<ZoomedDisctrict>(true)) {
    zoomed->Prepare();
    m_zoomedDistricts.emplace_back(zoomed);
  }
  if (m_content) m_animation = m_content->GetComponent<Platform::ShowHideAnimation>();
}

void Map::Start() {
  if (m_loaded) return;
  // A map that starts open shows its districts directly, without the opening animation or the
  // onActivation event.
  if (startActive) {
    m_active = true;
    OnActivate();
  } else if (m_content) {
    m_content->SetActive(false);
  }
}

void Map::OnActivate() {
  for (const auto& district : m_districts)
    if (district) district->Show();
}

void Map::Activate() {
  Find();
  m_active = true;
  if (m_content) m_content->SetActive(true);
  if (Platform::ShowHideAnimation* animation = m_animation.Get()) {
    // Districts are shown only when the opening animation calls back, so their own fades follow
    // it.
    const Platform::Ref<Map> self(this);
    animation->Play([self] {
      if (self) self->OnActivate();
    });
  } else {
    OnActivate();
  }
  // Invoked without waiting for the animation's callback, so listeners may run before the
  // districts are shown.
  onActivation.Invoke();
}

void Map::Deactivate() {
  Find();
  m_active = false;
  m_zoomActive = false;
  // Districts and zoomed views are told to hide while the content is still active; deactivating it
  // first would make places skip their animation, since Place::OnHide tests activeInHierarchy.
  for (const auto& district : m_districts)
    if (district) district->Hide();
  for (const auto& zoomed : m_zoomedDistricts)
    if (zoomed) zoomed->Hide();
  if (Platform::ShowHideAnimation* animation = m_animation.Get()) {
    // The callback holds the content object, not the map, because that is all it needs when the
    // rewind ends.
    const Platform::Ref<Platform::GameObject> content = m_content;
    animation->Rewind([content] {
      if (content) content->SetActive(false);
    });
  } else if (m_content) {
    m_content->SetActive(false);
  }
  onDeactivation.Invoke();
}

void Map::SetLayer(int layer) {
  Find();
  m_activeLayer = layer;
  for (const auto& district : m_districts)
    if (district) district->SetLayer(layer);
}

void Map::SetZoomActive(const std::string& id, bool value) {
  Find();
  m_zoomActive = value;
  m_zoomId = id;
  for (const auto& zoomed : m_zoomedDistricts) {
    if (!zoomed) continue;
    // Opening selects by id and Show then skips views that are not enabled; closing selects by
    // whether the view's object is active.
    if (value && zoomed->id == id)
      zoomed->Show();
    else if (!value && zoomed->gameObject().activeSelf())
      zoomed->Hide();
  }
}

void Map::SetActiveItem(const std::string& name, bool value) {
  Find();
  // Recorded before any district is matched, so a name that no district carries is still saved.
  Remember(m_activeItems, name, value);
  const ItemName item = Split(name);
  for (const auto& district : m_districts) {
    if (!district || district->id != item.district) continue;
    // "Harbor" changes the district's own flag, while "Harbor/Pier" leaves that flag alone and
    // changes the place in all its layers.
    if (!item.hasPlace)
      district->SetIsActive(value);
    else if (value)
      district->EnablePlace(item.place);
    else
      district->DisablePlace(item.place);
  }
}

void Map::SetActiveZoomedItem(const std::string& name, bool value) {
  Find();
  Remember(m_activeZoomItems, name, value);
  const ItemName item = Split(name);
  // A name of one part names a place of the zoomed views (a zoomed view holds only places); the
  // shipped stories write their zoomed places so.
  const bool anyView = item.place.empty();
  // "Pier" is therefore looked up in every zoomed view, and "Harbor/Pier" only in views with the
  // id "Harbor".
  const std::string& place = anyView ? item.district : item.place;
  for (const auto& zoomed : m_zoomedDistricts) {
    if (!zoomed || (!anyView && zoomed->id != item.district)) continue;
    if (value)
      zoomed->EnablePlace(place);
    else
      zoomed->DisablePlace(place);
  }
}

void Map::MovePlayerCursor(const std::string& district) {
  Find();
  m_playerCursor = district;
  // Switches the other cursors off in the same pass, so a name that matches no district leaves
  // none visible.
  for (const auto& each : m_districts)
    if (each) each->SetCursorActive(each->id == district);
}

void Map::LoadData(const Nrbf::Hashtable& data) {
  Find();
  m_loaded = true;
  if (const Nrbf::Value* cursor = Entry(data, "MapPlayerCursor"); cursor && cursor->IsString())
    m_playerCursor = cursor->AsString();
  if (const Nrbf::Value* layer = Entry(data, "MapActiveLayer"))
    if (const int32_t* number = layer->Get<int32_t>()) m_activeLayer = *number;
  // Copies serve two ends: a list that cannot be read leaves the current names in place, and the
  // setters below may append to the member lists while these are being walked.
  std::vector<std::string> items = m_activeItems;
  std::vector<std::string> zoomItems = m_activeZoomItems;
  if (const Nrbf::Value* list = Entry(data, "MapActiveItems")) ReadList(*list, "MapActiveItems", items);
  if (const Nrbf::Value* list = Entry(data, "MapActiveZoomItems")) ReadList(*list, "MapActiveZoomItems", zoomItems);
  for (const std::string& item : items) SetActiveItem(item, true);
  for (const std::string& item : zoomItems) SetActiveZoomedItem(item, true);
  SetLayer(m_activeLayer);
  MovePlayerCursor(m_playerCursor);
  // The flags are read only now and acted on below, so the map opens with its items, layer and
  // cursor already set.
  if (const Nrbf::Value* value = Entry(data, "MapActive"))
    if (const bool* flag = value->Get<bool>()) m_active = *flag;
  if (const Nrbf::Value* value = Entry(data, "MapZoomActive"))
    if (const bool* flag = value->Get<bool>()) m_zoomActive = *flag;
  if (const Nrbf::Value* value = Entry(data, "MapZoomId"); value && value->IsString()) m_zoomId = value->AsString();
  if (m_active) Activate();
  // Comes after Activate, so the zoomed view is opened on content that is already active.
  if (m_zoomActive) SetZoomActive(m_zoomId, true);
}

void Map::SaveData(Nrbf::Hashtable& data) {
  data.Set("MapActive", m_active);
  data.Set("MapZoomActive", m_zoomActive);
  data.Set("MapZoomId", Nrbf::Value::String(m_zoomId));
  data.Set("MapPlayerCursor", Nrbf::Value::String(m_playerCursor));
  data.Set("MapActiveLayer", m_activeLayer);
  data.Set("MapActiveItems", WriteList(m_activeItems));
  data.Set("MapActiveZoomItems", WriteList(m_activeZoomItems));
}

}  // namespace Quillmark::Map
