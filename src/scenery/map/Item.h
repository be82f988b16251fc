#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"

namespace Quillmark::Map {

class MapSettings;
struct MapTimings;

// Base of every map element: an id, and whether the story has enabled it. Only enabled elements
// are shown or hidden. Elements find what they need the first time they are used, so that the map
// can drive elements whose objects have never been active.
class Item : public Platform::Component {
 public:
  using Callback = std::function<void()>;

  bool startActive = false;
  std::string id = "Default";

  bool isActive() const { return m_isActive.value_or(startActive); }
  void SetIsActive(bool value) { m_isActive = value; }

  // OnShow / OnHide, only when enabled.
  void Show(Callback callback = {});
  void Hide(Callback callback = {});
  void DeactivateItself();

  // The scene's map timings, or the defaults when the scene has no map settings.
  const MapTimings& settings() const;

  // Finds the element's collaborators (once).
  void Prepare();

 protected:
  template <class T>
  static void AddFields(Platform::FieldList<T>& fields) {
    fields.Add("startActive", &Item::startActive);
    fields.Add("id", &Item::id);
  }

  void Awake() override { Prepare(); }

  // In Item: activates the element's object; the callback is not used.
  virtual void OnShow(Callback callback);
  virtual void OnHide(Callback) {}
  virtual void OnPrepare() {}

 private:
  std::optional<bool> m_isActive;
  Platform::Ref<MapSettings> m_settings;
  bool m_prepared = false;
};

}  // namespace Quillmark::Map
